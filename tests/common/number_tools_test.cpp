#include "common/number_tools.h"

#include <cmath>
#include <gtest/gtest.h>

#include "regional_fixture.h"

namespace qb {
namespace {

using NumberTools = RegionalFixture;

TEST_F(NumberTools, DigitsToInt)
{
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"   ", 0}, {"123", 123}, {"a1b2c3", 123}, {"12-3", -123}, {"-0", 0},
        {"x", 0}, {"2147483647", 2147483647}, {"0002147483647", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DigitsToInt(text), expected);
    }
    EXPECT_THROW(DigitsToInt("2147483648"), ConversionError);
    try {
        DigitsToInt("99999999999 pcs");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("'99999999999 pcs'"), std::string::npos) << e.what();
    }
}

TEST_F(NumberTools, ParseDecimalWithEitherSeparator)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"-3", -3}, {"12 pcs", 12}, {"abc", 0}, {"", 0},
        {"3-", -3},     {"1.234", 1.234}, {"€ 7,25", 7.25}, {".5", 0.5}, {"12.", 12},
    };
    for (QChar regional : {QChar(','), QChar('.')}) {
        use(regional, regional == ',' ? QChar('.') : QChar(','));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " regional " + char(regional.unicode()));
            EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.expected);
        }
        EXPECT_THROW(ParseDecimal("1.234.567"), ConversionError);
        EXPECT_THROW(ParseDecimal("1,2,3"), ConversionError);
        EXPECT_THROW(ParseDecimal("a.b"), ConversionError);  // a separator and no digit
    }
}

TEST_F(NumberTools, NumericCharsKeepsDigitsAndRegionalSeparator)
{
    use(',', '.');
    EXPECT_EQ(NumericChars(""), "");
    EXPECT_EQ(NumericChars("ab"), "0");
    EXPECT_EQ(NumericChars("1.2,3x"), "12,3");
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12 "));
}


TEST_F(NumberTools, FloatToSqlTextUsesPointAndNoGrouping)
{
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"},  {3, "3"},          {1234.5, "1234.5"},  {-0.25, "-0.25"},    {0, "0"},
        {1e20, "1E20"},  {1e-5, "1E-5"},    {0.0001, "0.0001"},  {1.5e-7, "1.5E-7"},  {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {-2.5e30, "-2.5E30"},
        {1.0 / 3, "0.333333333333333"}, {NAN, "0"}, {INFINITY, "0"}, {-INFINITY, "0"},
    };
    for (QChar regional : {QChar(','), QChar('.')}) {
        use(regional, regional == ',' ? QChar('.') : QChar(','));
        for (const auto& [value, expected] : cases) {
            SCOPED_TRACE(expected);
            EXPECT_EQ(FloatToSqlText(value), QString::fromLatin1(expected));
        }
    }
}

TEST_F(NumberTools, FormatPadded)
{
    struct Case {
        int digits, decimals;
        bool currency;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {5, 2, false, 12.3, "   12,30"},
        {4, 2, false, -5, "-5,00"},
        {4, 102, false, 7.8, "   7,00"},
        {4, 202, false, 7.2, "   8,00"},
        {3, 0, false, 0, "  0"},
        {3, 0, false, 42, " 42"},
        {1, 1, false, -3.25, "-3,3"},
        {12, 12, false, 1, "         1,0000000000"},
        {4, 2, true, 5, "   5,00 €"},
        {2, 2, false, 1234.5, "1234,50"},
    };
    use(',', '.');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatPadded(c.digits, c.decimals, c.currency, c.value), QString::fromUtf8(c.expected));
    }
    use(',', '.', RegionalFormat::before_spaced);
    EXPECT_EQ(FormatPadded(3, 1, true, 2), QStringLiteral("€   2,0"));
}

}  // namespace
}  // namespace qb
