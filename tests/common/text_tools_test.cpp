/*
 * Checks the text helpers of common/text_tools.h with table-driven cases, each run under
 * SCOPED_TRACE so a failure names its input. The tables fix field cutting by 1-based position,
 * blank detection, cleaning, entity decoding, Latin-only and Greek-aware case folding, and the
 * reversible ScrambleText.
 */
#include "common/text_tools.h"

#include <gtest/gtest.h>

#include <tuple>

namespace qb {
namespace {

struct FieldCase {
    const char16_t* text;
    int index;
    const char16_t* expected;
};

TEST(ExtractField, CutsByPosition)
{
    // Positions count from 1. A position past the last field gives empty text, and 0 gives the
    // last field, so "a;b;" at 0 yields the empty field after its final separator.
    const FieldCase cases[] = {
        {u"a;b;;d", 1, u"a"}, {u"a;b;;d", 2, u"b"}, {u"a;b;;d", 3, u""},  {u"a;b;;d", 4, u"d"},
        {u"a;b;;d", 5, u""},  {u"a;b;;d", 0, u"d"}, {u"a;b;", 0, u""},    {u"", 1, u""},
        {u"", 2, u""},        {u"abc", 1, u"abc"},  {u";x", 1, u""},      {u";x", 2, u"x"},
        {u"Αθήνα;Πάτρα", 2, u"Πάτρα"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " #" + std::to_string(c.index));
        EXPECT_EQ(ExtractField(QString::fromUtf16(c.text), c.index, ';'), QString::fromUtf16(c.expected));
    }
}

TEST(FieldCount, CountsSeparatorsPlusContent)
{
    // The count is the separators, plus one when anything else is present: "a;b;;d" is 3 + 1 = 4,
    // but ";;" holds only separators and counts 2.
    const std::pair<const char*, int> cases[] = {{"a;b;;d", 4}, {"", 0}, {";;", 2}, {"a", 1}, {"a;", 2}, {";a", 2}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FieldCount(QString::fromUtf8(text), ';'), expected);
    }
}

TEST(BlankTests, OnlyCharacter32IsBlank)
{
    // Only the space, code 32, is blank: a tab is not.
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("   "));
    EXPECT_FALSE(IsBlank("\t"));
    EXPECT_FALSE(IsBlank(" x "));
}

TEST(TextCleaning, ControlCharsAndPunctuation)
{
    const QString with_controls = QStringLiteral("a\tb\r\nc") + QChar(0x7F) + QChar(0x85) + "d";
    // With false every control character goes, CR and LF included; with true the line break stays
    // and only the tab, DEL and 0x85 go.
    EXPECT_EQ(RemoveControlChars(with_controls, false), "abcd");
    EXPECT_EQ(RemoveControlChars(with_controls, true), "ab\r\ncd");

    // Each punctuation mark and each space becomes one %, while letters and & stay, so "Co. "
    // gives "Co%%".
    EXPECT_EQ(ToLikePattern("O'Neil-Smith & Co. A/B\\C=#+*,\"x"), "O%Neil%Smith%&%Co%%A%B%C%%%%%%x");
    // Spaces and tabs anywhere go too, so " 21 0 " becomes "210".
    EXPECT_EQ(StripPunctuation("  O'Neil-Smith, Co. \t"), "ONeilSmithCo");
    EXPECT_EQ(StripPunctuation(" 21 0 "), "210");
}


TEST(DecodeEntities, ReplacesTheKnownEntitiesOnly)
{
    // &, > and the quote each have named, upper-case and numeric spellings. Quotes decode to a
    // grave accent and <br> or <BR> to CR, while &lt; is left as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"Tom &amp; Jerry&#039;s", "Tom & Jerry`s"},
        {"a<br>b<BR>c", "a\rb\rc"},
        {"&AMP;&QUOT;&quot;&#038;&#062;&#38;&#39;&#62;&GT;&gt;", "&``&>&`>>>"},
        {"&amp;quot;", "`"},  // a quote encoded twice ends as a grave accent too
        {"Δ&#039; ΑΘΗΝΩΝ", "Δ` ΑΘΗΝΩΝ"},
        {"&quot;ΑΛΦΑ&quot;", "`ΑΛΦΑ`"},
        {"O'Brien \"x\"", "O'Brien \"x\""},  // only entities: plain characters are the page's business
        {"&lt;b&gt;", "&lt;b>"},
        {"&Amp;", "&Amp;"},   // letter case matters
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(DecodeEntities(QString::fromUtf8(in)), QString::fromUtf8(out));
    }
}

