#pragma once
// Shop URLs as the exchange sends them. Settings hold URLs as people type them
// (Greek words, blanks, order file names), so every URL but the changed-customers
// page is percent-encoded before it is loaded: the URL is cut into scheme, host,
// path, document, query and fragment, path, document and query are encoded, and
// the parts are joined again. A "%" is encoded too, so a URL that is already
// encoded gets encoded twice; settings hold the plain form.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qb {

// path and document: each of * # % < > + [ ], the blank and every character
// outside "!".."~" becomes %XX (upper-case hex; non-ASCII as its UTF-8 bytes);
// the query the same, except "+"; "&" and "=" stay as they are. The scheme, the
// host with its user, password and port, and the fragment stay untouched.
QString URLEncode(const QString& url);

// A value as a query value: every character but the RFC 3986 unreserved ones
// (A-Z a-z 0-9 - . _ ~) becomes %XX of its bytes in charset ("utf-8", or a
// single-byte set such as "windows-1253"). A value the set cannot hold whole
// ("MÜLLER-1" in windows-1253) goes in UTF-8, never with a "?" in place of a
// letter; unencodable then says so.
QString EncodeUrlValue(const QString& value, const QByteArray& charset, bool* unencodable = nullptr);

// A URL made of configured text and values from the shop or the ERP: the
// configured text encoded as URLEncode encodes a URL (settings hold the plain
// form), each value encoded whole with EncodeUrlValue, so that "USB-C+",
// "Α&Β-2" or an "&order=" in a file name reach the shop as the values they are.
class ShopUrl {
public:
    explicit ShopUrl(QByteArray charset) : charset_(std::move(charset)) {}
    ShopUrl& text(const QString& configured);
    ShopUrl& value(const QString& value);
    // The URL as it is loaded.
    QString encoded() const;
    // The values the charset could not hold, which went in UTF-8.
    QStringList in_utf8() const;

private:
    QByteArray charset_;
    QString pattern_;     // the configured text, a marker where each value goes
    QStringList values_;
};

// The confirmation URL of an order: confirmorder with "#voucherno" removed and
// "#shipcomp" and "#docid" (in any letter case, at every occurrence) replaced
// by those values, the order id after it.
QString ConfirmationUrl(const QString& confirmorder, const QString& shipping, const QString& doc_type,
                        const QString& orderid, const QByteArray& charset);

// The URL with every query value and any password replaced by "***", for log
// lines: shop URLs may carry keys.
QString MaskUrlForLog(const QString& url);

}  // namespace qb
