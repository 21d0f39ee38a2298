/*
 * Tests the payload helpers that turn a record page's text into lines and semicolon-separated
 * records. They also decide whether a page qualifies, spot repeated header lines, normalise shop
 * text, and pick order-file names and customer codes out of a folder listing. The line-splitting
 * tests tie two routes together. PayloadLinesOfUtf8, working on raw bytes, must agree with
 * decoding to QString, replacing entities with DecodeEntities and splitting with PayloadLines, on
 * fixed cases and on thousands of generated pages. The remaining tests are tables of input and
 * expected output.
 */
#include "bridge/payload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "common/text_tools.h"

namespace qb {
namespace {

// A literal <br>, in either case, ends a line as CR, LF or CR LF does, but next to a real break it
// counts separately and leaves an empty line. Quote entities and apostrophes become grave accents,
// plain double quotes stay, and &lt; is left encoded.
TEST(Payload, PageTextBecomesLines)
{
    struct Case {
        const char* name;
        const char* page_text;
        QStringList lines;
    };
    const Case cases[] = {
        {"CR LF, LF and CR all end a line", "h\r\na\nb\rc", {"h", "a", "b", "c"}},
        {"a break at the very end adds no line", "h\r\na\r\n", {"h", "a"}},
        {"empty lines in between stay", "h\n\na", {"h", "", "a"}},
        {"records separated by the text <br> on one line", "h;x<br>1;2;3;4<BR>5;6;7;8", {"h;x", "1;2;3;4", "5;6;7;8"}},
        {"<br> and a real break are two breaks", "h<br>\r\n1;2;3;4<br>\r\n", {"h", "", "1;2;3;4", ""}},
        {"apostrophes and quotes become grave accents", "h\nO'Neil;&quot;x&quot;;&#039;y&#39;;\"z\"",
         {"h", "O`Neil;`x`;`y`;\"z\""}},
        {"ampersand and greater-than entities", "h\nA &amp; B &#038; C &gt; &#62; &lt;", {"h", "A & B & C > > &lt;"}},
        {"an empty page", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PayloadText runs first, so entities are replaced before the text is cut into lines.
        EXPECT_EQ(PayloadLines(PayloadText(QString::fromUtf8(c.page_text))), c.lines);
    }
}

// Record pages are cut into lines before they are decoded and before the
// entities are replaced; the result must be that of the plain order of steps.
TEST(Payload, LinesFromBytesAreThoseOfTheWholeText)
{
    // plain is the reference order: decode the whole byte string, then replace entities, then cut
    // into lines. PayloadLinesOfUtf8 must give the same list.
    auto plain = [](const QByteArray& utf8) {
        const QString text = QString::fromUtf8(utf8);
        return PayloadLines(DecodeEntities(text));
    };
    // The cases target boundaries. They include <br> followed by CR, LF or CR LF, breaks at the
    // very end, a replacement whose output forms a new entity, upper-case entity names, and a
    // multibyte sequence split by a line break.
    const QByteArray cases[] = {
        "h;a\r\n1;2",
        "x<br>\ny",            // the CR of <br> and a lone LF are one break
        "x<br>\r\ny",         // but not with a CR LF after it
        "x<br>\ry",
        "x<br>",               // at the end: no line
        "x<br>\r",
        "x<br>\n",
        "x<br><br>\n\ny",
        "\r<br>&amp;quot;\n",   // a replacement that makes another one possible
        "a&AMP;#39;b;&amp;amp;c;&#038;gt;d",
        "<BR>a&#62;&GT;&gt;&lt;",
        "O'Neil;&quot;x&quot;;\xCE\x91\xCE\xB8&#039;",
        "\xCE\r\n\xCE\x91",   // a sequence cut by a line break
        "",
        "\n\n",
    };
    for (const QByteArray& c : cases) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(PayloadLinesOfUtf8(c), plain(c));
        // PayloadText must equal DecodeEntities on the same input, so for these pages it does
        // nothing beyond entity replacement.
        EXPECT_EQ(PayloadText(QString::fromUtf8(c)), DecodeEntities(QString::fromUtf8(c)));
    }
    // And on many pages made of the pieces that matter.
    const char* pieces[] = {"a", "Ω", ";", "'", " ", "\r", "\n", "\r\n", "<br>", "<BR>", "<b", "r>", "&", "amp;",
                            "&amp;", "quot;", "&#0", "39;", "&#38;", "#", "gt;", "&GT;", "<", ">", "\xCE"};
    // A fixed seed and a linear congruential step make the 3000 pages identical on every run, so a
    // failure can be reproduced from the printed text.
    std::uint32_t seed = 12345;
    for (int page = 0; page < 3000; ++page) {
        QByteArray text;
        // Lengths cycle from 0 to 39 pieces, so empty and short pages recur.
        const int length = page % 40;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The upper bits of the seed choose the piece. Split pieces such as "<b" and "r>", or
            // "&" and "amp;", form a <br> or an entity only when they land next to each other.
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        // ASSERT stops at the first page that differs instead of reporting thousands of failures.
        ASSERT_EQ(PayloadLinesOfUtf8(text), plain(text)) << text.toStdString();
        ASSERT_EQ(PayloadText(QString::fromUtf8(text)), DecodeEntities(QString::fromUtf8(text))) << text.toStdString();
    }
}

// Only line two is examined. An empty second line fails even when a later line has four fields,
// and a page with a single line fails too.
TEST(Payload, OnlyPagesWithFourFieldsInLineTwoQualify)
{
    struct Case {
        QStringList lines;
        bool qualifies;
    };
    const Case cases[] = {
        {{}, false},
        {{"1;2;3;4"}, false},                  // one line: the header alone
        {{"h", "1;2;3"}, false},               // three fields
        {{"h", "1;2;3;"}, true},               // an empty fourth field still counts
        {{"h", ";;;"}, false},                 // three separators are three fields
        {{"h", ";;;;"}, true},
        {{"h", "", "1;2;3;4"}, false},         // only line 2 is looked at
        {{"h", "1;2;3;4", "x"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join('|').toStdString());
        EXPECT_EQ(PageQualifies(c.lines), c.qualifies);
    }
}

// field is 1-based. Indices past the end give an empty string, and index 0 gives the last field. A
// null string has no fields, while ";;" counts as two.
TEST(Payload, RecordsReadMissingFieldsAsEmpty)
{
    const PayloadRecord record(QStringLiteral("a;b;;d"));
    EXPECT_EQ(record.count(), 4);
    EXPECT_EQ(record.field(1), "a");
    EXPECT_EQ(record.field(3), "");
    EXPECT_EQ(record.field(4), "d");
    EXPECT_EQ(record.field(5), "");
    EXPECT_EQ(record.field(13), "");
    EXPECT_EQ(record.field(0), "d");
    EXPECT_EQ(PayloadRecord(QString()).count(), 0);
    EXPECT_EQ(PayloadRecord(QStringLiteral(";;")).count(), 2);
    EXPECT_EQ(PayloadRecord(QString()).field(1), "");
}

// The capitalised header words followed by the numbered description are matched at any position;
// the same words in lower case, or without the number, are not.
TEST(Payload, RepeatedHeadersAreRecognisedAnywhereInTheLine)
{
    EXPECT_TRUE(IsRepeatedHeader(QStringLiteral("ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2")));
    EXPECT_TRUE(IsRepeatedHeader(QStringLiteral("x;ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;")));
    EXPECT_FALSE(IsRepeatedHeader(QStringLiteral("ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ")));
    EXPECT_FALSE(IsRepeatedHeader(QStringLiteral("κωδικος;περιγραφη1;")));
}

// With uppercase set, accents and diaeresis go along with the case. Without it the accents stay.
// In both modes outer whitespace and control characters such as 0x01 and 0x7F are dropped.
TEST(Payload, NormalisationTrimsFoldsAndDropsControls)
{
    struct Case {
        const char* text;
        bool uppercase;
        const char* normalised;
    };
    const Case cases[] = {
        {"Αθήνα ", true, "ΑΘΗΝΑ"},
        {"Αθήνα ", false, "Αθήνα"},
        {"\t  Ψυχικό\r\n", true, "ΨΥΧΙΚΟ"},
        {"Καϊμάκι Πρωτεύουσας", true, "ΚΑΙΜΑΚΙ ΠΡΩΤΕΥΟΥΣΑΣ"},
        {"ab\x01" "c\x7F" "d", false, "abcd"},
        {"mixed Latin", true, "MIXED LATIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NormaliseShopText(QString::fromUtf8(c.text), c.uppercase), QString::fromUtf8(c.normalised));
    }
}

TEST(Payload, FolderListingNamesItsOrderFiles)
{
    struct Case {
        const char* name;
        const char* listing;
        QStringList files;
    };
    const Case cases[] = {
        {"names after blanks", "Index of /orders x CUST_42.txt 2024-01-01 a_1.txt", {"CUST_42.txt", "a_1.txt"}},
        {"names at the start of lines", "Index of /orders/\nParent Directory\nCUST_42.txt\nC0001_7.txt\n",
         {"CUST_42.txt", "C0001_7.txt"}},
        {"names in table cells", "x\tCUST_42.txt\t1K", {"CUST_42.txt"}},
        {"nothing before the first name", "CUST_42.txt x.txt", {"x.txt"}},
        {"only .txt in that case", "a.TXT b.Txt c.txt", {"c.txt"}},
        {"a name with more dots", " a.b.txt.bak", {"a.b.txt"}},
        {"no names", "Index of /orders/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrderFileNames(QString::fromUtf8(c.listing)), c.files);
    }
}

// grabtype 0 keeps the part before the dot, and 1 takes as many characters after the underscore as
// the extension is long. 2 keeps the part before the underscore, 3 the whole name, and other
// values give nothing. With no dot, 0 gives nothing and 1 the whole rest. Without an underscore, 1
// gives nothing and 2 the whole name. Only ASCII letters are raised to capitals, and grabtype 3
// keeps the case.
TEST(Payload, CustomerCodeOfAnOrderFileByGrabtype)
{
    struct Case {
        const char* file;
        int grabtype;
        const char* code;
    };
    const Case cases[] = {
        {"CUST_42.txt", 0, "CUST_42"},
        {"CUST_42.txt", 1, "42."},     // as long as the extension, not up to the "."
        {"CUST_42.txt", 2, "CUST"},
        {"CUST_42.txt", 3, "CUST_42.txt"},
        {"CUST_42.txt", 4, ""},
        {"A_12345.txt", 1, "123"},
        {"cust_ab.txt", 0, "CUST_AB"},   // ASCII capitals
        {"πελ_ab.txt", 0, "πελ_AB"},      // Greek letters keep their case
        {"cust_ab.txt", 2, "CUST"},
        {"cust_ab.txt", 3, "cust_ab.txt"},
        {"nodot_x", 0, ""},
        {"nodot_xyz", 1, "XYZ"},          // no ".": the whole rest
        {"no-underscore.txt", 1, ""},
        {"no-underscore.txt", 2, "NO-UNDERSCORE.TXT"},
        {"a.b_cdef", 1, "CDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 grabtype %2").arg(QString::fromUtf8(c.file)).arg(c.grabtype).toStdString());
        EXPECT_EQ(customer_code_of_file(QString::fromUtf8(c.file), c.grabtype), QString::fromUtf8(c.code));
    }
}

}  // namespace
}  // namespace qb
