/*
 * Rewrites SQL text for the dataset layer. skip_quoted steps over literals, quoted names and
 * comments, so bind_named_params never treats a ":name" inside them as a parameter. add_db_key
 * uses regular expressions to prepend the row key column to a select from one unaliased table.
 * MatchIgnoringApostrophes builds a comparison that treats an apostrophe and a grave accent as the
 * same character.
 */
#include "data/sql_text.h"

#include <QRegularExpression>

namespace qb {
namespace {

// Index just past the literal, quoted name or comment starting at i; i when
// there is none there.
qsizetype skip_quoted(const QString& sql, qsizetype i)
{
    const QChar c = sql[i];
    if (c == '\'' || c == '"') {
        qsizetype j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == c) {
                // A doubled quote stands for one quote character and does not close the literal,
                // so 'it''s' is skipped as a whole.
                if (j + 1 < sql.size() && sql[j + 1] == c) {
                    j += 2;  // doubled quote inside
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return sql.size();
    }
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
        const qsizetype end = sql.indexOf('\n', i);
        // A line comment ends just after its newline, or at the end of the text when there is
        // none.
        return end < 0 ? sql.size() : end + 1;
    }
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return i;
}

// The text without leading blanks and comments, lower-cased, for a look at its kind.
QString leading_words(const QString& sql)
{
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype past = skip_quoted(sql, i);
        // Comments are skipped, but a literal or quoted name counts as a leading word and ends the
        // scan.
        if (past != i && sql[i] != '\'' && sql[i] != '"') {
            i = past;
            continue;
        }
        break;
    }
    // Only the first 40 characters are kept and runs of white space become single blanks, so
    // "EXECUTE\n  BLOCK" compares as "execute block".
    return sql.mid(i, 40).toLower().simplified();
}

}  // namespace

SqlWithParams bind_named_params(const QString& sql)
{
    SqlWithParams out;
    if (leading_words(sql).startsWith(QLatin1String("execute block"))) {
        out.text = sql;
        return out;
    }
    out.text.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype past = skip_quoted(sql, i);
        if (past != i) {
            out.text += QStringView(sql).mid(i, past - i);
            i = past;
            continue;
        }
        const QChar c = sql[i];
        if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            out.text += QStringLiteral("::");
            i += 2;
            continue;
        }
        // A name starts with a letter or underscore and goes on with letters, digits, underscores
        // and dollar signs; ":id = :id" becomes "? = ?" with "id" listed twice.
        if (c == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == '_' || sql[j] == '$'))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            out.text += QLatin1Char('?');
            i = j;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

QString add_db_key(const QString& sql, const QString& table, const QString& alias)
{
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    const QString escaped = QRegularExpression::escape(quoted);
    // The table must be named alone after "from": no alias, no join.
    const QRegularExpression from(QStringLiteral("\\bfrom\\s+%1(\\s+(where|order|group|plan|rows|for|union)\\b|\\s*;?\\s*$)")
                                      .arg(escaped),
                                  QRegularExpression::CaseInsensitiveOption);
    // For table T, 'from "T" where ...' and 'from "T"' at the end both match, but 'from "T" t'
    // does not, because only the listed keywords or the end may follow the name.
    if (!from.match(sql).hasMatch())
        return sql;
    if (QRegularExpression(QStringLiteral("\\bjoin\\b"), QRegularExpression::CaseInsensitiveOption).match(sql).hasMatch())
        return sql;
    const QRegularExpression head(QStringLiteral("^(\\s*select\\s+(first\\s+\\d+\\s+)?(skip\\s+\\d+\\s+)?)(\\*)?"),
                                  QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    if (!m.hasMatch())
        return sql;
    // Traced with alias K: 'select first 10 * from "T"' becomes 'select first 10 "T".RDB$DB_KEY as
    // "K", "T".* from "T"', and 'select a from "T"' becomes 'select "T".RDB$DB_KEY as "K", a from
    // "T"'.
    QString key = quoted + QStringLiteral(".RDB$DB_KEY as \"") + alias + QStringLiteral("\", ");
    if (m.capturedLength(4) > 0)
        key += quoted + QStringLiteral(".*");
    // Group 1 ends before the star and the whole match ends after it, so a matched star is dropped
    // in favour of the qualified one.
    return sql.left(m.capturedEnd(1)) + key + sql.mid(m.capturedEnd(0));
}

}  // namespace qb

namespace qb {

CodeMatch MatchIgnoringApostrophes(const QString& column_sql, const QString& param, const QString& value)
{
    if (!value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('`')))
        return {column_sql + QStringLiteral("=:") + param, value};
    // Both sides are mapped to grave accents: O'Neil is bound as O`Neil and compared with the
    // column after its apostrophes, written '''' in SQL, are replaced. Rows with either spelling
    // then match, and a value holding only a grave accent takes this branch too.
    return {QStringLiteral("replace(%1, '''', '`')=:%2").arg(column_sql, param),
            QString(value).replace(QLatin1Char('\''), QLatin1Char('`'))};
}

}  // namespace qb
