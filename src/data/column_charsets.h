#pragma once
// The character sets of the database's text columns. Greek ERPs keep their
// tables in WIN1253 or ISO8859_7; the connection speaks UTF8, and a character
// the column's set lacks ("ü" in WIN1253, "€" in ISO8859_7) makes the database
// refuse the whole statement. Text bound for such a column is made storable
// first (common/charsets.h), so that no order, customer or product is ever
// blocked by a character.

#include <QHash>
#include <QString>

namespace qb {

namespace fb {
class Attachment;
}

class ColumnCharsets {
public:
    // A new connection may be to another database: everything is read again.
    void clear();
    // The text as the column can store it: each character its set lacks
    // replaced. Columns are read from the metadata once per connection; which
    // characters a set holds, the database itself says, once per character.
    QString storable(fb::Attachment& db, const QString& table, const QString& column, const QString& text);

private:
    void read_columns(fb::Attachment& db);
    bool holds(fb::Attachment& db, const QString& charset, char32_t c);

    bool read_ = false;
    QHash<QString, QString> charset_of_;  // "TABLE\ncolumn" -> a set that holds less than Unicode
    QHash<QString, QHash<char32_t, bool>> held_;  // set -> character -> held
};

}  // namespace qb
