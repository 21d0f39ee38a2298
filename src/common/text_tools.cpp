#include "common/text_tools.h"

#include <array>
#include <utility>

namespace qb {

bool IsBlank(const QString& text)
{
    for (QChar c : text)
        if (c != ' ')
            return false;
    return true;
}

QString ExtractField(const QString& text, int index, QChar separator)
{
    // Walks the text once and only remembers where the current field starts, so a
    // record is cut without building the fields before the wanted one.
    int counter = 1;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == separator) {
            if (counter == index)
                return text.mid(start, i - start);
            ++counter;
            start = i + 1;
        }
    }
    if (index > counter)
        return QString();
    return text.mid(start);
}

int FieldCount(const QString& text, QChar separator)
{
    int separators = 0;
    bool other = false;
    for (QChar c : text) {
        if (c == separator)
            ++separators;
        else
            other = true;
    }
    return separators + (other ? 1 : 0);
}

namespace {

bool is_control(QChar c)
{
    const char16_t u = c.unicode();
    return u <= 31 || (u >= 127 && u <= 159);
}

// The characters that names and codes are typed with in different ways.
constexpr std::u16string_view like_punctuation = u" -\"'+*,.=#/\\";

}  // namespace

QString RemoveControlChars(const QString& text, bool keep_line_breaks)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (is_control(c) && !(keep_line_breaks && (c == '\r' || c == '\n')))
            continue;
        out += c;
    }
    return out;
}

QString ToLikePattern(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (like_punctuation.find(c.unicode()) != std::u16string_view::npos)
            c = '%';
    return out;
}

QString StripPunctuation(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (like_punctuation.find(c.unicode()) == std::u16string_view::npos)
            out += c;
    // Trim as the ERP trims: blanks and control characters (codes up to 32) at both ends.
    qsizetype b = 0, e = out.size();
    while (b < e && out[b].unicode() <= 32)
        ++b;
    while (e > b && out[e - 1].unicode() <= 32)
        --e;
    return out.mid(b, e - b);
}

QString DecodeEntities(const QString& text)
{
    // Order matters: "&amp;" goes before "&quot;", so a quote encoded twice
    // still ends as a grave accent. Quotation marks and apostrophes become the
    // grave accent, as the ERP stores them: its own programs build statements
    // from these values, and rows written before us hold the grave accent.
    static const std::array<std::pair<const char16_t*, const char16_t*>, 14> table{{
        {u"<BR>", u"\r"},   {u"<br>", u"\r"},   {u"&AMP;", u"&"},  {u"&amp;", u"&"},
        {u"&QUOT;", u"`"},  {u"&quot;", u"`"},  {u"&#038;", u"&"}, {u"&#039;", u"`"},
        {u"&#062;", u">"},  {u"&#38;", u"&"},   {u"&#39;", u"`"},  {u"&#62;", u">"},
        {u"&GT;", u">"},    {u"&gt;", u">"},
    }};
    QString out = text;
    for (const auto& [from, to] : table)
        out.replace(QString::fromUtf16(from), QString::fromUtf16(to), Qt::CaseSensitive);
    return out;
}

QString GraveForApostrophe(const QString& text)
{
    // Every line of every record page passes here: most hold no apostrophe.
    if (!text.contains(QLatin1Char('\'')))
        return text;
    return QString(text).replace(QLatin1Char('\''), QLatin1Char('`'));
}

QString AsciiLower(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

QString AsciiUpper(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString UpperNoAccents(const QString& text)
{
    // The ERP's capitals: no tonos and no dialytika (πρωτεΐνη -> ΠΡΩΤΕΙΝΗ), so
    // that codes and names the ERP already holds are found again. Each
    // character maps to one, never to a combining mark.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'ά': case u'Ά': out += u'Α'; break;
        case u'έ': case u'Έ': out += u'Ε'; break;
        case u'ή': case u'Ή': out += u'Η'; break;
        case u'ί': case u'Ί': case u'ϊ': case u'Ϊ': case u'ΐ': out += u'Ι'; break;
        case u'ό': case u'Ό': out += u'Ο'; break;
        case u'ύ': case u'Ύ': case u'ϋ': case u'Ϋ': case u'ΰ': out += u'Υ'; break;
        case u'ώ': case u'Ώ': out += u'Ω'; break;
        case u'ß': out += QStringLiteral("SS"); break;
        default: out += c.toUpper();  // the simple mapping: one character, no marks added
        }
    }
    return out;
}

