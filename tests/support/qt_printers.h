/*
 * PrintTo overloads that GoogleTest uses for these Qt types. Strings are printed in quotes, lists
 * in braces, byte arrays marked as bytes, and variants as their type name and value.
 */
#pragma once
// Lets GoogleTest print Qt values readably in failure messages.

#include <ostream>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << "bytes \"" << bytes.toStdString() << '"';
}

inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (v.isNull()) {
        *os << "NULL";
        return;
    }
    // Byte arrays are shown as hex, other values through toString. Anything over 80 characters is
    // cut to 80, then followed by its full length, e.g. a 200-character value ends in "... (200 in
    // all)".
    QString shown = v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString();
    if (shown.size() > 80)
        shown = shown.left(80) + QStringLiteral("... (%1 in all)").arg(shown.size());
    *os << v.typeName() << '(' << shown.toStdString() << ')';
}
