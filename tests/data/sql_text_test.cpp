/*
 * Tests the two SQL text helpers. bind_named_params must turn :name parameters into ? markers and
 * report their names, leaving quoted text, comments, EXECUTE BLOCK bodies and :: casts alone.
 * add_db_key must add the row key column only to plain selects from the given table.
 */
#include "data/sql_text.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(SqlText, NamedParametersBecomeMarkers)
{
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    };
    // Names are listed in order of appearance and keep the case written, e.g. B_2.
    const Case cases[] = {
        {"select * from t where a = :a and b=:B_2", "select * from t where a = ? and b=?", {"a", "B_2"}},
        {"select ':x', \":y\" from t -- :z\nwhere c = :c /* :d */", "select ':x', \":y\" from t -- :z\nwhere c = ? /* :d */",
         {"c"}},
        {"select 'it''s :x' from t where a=:a", "select 'it''s :x' from t where a=?", {"a"}},
        {"  EXECUTE BLOCK AS DECLARE X INT; BEGIN FOR SELECT 1 FROM RDB$DATABASE INTO :X DO X = 1; END",
         "  EXECUTE BLOCK AS DECLARE X INT; BEGIN FOR SELECT 1 FROM RDB$DATABASE INTO :X DO X = 1; END", {}},
        {"select a::int from t", "select a::int from t", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const SqlWithParams out = bind_named_params(QString::fromUtf8(c.sql));
        EXPECT_EQ(out.text, QString::fromUtf8(c.text));
        EXPECT_EQ(out.names, c.names);
    }
}

TEST(SqlText, RowKeyIsAddedOnlyToPlainSelectsFromTheTable)
{
    // Only a select from the given table with no alias or join gains the key; after first 0 the
    // key still becomes the first column.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from \"settings\"", "select \"settings\".RDB$DB_KEY as \"K\", \"settings\".* from \"settings\""},
        {"select first 0 * from \"kinhseis\"",
         "select first 0 \"kinhseis\".RDB$DB_KEY as \"K\", \"kinhseis\".* from \"kinhseis\""},
        {"select\n\"settings\".\"pc\"\nfrom \"settings\"\nwhere 1=1",
         "select\n\"settings\".RDB$DB_KEY as \"K\", \"settings\".\"pc\"\nfrom \"settings\"\nwhere 1=1"},
        {"select * from \"settings\" s where s.\"pc\" = ?", "select * from \"settings\" s where s.\"pc\" = ?"},
        {"select * from \"settings\" left join \"x\" on 1=1", "select * from \"settings\" left join \"x\" on 1=1"},
        {"select * from \"other\"", "select * from \"other\""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        // The table is taken from the input, so the other-table case is tested against settings
        // and must stay unchanged.
        const QString table = QString::fromUtf8(in).contains("kinhseis") ? "kinhseis" : "settings";
        EXPECT_EQ(add_db_key(QString::fromUtf8(in), table, "K"), QString::fromUtf8(out));
    }
}

}  // namespace
}  // namespace qb
