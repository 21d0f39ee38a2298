#include "bridge/payload.h"

#include <algorithm>
#include <cstring>

#include "bridge/page_text.h"
#include "common/text_tools.h"

#include <QSet>
#include <optional>

namespace qb {

namespace {

// The characters the entity patterns are made of ("<br>", "&amp;", "&#039;" ...).
bool entity_char(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'&'
           || c == u'<' || c == u'>' || c == u';' || c == u'#';
}

// A run that is exactly one entity needs no full pass; none of the replacements
// can start another match on its own.
QString decode_run(QStringView run)
{
    struct Entity {
        const char16_t* text;
        char16_t by;
    };
    static constexpr Entity entities[] = {
        {u"&amp;", u'&'},  {u"&quot;", u'`'}, {u"&#039;", u'`'}, {u"&#39;", u'`'}, {u"&gt;", u'>'},
        {u"<br>", u'\r'}, {u"<BR>", u'\r'},  {u"&AMP;", u'&'},  {u"&QUOT;", u'`'}, {u"&#038;", u'&'},
        {u"&#062;", u'>'}, {u"&#38;", u'&'},  {u"&#62;", u'>'},  {u"&GT;", u'>'},
    };
    for (const Entity& e : entities)
        if (run == QStringView(e.text))
            return QString(QChar(e.by));
    return DecodeEntities(run.toString());
}

}  // namespace

QString PayloadText(const QString& page_text)
{
    // DecodeEntities, without passing the whole page fourteen times: every match,
    // and every match that a replacement makes possible, lies within a run of
    // entity characters, so only runs holding "&" or "<" are decoded, each whole.
    const qsizetype n = page_text.size();
    const char16_t* text = reinterpret_cast<const char16_t*>(page_text.constData());
    // The next "&" and "<" are each looked for again only once passed.
    qsizetype amp = -2, lt = -2;
    auto next_special = [&](qsizetype from) {
        if (amp != -1 && amp < from)
            amp = page_text.indexOf(QLatin1Char('&'), from);
        if (lt != -1 && lt < from)
            lt = page_text.indexOf(QLatin1Char('<'), from);
        return amp < 0 ? lt : (lt < 0 ? amp : std::min(amp, lt));
    };
    qsizetype at = next_special(0);
    if (at < 0)
        return page_text;
    QString out;
    out.reserve(n);
    qsizetype copied = 0;
    while (at >= 0) {
        qsizetype begin = at;
        while (begin > copied && entity_char(text[begin - 1]))
            --begin;
        qsizetype end = at + 1;
        while (end < n && entity_char(text[end]))
            ++end;
        out.append(QStringView(text + copied, begin - copied));
        out.append(decode_run(QStringView(text + begin, end - begin)));
        copied = end;
        at = end < n ? next_special(end) : -1;
    }
    out.append(QStringView(text + copied, n - copied));
    return out;
}

QStringList SplitPageLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && data[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QStringList PayloadLines(const QString& payload_text)
{
    return SplitPageLines(GraveForApostrophe(payload_text));
}

QStringList PayloadLinesOfUtf8(const QByteArray& page_text_utf8)
{
    QStringList lines;
    const char* const data = page_text_utf8.constData();
    const qsizetype n = page_text_utf8.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\r' && data[end] != '\n')
            ++end;
        // What ends the line: CR LF, CR, LF, or the end of the page.
        const qsizetype next = end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? end + 2
                               : end < n                                                        ? end + 1
                                                                                                : n;
        const bool lone_lf = end < n && data[end] == '\n';
        const qsizetype length = end - start;
        const char* line = data + start;
        QString text = QString::fromUtf8(line, length);
        // In place, on the line's own text: no entity gives an apostrophe.
        const bool apostrophe = std::memchr(line, '\'', static_cast<std::size_t>(length)) != nullptr;
        if (std::memchr(line, '&', static_cast<std::size_t>(length)) || std::memchr(line, '<', static_cast<std::size_t>(length))) {
            // "<br>" gives a CR inside the line: more lines. A CR at its very end
            // and a lone LF after it are one CR LF, one break; at the end of the
            // page it adds no line.
            QStringList pieces = PayloadText(text).split(QLatin1Char('\r'));
            if (pieces.size() > 1 && pieces.constLast().isEmpty() && (lone_lf || end == n))
                pieces.removeLast();
            for (QString& piece : pieces) {
                if (apostrophe)
                    piece.replace(QLatin1Char('\''), QLatin1Char('`'));
                lines << std::move(piece);
            }
        } else {
            if (apostrophe)
                text.replace(QLatin1Char('\''), QLatin1Char('`'));
            lines << std::move(text);
        }
        start = next;
    }
    return lines;
}

bool PageQualifies(const QStringList& lines)
{
    return lines.size() >= 2 && FieldCount(lines.at(1), QLatin1Char(';')) >= 4;
}

bool IsRepeatedHeader(const QString& line)
{
    return line.contains(QStringLiteral("ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;"));
}

QStringList OrderFileNames(const QString& listing_text)
{
    // A name starts after a blank. Line breaks and tabs end a name as well: a
    // rendered listing puts names at the start of lines and between table cells,
    // and no file name holds them.
    auto ends_name = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
    };
    QStringList names;
    const QString ext = QStringLiteral(".txt");
    for (qsizetype at = listing_text.indexOf(ext); at >= 0; at = listing_text.indexOf(ext, at + 1)) {
        qsizetype b = at - 1;
        while (b >= 0 && !ends_name(listing_text.at(b)))
            --b;
        if (b < 0)
            continue;
        names << listing_text.mid(b + 1, at + ext.size() - b - 1);
    }
    return names;
}