TEST(AsciiCase, OnlyLatinLettersChange)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Abc-XYZ 09", "abc-xyz 09", "ABC-XYZ 09"},
        {"Αθήνα ΑΘΗΝΑ", "Αθήνα ΑΘΗΝΑ", "Αθήνα ΑΘΗΝΑ"},
        {"Info@Shop.GR", "info@shop.gr", "INFO@SHOP.GR"},
        {"ÄÖü ß", "ÄÖü ß", "ÄÖü ß"},
        {"", "", ""},
    };
    for (const auto& [in, lower, upper] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(AsciiLower(QString::fromUtf8(in)), QString::fromUtf8(lower));
        EXPECT_EQ(AsciiUpper(QString::fromUtf8(in)), QString::fromUtf8(upper));
    }
}

TEST(GreekFolding, UpperNoAccentsAndGreekToLatin)
{
    // Tonos and dialytika go, the combined ΐ and ΰ too. Other letters keep their marks, and ß
    // grows to SS, so the output can be longer than the input.
    const std::pair<const char*, const char*> upper[] = {
        {"Αθήνα", "ΑΘΗΝΑ"}, {"ϊ Ϊ ϋ Ϋ", "Ι Ι Υ Υ"}, {"λόγος", "ΛΟΓΟΣ"},
        {"ΆΈΉΊΎΏΌ", "ΑΕΗΙΥΩΟ"}, {"Hello", "HELLO"}, {"πόλη 5", "ΠΟΛΗ 5"},
        {"πρωτεΐνη-1", "ΠΡΩΤΕΙΝΗ-1"}, {"Αϊδώ-1", "ΑΙΔΩ-1"}, {"Χαϊδάρι", "ΧΑΙΔΑΡΙ"},
        {"ΐ ΰ", "Ι Υ"}, {"Müller straße", "MÜLLER STRASSE"},
    };
    for (const auto& [in, out] : upper) {
        SCOPED_TRACE(in);
        EXPECT_EQ(UpperNoAccents(QString::fromUtf8(in)), QString::fromUtf8(out));
    }
    // After uppercasing, each Greek letter maps to Latin: θ to 8, ψ to PS, ξ to KS, χ to X, ω to
    // W.
    const std::pair<const char*, const char*> latin[] = {
        {"Θεσσαλονίκη", "8ESSALONIKH"}, {"Ψυχικό", "PSYXIKO"}, {"ξενία", "KSENIA"},
        {"Ώρα Ύδρα", "WRA YDRA"}, {"abc", "ABC"},
    };
    for (const auto& [in, out] : latin) {
        SCOPED_TRACE(in);
        EXPECT_EQ(GreekToLatin(QString::fromUtf8(in)), QString::fromUtf8(out));
    }
}

TEST(ScrambleText, RoundTripsAnyTextAndStaysValid)
{
    const QString texts[] = {
        QStringLiteral("ADMIN"), QStringLiteral("κωδικός 1234!"), QString(), QStringLiteral("a\r\nb\tc"),
        QString::fromUcs4(U"emoji \U0001F600 and \U0010FFFF edge \uFFFF \uD7FF \uE000"),
        QStringLiteral("~") + QChar(0x7F),
    };
    const QString keys[] = {QStringLiteral("k"), QStringLiteral("Μυστικό"), QStringLiteral("0123456789abcdef")};
    for (const QString& key : keys) {
        for (const QString& text : texts) {
            SCOPED_TRACE((key + " / " + text).toStdString());
            // The last argument is the direction: 0 scrambles and 1 restores.
            const QString scrambled = ScrambleText(text, key, 0);
            for (qsizetype i = 0; i < scrambled.size(); ++i) {
                // Every surrogate stands in a pair: the text is valid UTF-16.
                if (scrambled[i].isHighSurrogate()) {
                    ASSERT_LT(i + 1, scrambled.size());
                    ASSERT_TRUE(scrambled[++i].isLowSurrogate());
                } else {
                    ASSERT_FALSE(scrambled[i].isLowSurrogate());
                }
            }
            // Code points are counted, since a character may change between one and two UTF-16
            // units.
            EXPECT_EQ(scrambled.toUcs4().size(), text.toUcs4().size());
            EXPECT_EQ(ScrambleText(scrambled, key, 1), text);
            if (!text.isEmpty()) {
                EXPECT_NE(scrambled, text);
            }
            EXPECT_EQ(scrambled.contains('\n'), text.contains('\n'));
        }
    }
    // An empty key leaves the text as it is.
    EXPECT_EQ(ScrambleText(QStringLiteral("plain"), QString(), 0), QStringLiteral("plain"));
}

TEST(ScrambleText, OnlyTheFirstEightKeyCharactersCount)
{
    const QString text = QStringLiteral("abcdefghijklmnop");
    EXPECT_EQ(ScrambleText(text, QStringLiteral("12345678X"), 0), ScrambleText(text, QStringLiteral("12345678Y"), 0));
    EXPECT_NE(ScrambleText(text, QStringLiteral("1234567X"), 0), ScrambleText(text, QStringLiteral("1234567Y"), 0));
}

}  // namespace
}  // namespace qb