QString GreekToLatin(const QString& text)
{
    static const std::array<std::pair<const char16_t*, const char16_t*>, 36> table{{
        {u"Α", u"A"}, {u"Ά", u"A"}, {u"Β", u"B"}, {u"Γ", u"G"}, {u"Δ", u"D"}, {u"Ε", u"E"},
        {u"Έ", u"E"}, {u"Ζ", u"Z"}, {u"Η", u"H"}, {u"Ή", u"H"}, {u"Θ", u"8"}, {u"Ι", u"I"},
        {u"Ί", u"I"}, {u"Ϊ", u"I"}, {u"ΐ", u"I"}, {u"Κ", u"K"}, {u"Λ", u"L"}, {u"Μ", u"M"},
        {u"Ν", u"N"}, {u"Ξ", u"KS"}, {u"Ο", u"O"}, {u"Ό", u"O"}, {u"Π", u"P"}, {u"Ρ", u"R"},
        {u"Σ", u"S"}, {u"ς", u"S"}, {u"Τ", u"T"}, {u"Υ", u"Y"}, {u"Ύ", u"Y"}, {u"Ϋ", u"Y"},
        {u"ΰ", u"Y"}, {u"Φ", u"F"}, {u"Χ", u"X"}, {u"Ψ", u"PS"}, {u"Ω", u"W"}, {u"Ώ", u"W"},
    }};
    QString out = text.toUpper();
    for (const auto& [from, to] : table)
        out.replace(QString::fromUtf16(from), QString::fromUtf16(to), Qt::CaseSensitive);
    return out;
}

namespace {

// ScrambleText works on Unicode scalar values. The characters below 32 (line
// breaks, tabs) are never shifted and nothing is shifted onto them, and the
// surrogate range is skipped, so a scrambled text is always valid text of the
// same number of characters and stays on one line. Every other scalar value is
// numbered densely (0 = U+0020 ... up to U+10FFFF without U+D800-U+DFFF) and
// shifted around that circle.
constexpr char32_t first_shifted = 0x20;
constexpr char32_t surrogate_first = 0xD800;
constexpr char32_t surrogate_count = 0x800;
constexpr long long circle = 0x110000 - first_shifted - surrogate_count;

long long to_circle(char32_t c)
{
    return c < surrogate_first ? c - first_shifted : c - first_shifted - surrogate_count;
}

char32_t from_circle(long long index)
{
    const char32_t c = static_cast<char32_t>(index) + first_shifted;
    return c < surrogate_first ? c : c + surrogate_count;
}

}  // namespace

QString ScrambleText(const QString& text, const QString& key, int direction)
{
    if (key.isEmpty())
        return text;
    // The rule the login-file writer uses too: each of the key's first eight
    // characters gives the shift (its code point modulo 96) + 1, so every key
    // character shifts by 1 to 96; direction 1 shifts back.
    const QList<uint> key_points = key.toUcs4();
    std::array<long long, 8> shifts{};
    const std::size_t count = std::min<std::size_t>(8, key_points.size());
    for (std::size_t i = 0; i < count; ++i)
        shifts[i] = static_cast<long long>(key_points[i] % 96) + 1;

    QString out;
    out.reserve(text.size());
    std::size_t k = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        char32_t point = c.unicode();
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else if (c.isSurrogate() || point < first_shifted) {
            out += c;  // line breaks, tabs and stray surrogates pass unchanged
            k = (k + 1) % count;
            continue;
        }
        const long long shift = direction == 1 ? -shifts[k] : shifts[k];
        long long index = (to_circle(point) + shift) % circle;
        if (index < 0)
            index += circle;
        const char32_t shifted = from_circle(index);
        if (QChar::requiresSurrogates(shifted)) {
            out += QChar(QChar::highSurrogate(shifted));
            out += QChar(QChar::lowSurrogate(shifted));
        } else {
            out += QChar(static_cast<char16_t>(shifted));
        }
        k = (k + 1) % count;
    }
    return out;
}

}  // namespace qb