QList<OrderFileLink> OrderFileLinks(const QList<QByteArray>& links, const QByteArray& fallback)
{
    QList<OrderFileLink> files;
    QSet<QString> seen;
    for (const QByteArray& link : links) {
        QByteArray path = link;
        for (const char end : {'#', '?'})
            if (const qsizetype at = path.indexOf(end); at >= 0)
                path.truncate(at);
        const QByteArray part = QByteArray::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
        std::optional<QByteArray> utf8 = ToUtf8(part, "utf-8");
        if (!utf8)
            utf8 = ToUtf8(part, fallback);
        if (!utf8)
            continue;
        const QString name = QString::fromUtf8(*utf8);
        if (!name.endsWith(QLatin1String(".txt")) || seen.contains(name))
            continue;
        seen.insert(name);
        files.push_back({name, link});
    }
    return files;
}

QString NormaliseShopText(const QString& text, bool uppercase)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    QString out = text.mid(b, e - b);
    if (uppercase)
        out = UpperNoAccents(out);
    return RemoveControlChars(out, false);
}

QString customer_code_of_file(const QString& file_name, int grabtype)
{
    const qsizetype dot = file_name.indexOf(QLatin1Char('.'));
    const qsizetype underscore = file_name.indexOf(QLatin1Char('_'));
    switch (grabtype) {
    case 0:
        return dot < 0 ? QString() : AsciiUpper(file_name.left(dot));
    case 1: {
        if (underscore < 0)
            return QString();
        // The length comes from the extension, not from where the "." is.
        const qsizetype length = dot < 0 ? -1 : file_name.size() - dot - 1;
        return AsciiUpper(file_name.mid(underscore + 1, length));
    }
    case 2:
        return AsciiUpper(underscore < 0 ? file_name : file_name.left(underscore));
    case 3:
        return file_name;
    default:
        return QString();
    }
}

PayloadRecord::PayloadRecord(const QString& line, QChar separator) : line_(line)
{
    const qsizetype n = line.size();
    const QChar* data = line.constData();
    qsizetype start = 0;
    bool other = false;
    int separators = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] == separator) {
            spans_.append({start, i - start});
            start = i + 1;
            ++separators;
        } else {
            other = true;
        }
    }
    spans_.append({start, n - start});
    count_ = separators + (other ? 1 : 0);
}

QString PayloadRecord::field(int index) const
{
    if (index == 0)
        index = static_cast<int>(spans_.size());
    if (index < 1 || index > static_cast<int>(spans_.size()))
        return QString();
    const auto& [start, length] = spans_[static_cast<std::size_t>(index - 1)];
    return line_.mid(start, length);
}

}  // namespace qb
