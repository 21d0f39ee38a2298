/*
 * Tests number parsing and formatting under regional formats set by the fixture's use(), which the
 * fixture restores after each test. ParseDecimal must pull one number out of the text shops put
 * around it and return 0 when there is none. It must throw ConversionError when the number is
 * ambiguous or too long. FloatToSqlText must write a point and no grouping whatever the regional
 * or process locale. FormatPadded pads to a width and places the currency sign as the format says.
 */
#include "common/number_tools.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

#include "regional_fixture.h"

namespace qb {
namespace {

using NumberTools = RegionalFixture;

TEST_F(NumberTools, ParseDecimalTakesOnlyWhatHasOneMeaning)
{
    struct Case {
        const char* text;
        double expected;
    };
    // A single ',' or '.' is read as the decimal mark under either regional setting, so 1.234
    // stays 1.234.
    const Case read[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"-3", -3}, {"", 0},   {"   ", 0},  {" 7,25 ", 7.25},
        {".5", 0.5},    {"12.", 12},    {"1.234", 1.234},      {"-0,01", -0.01}, {"007", 7},
        // What shops write around a number.
        {"12,90€", 12.9}, {"13%", 13}, {"2 τεμ", 2}, {"3,50 €", 3.5}, {"€ 7,25", 7.25}, {"12 pcs", 12},
        {"EUR12.50", 12.5}, {"3,50 ευρώ.", 3.5}, {"-12,5 €", -12.5}, {"+3", 3}, {"24 %", 24},
        {"123456789012345", 123456789012345.0}, {"0,10000000000000000", 0.1},
        // Text without a number reads as nothing.
        {"abc", 0}, {"κατόπιν ζήτησης", 0}, {"-", 0}, {".", 0}, {"a.b", 0},
    };
    // Refused: both marks together, a mark twice, exponents, hex, inner blanks or signs,
    // non-finite words, and more than 15 digits (1234567890123456 has 16).
    const char* refused[] = {"1.234,50", "1,234.50", "1.234.567", "1,2,3", "1e2", "1E3", "1E-3", "2x3", "0x10",
                             "1 234",    "5-3",      "3-",        "--3",   "12 -", "nan", "NaN", "inf", "-inf",
                             "Infinity", "1234567890123456", "0,1234567890123456", "12.5.3"};
    // Every case runs with each mark in turn as the regional decimal and the other as thousands,
    // so no result may depend on the region.
    for (QChar regional : {QChar(','), QChar('.')}) {
        use(regional, regional == ',' ? QChar('.') : QChar(','));
        for (const Case& c : read) {
            SCOPED_TRACE(std::string(c.text) + " regional " + char(regional.unicode()));
            EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.expected);
        }
        for (const char* text : refused) {
            SCOPED_TRACE(text);
            EXPECT_THROW(ParseDecimal(text), ConversionError);
        }
    }
    try {
        ParseDecimal("1.234,50");
        FAIL();
    } catch (const ConversionError& e) {
        // The message quotes the refused text.
        EXPECT_NE(std::string(e.what()).find("'1.234,50'"), std::string::npos) << e.what();
    }
}

// A desktop whose locale writes decimals with a comma: the process's C locale
// follows it once a Qt application has started. Nothing read or written changes.
TEST_F(NumberTools, TheProcessLocaleChangesNothing)
{
    // Puts the process locale back when the test ends, even on a skip or failure.
    struct RestoreLocale {
        std::string name = std::setlocale(LC_ALL, nullptr);
        ~RestoreLocale() { std::setlocale(LC_ALL, name.c_str()); }
    } restore;
    bool found = false;
    // Tries each name in turn and keeps the first that is installed.
    for (const char* name : {"el_GR.UTF-8", "el_GR.utf8", "de_DE.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            found = true;
            break;
        }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/setup makes el_GR.UTF-8)";
    // Confirms the C library now uses a decimal comma, so the checks below run under that
    // condition.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    // The regional decimal is '.', the opposite of the process locale.
    use('.', ',');
    EXPECT_DOUBLE_EQ(ParseDecimal("12.90"), 12.9);
    EXPECT_DOUBLE_EQ(ParseDecimal("3,50"), 3.5);
    EXPECT_EQ(FloatToSqlText(39.1), "39.1");
    EXPECT_EQ(FloatToSqlText(1.5e-7), "1.5E-7");
    // The ',' here comes from the argument, not from either locale.
    EXPECT_EQ(GeneralNumberText(12.9, ','), "12,9");
    EXPECT_EQ(FormatPadded(1, 2, false, 3.5), "3.50");
}

TEST_F(NumberTools, AllDigits)
{
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12 "));
}

TEST_F(NumberTools, FloatToSqlTextUsesPointAndNoGrouping)
{
    // At most 15 significant digits are kept, so 0.1 + 0.2 gives 0.3 and 1/3 gives fifteen 3s.
    // Exponents use E with no plus sign, 1e15 takes that form, and non-finite values give 0.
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
    // digits is the width of the integer part, padded with spaces: {5, 2, 12.3} gives five
    // characters before ",30". A wider number is written in full, -3.25 rounds to -3,3, and
    // currency adds " €" in the after_spaced format.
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
    // In before_spaced format the sign and a space come first, then the padded number.
    use(',', '.', RegionalFormat::before_spaced);
    EXPECT_EQ(FormatPadded(3, 1, true, 2), QStringLiteral("€   2,0"));
}

}  // namespace
}  // namespace qb
