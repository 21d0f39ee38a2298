#pragma once
// The text of a shop page as a browser shows it. Shops write their records into
// ordinary pages: some as plain text, some inside HTML with "<br>" between the
// records; what counts is the text a reader sees, so an HTML response is rendered
// to text (BrowserPageText) and any other response is taken as it came. Bytes are
// decoded as a Greek browser decodes them: a byte-order mark first, else by the
// charset the response declares (the Content-Type header, else a <meta> of an
// HTML page); when it declares none, UTF-8 if the bytes are UTF-8, else the
// fallback code page (windows-1253 unless configured otherwise). Greek shops
// still send windows-1253 or ISO-8859-7, which go through iconv; the two differ
// in a few bytes, and a page whose Greek reads as signs in the one it would be
// read in ("¶ρτα") is read in the other, with a note saying so.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qb {

// The charset a Content-Type value names ("text/html; charset=windows-1253");
// empty when it names none.
QByteArray CharsetOfContentType(const QByteArray& content_type);
// The charset a <meta> of the first 1024 bytes of an HTML page names; empty when none.
QByteArray CharsetOfHtmlMeta(const QByteArray& body);
// The bytes in UTF-8, decoded by charset (a label as HTTP and HTML give it); a
// leading byte-order mark is dropped. Nothing when the label is unknown or a
// byte is not valid in the charset: no guess is made here.
std::optional<QByteArray> ToUtf8(const QByteArray& bytes, const QByteArray& charset);

// The rendered text of a whole HTML page (UTF-8), the way a browser gives the
// text of the topmost element: line breaks for <br> and between blocks (an empty
// line around paragraphs), a tab between table cells, blanks collapsed and
// trimmed at line ends, <pre> kept as written; the head, scripts, styles and
// hidden elements left out; entities decoded by the parser. Lines end with LF.
QString BrowserPageText(const QByteArray& html_utf8);

// The text of a response: rendered when it is HTML (by its Content-Type, or by
// its first tag when it has none), as it came otherwise. In UTF-8, as record
// pages are cut into lines before they become text (PayloadLinesOfUtf8).
struct DecodedPage {
    QByteArray text_utf8;
    QString note;   // the declared charset did not fit the bytes and the fallback was used: why
    QString error;  // the bytes could not be read at all (nothing of the page may be used): why
    QList<QByteArray> links;  // an HTML page's links (<a href>), as it wrote them
};
DecodedPage DecodePage(const QByteArray& body, const QByteArray& content_type, const QByteArray& fallback);
// The text alone, windows-1253 the fallback; empty when the page cannot be read.
QByteArray PageTextUtf8OfResponse(const QByteArray& body, const QByteArray& content_type);
QString PageTextOfResponse(const QByteArray& body, const QByteArray& content_type);

}  // namespace qb
