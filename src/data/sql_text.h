#pragma once
// Small rewrites of SQL text that the dataset layer needs: ":name" parameters
// turned into bound "?" markers, and the row key added to a table's select.

#include <QString>
#include <QStringList>

namespace qb {

struct SqlWithParams {
    QString text;       // with "?" in place of every ":name"
    QStringList names;  // the parameter names, in marker order
};

// Replaces ":name" markers outside string literals, quoted names and comments.
// An EXECUTE BLOCK is left alone: its ":name" are the block's own variables.
SqlWithParams bind_named_params(const QString& sql);

// Adds "<table>".RDB$DB_KEY as alias to the columns of a plain select from table
// (select [first n] [skip n] * | columns from "table" ...). Returns the text
// unchanged when it is not of that form (an alias on the table, a join).
QString add_db_key(const QString& sql, const QString& table, const QString& alias);

}  // namespace qb

namespace qb {

// A text compared so that an apostrophe and a grave accent are one: the ERP
// stores the grave accent, and rows written before it did hold the apostrophe;
// either finds the other, so nothing is added twice. The condition compares
// column_sql (a column or an expression over it) with the parameter :param,
// to be bound to the result's value. A value with neither mark
// keeps the plain comparison.
struct CodeMatch {
    QString condition;
    QString value;
};
CodeMatch MatchIgnoringApostrophes(const QString& column_sql, const QString& param, const QString& value);

}  // namespace qb
