#pragma once
// Text for places that hold fewer characters than Unicode: shop URLs read in
// the Greek code page, and database columns declared in one (WIN1253,
// ISO8859_7). Greek shops and ERPs still use both.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

namespace qb {

// A single-byte character set as iconv knows it: which characters it holds
// and their bytes, read once per set.
class SingleByteCharset {
public:
    // "windows-1253", "iso-8859-7" and the other names iconv takes; nullptr when
    // iconv does not know the name or the set is not one of single bytes.
    static const SingleByteCharset* named(const QByteArray& name);
    bool holds(char32_t c) const { return c <= 0xFFFF && bytes_.contains(static_cast<char16_t>(c)); }
    // The text in the set's bytes; a character it lacks becomes unknown.
    QByteArray encode(const QString& text, char unknown = '?') const;

private:
    QHash<char16_t, char> bytes_;
};

// The text with every character that holds() refuses replaced: a letter by its
// base letter when that is held (ü -> u, é -> e), a typographic mark by its
// plain form (– -> -, “ ” -> ", ’ -> ', … -> ..., € -> EUR), anything else by
// "?". A text holds() takes whole comes back as it is.
QString StorableText(const QString& text, const std::function<bool(char32_t)>& holds);

}  // namespace qb
