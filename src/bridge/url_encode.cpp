/*
 * Builds shop URLs from typed settings and escapes them for loading or for logging. split_url cuts
 * a URL into authority, path, document, query and fragment. URLEncode escapes the middle parts
 * through percent_encode, and EncodeUrlValue escapes single values in UTF-8 or a known single-byte
 * set. ShopUrl joins the two: configured text goes through URLEncode with a numbered marker in
 * place of each value, then each marker is replaced by its separately encoded value. MaskUrlForLog
 * reuses split_url to hide user information and query values.
 */
#include "bridge/url_encode.h"

#include <algorithm>

#include <QRegularExpression>

#include <QByteArray>
#include <QStringList>

#include "common/charsets.h"

namespace qb {
namespace {

struct UrlParts {
    QString scheme_and_host;  // "http://user:pw@host:port", or empty for a bare path
    QString path;             // up to and including the last "/"
    QString document;
    QString query;
    QString fragment;
    bool has_query = false;
    bool has_fragment = false;
};

UrlParts split_url(const QString& url)
{
    UrlParts parts;
    QString rest = url;
    if (const qsizetype scheme_end = rest.indexOf(QLatin1String("://")); scheme_end >= 0) {
        // The host ends where the path, the query or the fragment starts.
        qsizetype host_end = rest.size();
        for (const QChar c : {QChar('/'), QChar('?'), QChar('#')}) {
            const qsizetype at = rest.indexOf(c, scheme_end + 3);
            if (at >= 0 && at < host_end)
                host_end = at;
        }
        parts.scheme_and_host = rest.left(host_end);
        rest = rest.mid(host_end);
    }
    if (const qsizetype hash = rest.indexOf('#'); hash >= 0) {
        parts.fragment = rest.mid(hash + 1);
        parts.has_fragment = true;
        rest.truncate(hash);
    }
    if (const qsizetype question = rest.indexOf('?'); question >= 0) {
        parts.query = rest.mid(question + 1);
        parts.has_query = true;
        rest.truncate(question);
    }
    // Without a '/', lastIndexOf gives -1, so the path is empty and the whole rest is the
    // document.
    const qsizetype slash = rest.lastIndexOf('/');
    parts.path = rest.left(slash + 1);
    parts.document = rest.mid(slash + 1);
    return parts;
}

// The bytes with every byte that keep() refuses written as %XX (upper-case hex).
template <typename Keep>
QString percent_bytes(const QByteArray& bytes, Keep keep)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (keep(b)) {
            out += QLatin1Char(static_cast<char>(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

QString percent_encode(const QString& text, bool keep_plus)
{
    return percent_bytes(text.toUtf8(), [keep_plus](unsigned char b) {
        switch (b) {
        case '*': case '#': case '%': case '<': case '>': case '[': case ']':
            return false;
        case '+':
            return keep_plus;
        default:
            // The blank (0x20) lies below '!', so it becomes %20. Every UTF-8 byte of a non-ASCII
            // character lies above '~', so "é" becomes %C3%A9.
            return b >= '!' && b <= '~';
        }
    });
}

}  // namespace

QString URLEncode(const QString& url)
{
    const UrlParts parts = split_url(url);
    QString out = parts.scheme_and_host + percent_encode(parts.path, false) + percent_encode(parts.document, false);
    if (parts.has_query)
        out += QLatin1Char('?') + percent_encode(parts.query, true);
    if (parts.has_fragment)
        out += QLatin1Char('#') + parts.fragment;
    return out;
}

QString EncodeUrlValue(const QString& value, const QByteArray& charset, bool* unencodable)
{
    const QByteArray label = charset.trimmed().toLower();
    const SingleByteCharset* set = nullptr;
    // An unknown charset name also falls back to UTF-8. set is assigned only when the earlier
    // tests fail, and a null result makes utf8 true.
    bool utf8 = label.isEmpty() || label == "utf-8" || label == "utf8" || !(set = SingleByteCharset::named(label));
    if (!utf8) {
        const QList<uint> points = value.toUcs4();
        // One character the set cannot hold sends the whole value in UTF-8. unencodable is written
        // only on this branch, so callers must start it false.
        utf8 = !std::all_of(points.cbegin(), points.cend(), [set](uint c) { return set->holds(c); });
        if (unencodable)
            *unencodable = utf8;
    }
    // RFC 3986's unreserved characters stay; everything else is a byte of the value.
    return percent_bytes(utf8 ? value.toUtf8() : set->encode(value), [](unsigned char b) {
        return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
               || b == '_' || b == '~';
    });
}

namespace {

// Where a value goes in the pattern: letters and digits only, which URLEncode
// leaves as they are, and which no shop address holds.
QString value_marker(qsizetype n)
{
    // The closing "QB" keeps markers apart: "QBvalue1QB" is not found inside "QBvalue10QB", so
    // replacing value 1 leaves value 10 alone.
    return QStringLiteral("QBvalue%1QB").arg(n);
}

}  // namespace

ShopUrl& ShopUrl::text(const QString& configured)
{
    pattern_ += configured;
    return *this;
}

ShopUrl& ShopUrl::value(const QString& value)
{
    pattern_ += value_marker(values_.size());
    values_ << value;
    return *this;
}

QString ShopUrl::encoded() const
{
    // The pattern is encoded first and the values after, which keeps values from being escaped
    // twice and keeps their '&', '=' or '%' from reading as URL syntax. Markers pass URLEncode
    // unchanged.
    QString url = URLEncode(pattern_);
    for (qsizetype n = 0; n < values_.size(); ++n)
        url.replace(value_marker(n), EncodeUrlValue(values_[n], charset_));
    return url;
}

QStringList ShopUrl::in_utf8() const
{
    QStringList out;
    for (const QString& v : values_) {
        bool unencodable = false;
        EncodeUrlValue(v, charset_, &unencodable);
        if (unencodable)
            out << v;
    }
    return out;
}

QString ConfirmationUrl(const QString& confirmorder, const QString& shipping, const QString& doc_type,
                        const QString& orderid, const QByteArray& charset)
{
    ShopUrl url(charset);
    QString text;
    for (qsizetype i = 0; i < confirmorder.size();) {
        const QStringView rest = QStringView(confirmorder).mid(i);
        const auto marker = [&](QLatin1String name) { return rest.startsWith(name, Qt::CaseInsensitive); };
        if (marker(QLatin1String("#voucherno"))) {
            // The steps of 10, 9 and 6 are the lengths of the three markers and must change with
            // them. "#voucherno" is dropped without a value.
            i += 10;
        } else if (marker(QLatin1String("#shipcomp"))) {
            url.text(text).value(shipping);
            text.clear();
            i += 9;
        } else if (marker(QLatin1String("#docid"))) {
            url.text(text).value(doc_type);
            text.clear();
            i += 6;
        } else {
            text += confirmorder[i++];
        }
    }
    // Example: "c.php?ship=#SHIPCOMP&id=" gives the text "c.php?ship=", the shipping value and the
    // text "&id=", and the order id is appended here.
    return url.text(text).value(orderid).encoded();
}

namespace {

// A host, or an IPv6 address in brackets, with its port, ending the authority.
const QRegularExpression& host_and_port()
{
    // The pattern is anchored at the start, and a lookahead demands '/', '?', '#' or the end right
    // after the host and optional port, so any other text following the host fails.
    static const QRegularExpression re(QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.\-]+)(:\d+)?(?=[/?#]|$))"));
    return re;
}

// The URL without its user and password: "scheme://" and what follows them. A
// password written raw may hold "@", ":", "/", "?" or "#"; the user information
// ends at the last "@" that a host follows.
QString without_user_information(const QString& url)
{
    const qsizetype start = url.indexOf(QLatin1String("://"));
    if (start < 0)
        return url;
    const qsizetype authority = start + 3;
    qsizetype end = url.size();
    for (const QChar c : {QChar('/'), QChar('?'), QChar('#')})
        if (const qsizetype at = url.indexOf(c, authority); at >= 0 && at < end)
            end = at;
    const QString plain = url.mid(authority, end - authority);
    // Nothing to hide: no "@" before the path, and a plain host there.
    if (!plain.contains(QLatin1Char('@')) && host_and_port().match(plain).hasMatch())
        return url;
    for (qsizetype at = url.lastIndexOf(QLatin1Char('@')); at >= authority; at = url.lastIndexOf(QLatin1Char('@'), at - 1)) {
        if (host_and_port().match(url.mid(at + 1)).hasMatch())
            return url.left(authority) + QStringLiteral("***") + url.mid(at);
    }
    return url;
}

}  // namespace

QString MaskUrlForLog(const QString& url)
{
    // User information is removed before splitting, because a raw password may hold '/', '?' or
    // '#' that split_url would take for the path.
    UrlParts parts = split_url(without_user_information(url));
    // The fragment is not carried into the logged form.
    QString out = parts.scheme_and_host + parts.path + parts.document;
    if (parts.has_query) {
        QStringList pairs = parts.query.split(QLatin1Char('&'));
        for (QString& pair : pairs) {
            const qsizetype eq = pair.indexOf('=');
            // An empty value ("k=") and an empty pair from "&&" stay as they are; only text after
            // '=', or a bare key, is hidden.
            if (eq >= 0 && eq + 1 < pair.size())
                pair = pair.left(eq + 1) + QStringLiteral("***");
            else if (eq < 0 && !pair.isEmpty())
                pair = QStringLiteral("***");  // a bare key ("?k3y")
        }
        out += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    }
    return out;
}

}  // namespace qb
