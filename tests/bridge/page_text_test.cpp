/*
 * Checks three entry points that turn response bytes into text through table-driven cases.
 * BrowserPageText renders HTML bytes as the text a browser would show. PageTextOfResponse picks a
 * charset from the Content-Type header or the page itself, and renders only HTML-like bodies.
 * DecodePage adds a fallback code page, and reports an error and a log note for pages that declare
 * nothing or the wrong charset. Each table row runs under SCOPED_TRACE with its name, so a failure
 * names its case; rows share no state.
 */
#include "bridge/page_text.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// The expected strings pin exact whitespace. A trailing <br> leaves a trailing newline, while
// blanks at a line end disappear, so any change to line handling in the renderer shows up here
// first.
TEST(BrowserPageText, GivesTheTextABrowserShows)
{
    // html goes in as a QByteArray, so the function receives undecoded bytes rather than a
    // QString.
    struct Case {
        const char* name;
        const char* html;
        const char* text;
    };
    // The entity row expects U+00A0 for &nbsp;, not a plain space, and the empty page must give an
    // empty string.
    const Case cases[] = {
        {"records between <br>, head, script and style left out",
         "<html><head><title>T</title><style>p{color:red}</style><script>var a='x';</script></head>"
         "<body>h;a;b;c<br>1;2;3;4<br></body></html>",
         "h;a;b;c\n1;2;3;4\n"},
        {"blanks collapse, also across inline tags, and vanish at line ends",
         "<body>  a   b \n c <b> d</b>e <br>  f  </body>", "a b c de\nf"},
        {"blocks break lines, paragraphs leave an empty line", "<div>a</div><div>b</div><p>c</p>d<h1>e</h1>",
         "a\nb\n\nc\n\nd\ne"},
        {"nested blocks share their breaks", "<div><div><ul><li>a</li><li>b</li></ul></div></div>x", "a\nb\nx"},
        {"pre is kept as written", "<pre>\nx  y\n  z</pre>after", "x  y\n  z\nafter"},
        {"table cells by tabs, rows by lines",
         "<table><tr><td>a</td><td> b </td></tr><tr><td>c</td><td>d</td></tr></table>", "a\tb\nc\td"},
        {"entities decoded by the parser", "<p>A &amp; B &quot;q&quot; &#39;s&#39; &lt;br&gt; &nbsp;x</p>",
         "A & B \"q\" 's' <br> \u00A0x"},
        {"hidden parts and comments left out", "<div hidden>secret</div><noscript>n</noscript>a<!-- c -->b<template>t</template>",
         "ab"},
        {"a page without tags", "1;2;3;4", "1;2;3;4"},
        {"an empty page", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectation is built with QString::fromUtf8, so the literals above must stay UTF-8
        // in the source.
        EXPECT_EQ(BrowserPageText(QByteArray(c.html)), QString::fromUtf8(c.text));
    }
}

// "Άρτα" is A2 F1 F4 E1 in windows-1253 and B6 F1 F4 E1 in ISO-8859-7: the two
// Greek charsets differ exactly in the accented capital.
TEST(PageTextOfResponse, DecodesByTheDeclaredCharsetAndRendersOnlyHtml)
{
    // body is a QByteArray so that raw high bytes survive as written. An empty content_type stands
    // for a response with no type.
    struct Case {
        const char* name;
        const char* content_type;
        QByteArray body;
        const char* text;
    };
    // Rows walk the precedence. A header charset, quoted or not, beats a meta tag. With no
    // charset, or an unknown one, UTF-8 is used and its byte-order mark is dropped. Only HTML and
    // XHTML types, or an untyped body that looks like an HTML page, become browser text; every
    // other type comes back verbatim.
    const Case cases[] = {
        {"header names windows-1253", "text/plain; charset=windows-1253", "\xA2\xF1\xF4\xE1;1", "Άρτα;1"},
        {"header names ISO-8859-7, quoted", "text/plain; charset=\"ISO-8859-7\"", "\xB6\xF1\xF4\xE1;1", "Άρτα;1"},
        {"meta charset of an HTML page", "text/html", "<meta charset=\"iso-8859-7\"><body>\xB6\xF1\xF4\xE1</body>", "Άρτα"},
        {"meta http-equiv of an HTML page", "text/html",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1253\"><body>\xA2\xF1\xF4\xE1</body>",
         "Άρτα"},
        {"the header wins over the meta", "text/html; charset=ISO-8859-7",
         "<meta charset=\"windows-1253\"><body>\xB6\xF1\xF4\xE1</body>", "Άρτα"},
        {"no charset means UTF-8, its byte-order mark dropped", "text/plain", "\xEF\xBB\xBFΆρτα;1", "Άρτα;1"},
        {"an unknown charset is read as UTF-8", "text/plain; charset=x-nobody-knows", "Άρτα", "Άρτα"},
        {"plain text comes as it came, tags and all", "text/plain", "a<br>b &amp; c\r\nd", "a<br>b &amp; c\r\nd"},
        {"other types as well", "application/json", "{\"a\": \"<br>\"}", "{\"a\": \"<br>\"}"},
        {"no type, but an HTML page", "", "<!DOCTYPE html><html><body>a<br>b</body></html>", "a\nb"},
        {"no type and no HTML", "", "a<br>b", "a<br>b"},
        {"XHTML is HTML", "application/xhtml+xml; charset=utf-8", "<html><body><p>a</p>b</body></html>", "a\n\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Because the expected text comes from UTF-8 literals, the Greek expectation does not
        // depend on the charset under test.
        EXPECT_EQ(PageTextOfResponse(c.body, QByteArray(c.content_type)), QString::fromUtf8(c.text));
    }
}

// Pages that declare nothing, or something their bytes are not: read as a
// browser on a Greek desktop reads them, never with U+FFFD in place of a letter.
TEST(PageTextOfResponse, UndeclaredAndMisdeclaredPagesFallBackToTheGreekCodePage)
{
    // fallback is the code page DecodePage falls back on when the declared or default charset does
    // not fit the bytes. note has a default, so rows that expect no log note can leave it out.
    struct Case {
        const char* name;
        const char* content_type;
        QByteArray body;
        const char* fallback;
        const char* text;      // empty: the page cannot be read
        const char* note = "";  // what the log is told
    };
    // windows and iso share their first eight bytes and differ only in the byte of the accented
    // capital, so each can serve as the undeclared or misdeclared reading of the other.
    const QByteArray windows = "\xC3\xC5\xD9\xD1\xC3\xC9\xCF\xD3 \xA2\xF1\xF4\xE1";  // ΓΕΩΡΓΙΟΣ Άρτα
    const QByteArray iso = "\xC3\xC5\xD9\xD1\xC3\xC9\xCF\xD3 \xB6\xF1\xF4\xE1";
    // An empty expected text marks a page that cannot be read. This covers a byte neither reading
    // defines, non-UTF-8 bytes with UTF-8 as the fallback, and a page already holding U+FFFD or a
    // reference to code point zero; each must give an error rather than text with replacement
    // characters.
    const Case cases[] = {
        {"windows-1253 without a charset", "text/plain", windows, "windows-1253", "ΓΕΩΡΓΙΟΣ Άρτα"},
        {"windows-1253 in HTML without a charset", "text/html", "<p>" + windows + "</p>", "windows-1253", "ΓΕΩΡΓΙΟΣ Άρτα"},
        {"ISO-8859-7 without a charset, the fallback configured", "", iso, "iso-8859-7", "ΓΕΩΡΓΙΟΣ Άρτα"},
        {"windows-1253 labelled UTF-8", "text/plain; charset=utf-8", windows, "windows-1253", "ΓΕΩΡΓΙΟΣ Άρτα",
         "the Content-Type header declares utf-8, but the bytes are not utf-8; read as windows-1253"},
        {"UTF-8 without a charset stays UTF-8", "text/plain", "ΓΕΩΡΓΙΟΣ Άρτα", "windows-1253", "ΓΕΩΡΓΙΟΣ Άρτα"},
        {"a byte neither charset defines", "text/plain; charset=windows-1253", "a\xAA" "b", "windows-1253", ""},
        {"not UTF-8 and UTF-8 the fallback", "text/plain", windows, "utf-8", ""},
        {"a replacement character in the page", "text/plain; charset=utf-8", "a\uFFFDb", "windows-1253", ""},
        {"a character reference to nothing", "text/html; charset=utf-8", "<p>a&#0;b</p>", "windows-1253", ""},
        // The two Greek code pages told apart where they differ: the reading whose
        // Greek letters are not signs wins, and the log is told.
        {"ISO-8859-7 without a charset, windows-1253 the fallback", "text/plain", iso, "windows-1253", "ΓΕΩΡΓΙΟΣ Άρτα",
         "the page declares no charset, and its Greek letters read as signs in windows-1253; read as iso-8859-7"},
        {"ISO-8859-7 quotation marks without a charset", "text/plain", "\xA1\xCF \xCA\xDE\xF0\xEF\xF2\xA2", "windows-1253",
         "‘Ο Κήπος’",
         "the page declares no charset, and its Greek letters read as signs in windows-1253; read as iso-8859-7"},
        {"windows-1253 quotation marks and euro without a charset", "text/plain", "\x93\xC1\xF1\xF4\xE1\x94 5 \x80",
         "windows-1253", "“Αρτα” 5 €"},
        {"windows-1253 without a charset, ISO-8859-7 the fallback", "text/plain", windows, "iso-8859-7", "ΓΕΩΡΓΙΟΣ Άρτα",
         "the page declares no charset, and its Greek letters read as signs in iso-8859-7; read as windows-1253"},
        {"ISO-8859-7 labelled windows-1253", "text/plain; charset=windows-1253", iso, "windows-1253", "ΓΕΩΡΓΙΟΣ Άρτα",
         "the Content-Type header declares windows-1253, but its Greek letters read as signs in windows-1253; read as "
         "iso-8859-7"},
        {"a byte-order mark wins over the header", "text/plain; charset=windows-1253", "\xEF\xBB\xBFΆρτα", "windows-1253",
         "Άρτα"},
        // A server's Latin-1 default over UTF-8 bytes (Apache's folder listings).
        {"UTF-8 labelled ISO-8859-1", "text/html; charset=ISO-8859-1", "<p>Πειραιάς.txt</p>", "windows-1253",
         "Πειραιάς.txt", "the Content-Type header declares ISO-8859-1, but the bytes are UTF-8; read as utf-8"},
        {"Latin-1 as browsers read it, bytes it leaves undefined too", "text/plain; charset=iso-8859-1",
         "caf\xE9 \x80 \x81", "windows-1253", "café € \u0081"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DecodePage returns the text as UTF-8 bytes together with an error and a log note, and
        // all three are checked for every row.
        const DecodedPage page = DecodePage(c.body, c.content_type, c.fallback);
        EXPECT_EQ(QString::fromUtf8(page.text_utf8), QString::fromUtf8(c.text));
        // *c.text != 0 is true for a non-empty expectation, so this asserts that an error appears
        // exactly when the expected text is empty. The error is streamed out to show why a case
        // failed.
        EXPECT_EQ(page.error.isEmpty(), *c.text != 0) << page.error.toStdString();
        EXPECT_EQ(page.note, QString::fromUtf8(c.note));
    }
    // One code page is named once.
    EXPECT_EQ(DecodePage("a\xAA" "b", "text/plain; charset=windows-1253", "windows-1253").error,
              "the page cannot be read as windows-1253");
}

}  // namespace
}  // namespace qb
