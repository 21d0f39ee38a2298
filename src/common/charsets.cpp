/*
 * Maps text onto single-byte character sets that iconv knows. named() builds a table from UTF-16
 * code unit to byte for each set name by converting every byte value from 0 to 255 on its own. It
 * keeps that table in a process-wide cache behind a mutex, and holds() and encode() read it.
 * StorableText() works with any holds() test: it keeps held characters, falls back to a held base
 * letter, then to a plain form made of held characters, and last to '?'.
 */
#include "common/charsets.h"

#include <iconv.h>

#include <algorithm>

#include <map>
#include <memory>
#include <mutex>

namespace qb {
namespace {

// Plain forms of typographic marks, for sets that lack them.
QString plain_form(char32_t c)
{
    switch (c) {
    case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2015': case U'\u2212':
        return QStringLiteral("-");
    case U'\u2018': case U'\u2019': case U'\u201A': case U'\u201B': case U'\u2032': case U'\u02BC':
        return QStringLiteral("'");
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u201F': case U'\u2033': case U'\u00AB': case U'\u00BB':
        return QStringLiteral("\"");
    case U'\u2026':
        return QStringLiteral("...");
    case U'\u20AC':
        return QStringLiteral("EUR");
    case U'\u00A0': case U'\u2002': case U'\u2003': case U'\u2009': case U'\u202F':
        return QStringLiteral(" ");
    case U'\u2022': case U'\u00B7':
        return QStringLiteral("*");
    default:
        return QString();
    }
}

}  // namespace

const SingleByteCharset* SingleByteCharset::named(const QByteArray& name)
{
    static std::mutex lock;
    // Entries are never erased, so a returned pointer stays valid for the whole process; a name
    // that gave no set is cached too, as a null entry, and iconv is not asked about it again.
    static std::map<QByteArray, std::unique_ptr<SingleByteCharset>> sets;
    // Blanks around the name and letter case do not split the cache: " windows-1253" and
    // "WINDOWS-1253" share one entry.
    const QByteArray key = name.trimmed().toUpper();
    const std::lock_guard<std::mutex> held(lock);
    if (auto it = sets.find(key); it != sets.end())
        return it->second.get();
    std::unique_ptr<SingleByteCharset> set;
    iconv_t cd = iconv_open("UTF-16LE", key.constData());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        set = std::make_unique<SingleByteCharset>();
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char16_t out[4] = {};
            char* in_ptr = &in;
            char* out_ptr = reinterpret_cast<char*>(out);
            std::size_t in_left = 1, out_left = sizeof out;
            // Resets the converter's shift state, so each byte is read as if it began a text.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
                continue;  // a byte the set leaves undefined
            // Exactly two output bytes means one UTF-16 code unit; a byte that gives a surrogate
            // pair or several characters discards the whole table.
            if (sizeof out - out_left != sizeof(char16_t)) {
                set.reset();  // more than one character for a byte: no single-byte set
                break;
            }
            // When two bytes give the same character, the later byte replaces the earlier one.
            set->bytes_.insert(out[0], in);
        }
        iconv_close(cd);
    }
    return sets.emplace(key, std::move(set)).first->second.get();
}

QByteArray SingleByteCharset::encode(const QString& text, char unknown) const
{
    QByteArray out;
    out.reserve(text.size());
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF, which holds() refuses, gives one
    // unknown byte, not two.
    for (const char32_t c : text.toUcs4()) {
        if (holds(c))
            out += bytes_.value(static_cast<char16_t>(c));
        else
            out += unknown;
    }
    return out;
}

QString StorableText(const QString& text, const std::function<bool(char32_t)>& holds)
{
    const QList<uint> chars = text.toUcs4();
    // A text whose every character is held comes back unchanged, without building a copy.
    if (std::all_of(chars.begin(), chars.end(), [&](uint c) { return holds(c); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (const uint c : chars) {
        if (holds(c)) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            continue;
        }
        // A letter with marks: its base letter (ǖ, then ü, then u), when the set holds that.
        char32_t base = c;
        // Follows the first code point of each canonical decomposition until it reaches a held
        // letter or one with no canonical decomposition.
        while (QChar::decompositionTag(base) == QChar::Canonical && !holds(base))
            base = QChar::decomposition(base).toUcs4().value(0);
        if (base != c && holds(base)) {
            out += QString::fromUcs4(&base, 1);
            continue;
        }
        QString plain = plain_form(c);
        // A plain form is used only when each of its characters is held; a set without the letters
        // E, U and R turns the euro sign into a single '?'.
        if (!plain.isEmpty() && std::all_of(plain.begin(), plain.end(), [&](QChar p) { return holds(p.unicode()); }))
            out += plain;
        else
            out += QLatin1Char('?');
    }
    return out;
}

}  // namespace qb
