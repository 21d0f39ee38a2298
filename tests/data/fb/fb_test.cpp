/*
 * Tests the qb::fb data layer against real databases. The tests cover connection strings, a failed
 * attach to a silent port, binding and reading back every column type, NULLs, binding and overflow
 * errors, sequences, transactions, single-row and selectable statements, column descriptions, row
 * keys, error codes and moves. Every FbDatabase test creates a fresh database file in a temporary
 * folder in SetUp and drops it in TearDown, so no state carries over between tests. The helpers
 * rows and scalar each run their query in their own transaction, which commits before it returns;
 * exec goes through execute_immediate. FbValues adds a table with one column per supported type
 * for the value tests.
 */
#include "data/fb/fb.h"

#include <optional>
#include <ostream>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/servers.h"

#include <unistd.h>

namespace qb::fb {
namespace {

using Rows = std::vector<std::vector<QVariant>>;

TEST(ConnectParams, ConnectionStringByHostAndPort)
{
    struct Case {
        const char* host;
        int port;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0, "/data/erp.fdb"},
        {"", 3051, "/data/erp.fdb"},  // embedded: a port means nothing
        {"erp.local", 0, "erp.local:/data/erp.fdb"},
        {"10.0.0.5", 3051, "10.0.0.5/3051:/data/erp.fdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ConnectParams p;
        p.host = QString::fromUtf8(c.host);
        p.port = c.port;
        p.path = QStringLiteral("/data/erp.fdb");
        EXPECT_EQ(p.connection_string(), QString::fromUtf8(c.expected));
    }
}

// An attach to a port where nothing listens must throw an Error that is flagged as a lost
// connection, with a non-zero code and a message.
TEST(FbConnection, ServerThatDoesNotAnswerIsALostConnection)
{
    ConnectParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = test::unused_port();
    p.path = QStringLiteral("/nowhere/erp.fdb");
    p.password = QStringLiteral("masterkey");
    try {
        Attachment a(p);
        // Reaching this line means the constructor returned, which counts as a failure.
        FAIL() << "attached to a port where nothing listens";
    } catch (const Error& e) {
        EXPECT_TRUE(e.connection_lost()) << e.code() << ": " << e.what();
        EXPECT_NE(e.code(), 0);
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// Each test gets its own embedded database in a temporary folder.
class FbDatabase : public ::testing::Test {
protected:
    // Holds the folder for test.fdb; it is declared before db, so db is destroyed first and the
    // folder outlives the attachment.
    QTemporaryDir dir;
    ConnectParams params;
    // Empty until SetUp creates the database. A test may move out of it, so TearDown checks both
    // that it is engaged and that it is attached.
    std::optional<Attachment> db;

    void SetUp() override
    {
        QString reason;
        // Stops the test with the client's reason when the client library cannot be used, before
        // any database is created.
        ASSERT_TRUE(Client::available(&reason)) << reason.toStdString();
        ASSERT_TRUE(dir.isValid());
        params.path = dir.filePath(QStringLiteral("test.fdb"));
        // The host is left empty, so the connection string is the bare file path of a new database
        // in the temporary folder.
        db.emplace(Attachment::create(params));
    }
    void TearDown() override
    {
        // Drops the database only while it is still attached; if a test moved the attachment away
        // and never returned it, the file is left for QTemporaryDir to remove.
        if (db && db->attached())
            db->drop_database();
    }

    void exec(const QString& sql, const std::vector<QVariant>& values = {}) { db->execute_immediate(sql, values); }
    Rows rows(const QString& sql, const std::vector<QVariant>& values = {})
    {
        // Each call uses its own transaction and commits it before returning, so reads see rows
        // that earlier exec calls wrote.
        Transaction t(*db);
        Rows r = query_rows(t, sql, values);
        t.commit();
        return r;
    }
    QVariant scalar(const QString& sql, const std::vector<QVariant>& values = {})
    {
        const Rows r = rows(sql, values);
        // Returns the text <no row> instead of a null QVariant when nothing comes back, so a
        // missing row cannot pass for a NULL value in an assertion.
        return r.empty() || r[0].empty() ? QVariant(QStringLiteral("<no row>")) : r[0][0];
    }
};

// One column of every type the data layer reads and writes.
class FbValues : public FbDatabase {
protected:
    void SetUp() override
    {
        FbDatabase::SetUp();
        // A fatal failure in the base SetUp leaves db unset, so the table must not be created.
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("create table vals (id integer not null primary key, vc varchar(40), ch char(10), "
                            "sm smallint, i integer, bi bigint, dbl double precision, fl float, num numeric(15,2), "
                            "dt date, tm time, ts timestamp, memo blob sub_type text, bin blob sub_type binary, "
                            "flag boolean)"));
    }
};

// Builds size bytes where byte i is i*7 mod 256, e.g. 0, 7, 14, 21. Because 7 and 256 share no
// factor, every run of 256 bytes holds each byte value exactly once.
QByteArray all_byte_values(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>(i * 7 % 256);
    return b;
}

// Each case binds a value into one column of a new row and reads it back through the client,
// comparing both the value and the QVariant type. When server_view is set, it also compares the
// server's own rendering, so a value that is altered on the way in and altered back on the way out
// cannot pass.
TEST_F(FbValues, ParametersRoundTripAndTheServerSeesTheSameValue)
{
    // 23 characters repeated 4000 times gives 92000 characters, and this count becomes the
    // expected char_length.
    const QString memo = QStringLiteral("Αγγελική Παπαδοπούλου; ").repeated(4000);  // ~170 KB of UTF-8
    struct Case {
        const char* column;
        QVariant value;
        QVariant expected;           // as read back
        QString server_view;         // the value as the server renders it (cast to text); empty: skip
        QString server_expr = {};    // what to render instead of the cast, e.g. a length
    };
    // The cases show how values convert. Ωμέγα is 5 letters stored in 10 bytes. Άλφα in CHAR(10)
    // has a server length of 10 but reads back without its padding. 4711 bound to text reads back
    // as "4711", and true bound to an integer reads back as 1. The bigint 9007199254740993 is
    // 2^53+1, which a double cannot hold, so it must not pass through floating point. A QDate
    // bound to a timestamp reads back as midnight of that day.
    const Case cases[] = {
        {"vc", QStringLiteral("Καλημέρα, κόσμε"), QStringLiteral("Καλημέρα, κόσμε"), QStringLiteral("15"),
         QStringLiteral("char_length(vc)")},
        {"vc", QStringLiteral("Ωμέγα"), QStringLiteral("Ωμέγα"), QStringLiteral("10"), QStringLiteral("octet_length(vc)")},
        {"ch", QStringLiteral("Άλφα"), QStringLiteral("Άλφα"), QStringLiteral("10"), QStringLiteral("char_length(ch)")},
        {"vc", QStringLiteral("  blanks kept  "), QStringLiteral("  blanks kept  "), {}},
        {"vc", 4711, QStringLiteral("4711"), QStringLiteral("4711")},
        {"sm", -32768, -32768, QStringLiteral("-32768")},
        {"sm", 32767, 32767, QStringLiteral("32767")},
        {"i", 2147483647, 2147483647, QStringLiteral("2147483647")},
        {"i", true, 1, QStringLiteral("1")},
        {"bi", qlonglong(9007199254740993LL), qlonglong(9007199254740993LL), QStringLiteral("9007199254740993")},
        {"bi", qlonglong(-9223372036854775807LL), qlonglong(-9223372036854775807LL),
         QStringLiteral("-9223372036854775807")},
        {"dbl", 1234.5678, 1234.5678, QStringLiteral("1234.567800000000")},
        {"dbl", 1e-300, 1e-300, {}},
        {"dbl", 7, 7.0, {}},
        {"fl", 0.5, 0.5, {}},
        {"num", 19.99, 19.99, QStringLiteral("19.99")},  // 1998.99999... must round, not truncate
        {"num", -0.01, -0.01, QStringLiteral("-0.01")},
        {"num", 12, 12.0, QStringLiteral("12.00")},
        {"dt", QDate(2024, 2, 29), QDate(2024, 2, 29), QStringLiteral("2024-02-29")},
        {"dt", QDate(1, 1, 1), QDate(1, 1, 1), QStringLiteral("0001-01-01")},
        {"tm", QTime(23, 59, 59, 999), QTime(23, 59, 59, 999), QStringLiteral("23:59:59.9990")},
        {"tm", QTime(0, 0, 0, 1), QTime(0, 0, 0, 1), QStringLiteral("00:00:00.0010")},
        {"ts", QDateTime(QDate(2026, 12, 5), QTime(14, 3, 7, 125)), QDateTime(QDate(2026, 12, 5), QTime(14, 3, 7, 125)),
         QStringLiteral("2026-12-05 14:03:07.1250")},
        {"ts", QDate(2026, 12, 5), QDateTime(QDate(2026, 12, 5), QTime(0, 0)), QStringLiteral("2026-12-05 00:00:00.0000")},
        {"memo", memo, memo, QString::number(memo.size()), QStringLiteral("char_length(memo)")},
        {"memo", QStringLiteral(""), QStringLiteral(""), QStringLiteral("0"), QStringLiteral("octet_length(memo)")},
        {"bin", all_byte_values(100000), all_byte_values(100000), QStringLiteral("100000"),
         QStringLiteral("octet_length(bin)")},
        {"flag", true, true, QStringLiteral("TRUE")},
        {"flag", false, false, QStringLiteral("FALSE")},
    };
    // Every case inserts its own row with a new id, so rows from earlier cases stay in the table
    // without getting in the way.
    int id = 0;
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(QStringLiteral("%1 <- %2").arg(column, c.value.toString().left(40)).toStdString());
        ++id;
        exec(QStringLiteral("insert into vals (id, %1) values (?, ?)").arg(column), {id, c.value});

        const QVariant got = scalar(QStringLiteral("select %1 from vals where id = ?").arg(column), {id});
        EXPECT_EQ(got, c.expected);
        // QVariant equality accepts numbers of different types, e.g. an int against a double of
        // the same value; the type name pins the exact type that is read back.
        EXPECT_STREQ(got.typeName(), c.expected.typeName());

        if (!c.server_view.isEmpty()) {
            // Without server_expr the column is cast to varchar(60), which renders times and
            // timestamps with four fractional digits, e.g. 23:59:59.9990.
            const QString expr =
                c.server_expr.isEmpty() ? QStringLiteral("cast(%1 as varchar(60))").arg(column) : c.server_expr;
            EXPECT_EQ(scalar(QStringLiteral("select %1 from vals where id = ?").arg(expr), {id}).toString(),
                      c.server_view);
        }
    }
}

// For each column, a value is bound and then replaced by a null QVariant on the same parameter
// before the update runs. The row must then match IS NULL on the server and read back as a null
// QVariant.
TEST_F(FbValues, NullTravelsBothWaysForEveryType)
{
    struct Case {
        const char* column;
        QVariant some;  // a value bound first: NULL must replace it, not leave it behind
    };
    const Case cases[] = {
        {"vc", QStringLiteral("x")},   {"ch", QStringLiteral("x")}, {"sm", 1},
        {"i", 1},                      {"bi", 1},                   {"dbl", 1.5},
        {"fl", 1.5},                   {"num", 1.5},                {"dt", QDate(2026, 1, 1)},
        {"tm", QTime(1, 0)},           {"ts", QDate(2026, 1, 1)},   {"memo", QStringLiteral("x")},
        {"bin", QByteArray("x")},      {"flag", true},
    };
    // A single row that holds only its id; each case then updates just its own column on that row.
    exec(QStringLiteral("insert into vals (id) values (1)"));
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(c.column);
        {
            Transaction t(*db);
            Statement s(t, QStringLiteral("update vals set %1 = ? where id = 1").arg(column));
            s.bind(0, c.some);
            s.bind(0, QVariant());
            s.execute();
            t.commit();
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from vals where %1 is null").arg(column)), QVariant(1));
        const QVariant got = scalar(QStringLiteral("select %1 from vals").arg(column));
        EXPECT_TRUE(got.isNull()) << got.typeName();
    }
    // A parameter compared with IS NULL is described as a type of its own.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from vals where ? is null"), {QVariant()}), QVariant(1));
    // The same untyped IS NULL parameter also accepts a non-null int, which gives zero rows.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from vals where ? is null"), {5}), QVariant(0));
}

// The bind call itself must throw. Each case has either the wrong kind of value for the column
// (text for a number, date or boolean; a date for an integer; an int for a time), a number outside
// the column's range (40000 for SMALLINT, 2^40 for INTEGER, 1e30 for BIGINT), or an invalid QDate.
TEST_F(FbValues, ValuesThatCannotBecomeTheParameterTypeAreErrors)
{
    struct Case {
        const char* column;
        QVariant value;
    };
    const Case cases[] = {
        {"i", QStringLiteral("12")},       // text is never taken for a number
        {"num", QStringLiteral("1.5")},
        {"sm", 40000},                     // out of range
        {"i", qlonglong(1) << 40},
        {"bi", 1e30},
        {"i", QDate(2026, 1, 1)},
        {"dt", QStringLiteral("2026-01-01")},
        {"dt", QDate()},                   // invalid
        {"tm", 5},
        {"flag", QStringLiteral("true")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- %2 %3").arg(QString::fromLatin1(c.column), QString::fromLatin1(c.value.typeName()),
                                                       c.value.toString()).toStdString());
        Transaction t(*db);
        Statement s(t, QStringLiteral("insert into vals (id, %1) values (1, ?)").arg(QString::fromLatin1(c.column)));
        // The statement is never executed; only the conversion at bind time is under test.
        EXPECT_THROW(s.bind(0, c.value), Error);
    }
}

// Each case inserts text that is too long for its column and expects an Error whose message names
// the overflow. 81 omegas take 162 bytes of UTF-8, and that case is reported by byte count.
TEST_F(FbValues, TextLongerThanItsColumnIsAnErrorAndNothingIsWritten)
{
    struct Case {
        const char* name;
        const char* column;
        QString value;
        const char* message_names;  // how the message tells what overflowed
    };
    const Case cases[] = {
        {"41 letters in VARCHAR(40)", "vc", QString(41, QLatin1Char('x')), "expected length 40, actual 41"},
        {"41 Greek letters in VARCHAR(40)", "vc", QString(41, QChar(0x03A9)), "expected length 40, actual 41"},
        {"more bytes than the column holds", "vc", QString(81, QChar(0x03A9)), "162 bytes"},
        {"11 letters in CHAR(10)", "ch", QStringLiteral("Αλεξάνδρεια"), "expected length 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            exec(QStringLiteral("insert into vals (id, %1) values (1, ?)").arg(QString::fromLatin1(c.column)), {c.value});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message_names))) << e.what();
        }
        // Counting all rows after each case shows that a failed insert leaves no partial row
        // behind.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from vals")), QVariant(0));
    }
    // Blanks past the width are no overflow; they go, and no more of them.
    exec(QStringLiteral("insert into vals (id, vc) values (1, ?)"),
         {QStringLiteral("abc") + QString(300, QLatin1Char(' '))});
    exec(QStringLiteral("insert into vals (id, vc) values (2, ?)"), {QStringLiteral("abc   ")});
    // Row 1, abc followed by 300 blanks, is cut to the 40-character width. Row 2, whose 6
    // characters fit, keeps its 3 trailing blanks.
    EXPECT_EQ(rows(QStringLiteral("select id, char_length(vc) from vals order by id")), (Rows{{1, 40}, {2, 6}}));
}

// Each value is bound as a parameter. It must read back unchanged, the row count must rise by
// exactly one per insert, and searching with it must find only its own row.
TEST_F(FbValues, QuotesAndSqlInValuesStayValues)
{
    const QString values[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("'); drop table vals; --"),
        QStringLiteral("\" or 1=1"),
        QStringLiteral("' or '1'='1"),
        QStringLiteral("x'; delete from vals where '1'='1"),
    };
    int id = 0;
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        ++id;
        exec(QStringLiteral("insert into vals (id, vc) values (?, ?)"), {id, v});
        EXPECT_EQ(scalar(QStringLiteral("select vc from vals where id = ?"), {id}), QVariant(v));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from vals")), QVariant(id));
        // As a search value it matches itself and nothing else.
        EXPECT_EQ(rows(QStringLiteral("select id from vals where vc = ?"), {v}), (Rows{{id}}));
    }
}

// Each new sequence must return successive values, with the second argument as the step: after
// first+2, a step of 10 gives first+12. The names include a plain identifier, a quoted Greek name
// passed bare, and a name passed already quoted with doubled inner quotes.
TEST_F(FbDatabase, SequenceAdvancesByOnePerCall)
{
    struct Case {
        const char* create;
        const char* name;
    };
    const Case cases[] = {
        {"create sequence gen_orders", "gen_orders"},
        {"create sequence \"Gen_Παραστατικά\"", "Gen_Παραστατικά"},
        {"create sequence \"Gen \"\"quoted\"\"\"", "\"Gen \"\"quoted\"\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromUtf8(c.create));
        const QString name = QString::fromUtf8(c.name);
        const qint64 first = db->next_sequence_value(name);
        EXPECT_EQ(db->next_sequence_value(name), first + 1);
        EXPECT_EQ(db->next_sequence_value(name), first + 2);
        EXPECT_EQ(db->next_sequence_value(name, 10), first + 12);
    }
    // Asking for a sequence that does not exist must throw rather than return a value.
    EXPECT_THROW(db->next_sequence_value(QStringLiteral("no_such_sequence")), Error);
}

// Two rows are inserted in one transaction, which then ends by commit, by rollback, by going out
// of scope, or by a failed duplicate-key insert followed by going out of scope. Only the commit
// may leave rows behind.
TEST_F(FbDatabase, UnitOfWorkIsCommittedWholeOrLeavesNothing)
{
    enum class End { commit, rollback, destroy, failed_statement_then_destroy };
    struct Case {
        const char* name;
        End end;
        int rows_after;
    };
    const Case cases[] = {
        {"committed", End::commit, 2},
        {"rolled back", End::rollback, 0},
        {"dropped without commit", End::destroy, 0},
        {"a failed statement, then dropped", End::failed_statement_then_destroy, 0},
    };
    exec(QStringLiteral("create table work (id integer not null primary key, note varchar(20))"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rows left by the previous case, so rows_after counts only this case's work.
        exec(QStringLiteral("delete from work"));
        {
            Transaction t(*db);
            Statement insert(t, QStringLiteral("insert into work (id, note) values (?, ?)"));
            insert.bind_all({1, QStringLiteral("first")});
            insert.execute();
            insert.bind_all({2, QStringLiteral("second")});
            insert.execute();
            switch (c.end) {
            case End::commit:
                t.commit();
                EXPECT_FALSE(t.active());
                break;
            case End::rollback:
                t.rollback();
                EXPECT_FALSE(t.active());
                break;
            case End::destroy:
                break;
            case End::failed_statement_then_destroy:
                EXPECT_THROW(insert.execute(), Error);  // the same key again
                // A failed statement leaves the transaction active; the two rows inserted before
                // it go only when t is destroyed.
                EXPECT_TRUE(t.active());
                break;
            }
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from work")), QVariant(c.rows_after));
    }
}

// After commit ends the transaction, open, execute and a second commit must all throw instead of
// acting on the ended handle.
TEST_F(FbDatabase, StatementRefusesToRunOnceItsTransactionEnded)
{
    Transaction t(*db);
    Statement s(t, QStringLiteral("select 1 from rdb$database"));
    t.commit();
    EXPECT_THROW(s.open(), Error);
    EXPECT_THROW(s.execute(), Error);
    EXPECT_THROW(t.commit(), Error);
}

// Procedures, RETURNING clauses and execute blocks give at most one row directly from execute,
// read by column name with value(). Unquoted output names come back in upper case. When a
// statement yields no row, the value is expected to be a null QVariant.
TEST_F(FbDatabase, StatementsThatReturnOneRowWithoutACursor)
{
    exec(QStringLiteral("create table t (id integer not null primary key, name varchar(40))"));
    exec(QStringLiteral("create procedure twice (n integer) returns (r integer, label varchar(10)) as "
                        "begin r = n * 2; label = 'διπλό'; end"));
    struct Case {
        const char* sql;
        std::vector<QVariant> values;
        const char* column;
        QVariant expected;
    };
    // The cases run in order on one table. The insert commits id 7 with Ζωή, so the update
    // returning old.name sees that name, and the update of id 999 matches no row.
    const Case cases[] = {
        {"execute procedure twice(?)", {21}, "R", 42},
        {"execute procedure twice(?)", {21}, "LABEL", QStringLiteral("διπλό")},
        {"insert into t (id, name) values (?, ?) returning id, name", {7, QStringLiteral("Ζωή")}, "NAME",
         QStringLiteral("Ζωή")},
        {"update t set name = ? where id = ? returning old.name", {QStringLiteral("Ηλίας"), 7}, "NAME",
         QStringLiteral("Ζωή")},
        {"update t set name = 'x' where id = ? returning name", {999}, "NAME", QVariant()},
        {"execute block returns (x integer, s varchar(10)) as begin x = 42; s = 'αβγ'; suspend; end", {}, "S",
         QStringLiteral("αβγ")},
        {"execute block (a integer = ?) returns (b bigint) as begin b = a * 3; suspend; end", {14}, "B",
         qlonglong(42)},
        {"execute block returns (x integer) as begin x = 1; end", {}, "X", QVariant()},  // no SUSPEND: no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Transaction t(*db);
        Statement s(t, QString::fromUtf8(c.sql));
        s.bind_all(c.values);
        s.execute();
        EXPECT_EQ(s.value(QString::fromLatin1(c.column)), c.expected);
        t.commit();
    }
}

// A block with no parameters and no outputs, whose :i is a local variable, must run through
// execute_immediate and insert three rows.
TEST_F(FbDatabase, ExecuteBlockWithoutParametersRuns)
{
    exec(QStringLiteral("create table t (id integer not null primary key)"));
    exec(QStringLiteral("execute block as declare i integer = 0; begin "
                        "while (i < 3) do begin i = i + 1; insert into t (id) values (:i); end end"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")), QVariant(3));
}

// A block that SUSPENDs in a loop has a cursor. After the three rows, fetch keeps returning false,
// and value throws because there is no current row.
TEST_F(FbDatabase, SelectableBlockFetchesEveryRow)
{
    Transaction t(*db);
    Statement s(t, QStringLiteral("execute block returns (n integer) as begin n = 1; while (n <= 3) do begin "
                                  "suspend; n = n + 1; end end"));
    ASSERT_TRUE(s.has_cursor());
    s.open();
    std::vector<int> got;
    while (s.fetch())
        got.push_back(s.value(0).toInt());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(s.fetch());
    EXPECT_THROW(s.value(0), Error);
}

// Quoted identifiers keep their case and unquoted ones come back in upper case. An alias changes
// the name but keeps the source field and relation, and an expression has neither. char_length
// counts characters, so VARCHAR(40) joined with 'x' gives 41. RDB$DB_KEY is Other with width 8.
// Lookup by name is expected to ignore case and to return -1 for an unknown name.
TEST_F(FbDatabase, ColumnsDescribeNameSourceTypeAndWidth)
{
    exec(QStringLiteral("create table \"pelates\" (\"Aa\" integer not null primary key, \"Eponymia\" varchar(40), "
                        "code char(6) not null, created timestamp, notes blob sub_type text)"));
    Transaction t(*db);
    Statement s(t, QStringLiteral("select p.\"Aa\", p.\"Eponymia\" as \"Name\", p.code, p.created, p.notes, "
                                  "p.\"Eponymia\" || 'x' as joined, p.rdb$db_key from \"pelates\" p"));
    struct Expected {
        const char* name;
        const char* field;
        const char* relation;
        ColumnType type;
        int char_length;
        bool nullable;
    };
    const Expected expected[] = {
        {"Aa", "Aa", "pelates", ColumnType::Integer, 0, false},
        {"Name", "Eponymia", "pelates", ColumnType::Text, 40, true},
        {"CODE", "CODE", "pelates", ColumnType::Text, 6, false},
        {"CREATED", "CREATED", "pelates", ColumnType::Timestamp, 0, true},
        {"NOTES", "NOTES", "pelates", ColumnType::Memo, 0, true},
        {"JOINED", "", "", ColumnType::Text, 41, true},
        {"DB_KEY", "DB_KEY", "pelates", ColumnType::Other, 8, true},
    };
    ASSERT_EQ(s.columns().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const Column& c = s.columns()[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.name, QString::fromUtf8(e.name));
        EXPECT_EQ(c.field, QString::fromUtf8(e.field));
        EXPECT_EQ(c.relation, QString::fromUtf8(e.relation));
        EXPECT_EQ(c.type, e.type);
        EXPECT_EQ(c.char_length, e.char_length);
        EXPECT_EQ(c.nullable, e.nullable);
    }
    EXPECT_EQ(s.column_index(QStringLiteral("Name")), 1);
    EXPECT_EQ(s.column_index(QStringLiteral("code")), 2);
    EXPECT_EQ(s.column_index(QStringLiteral("missing")), -1);
}

// Sorting by name puts three at index 1. Its 8-byte key, read as a QByteArray, is then bound as a
// parameter to update and select that same row.
TEST_F(FbDatabase, DbKeyReadsAsBytesAndFindsItsRowAgain)
{
    // A table without a key: its rows can only be told apart by RDB$DB_KEY.
    exec(QStringLiteral("create table nokey (name varchar(20))"));
    for (const char* name : {"one", "two", "three"})
        exec(QStringLiteral("insert into nokey (name) values (?)"), {QString::fromLatin1(name)});

    const Rows keys = rows(QStringLiteral("select rdb$db_key, name from nokey order by name"));
    ASSERT_EQ(keys.size(), 3u);
    const QVariant key_of_three = keys[1][0];  // "one", "three", "two"
    ASSERT_EQ(keys[1][1], QVariant(QStringLiteral("three")));
    EXPECT_EQ(key_of_three.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(key_of_three.toByteArray().size(), 8);

    exec(QStringLiteral("update nokey set name = ? where rdb$db_key = ?"), {QStringLiteral("τρία"), key_of_three});
    EXPECT_EQ(rows(QStringLiteral("select name from nokey order by name")),
              (Rows{{QStringLiteral("one")}, {QStringLiteral("two")}, {QStringLiteral("τρία")}}));
    EXPECT_EQ(scalar(QStringLiteral("select name from nokey where rdb$db_key = ?"), {key_of_three}),
              QVariant(QStringLiteral("τρία")));
}

// Each failing statement must raise an Error with a non-zero code, the expected SQLSTATE and a
// message. connection_lost must be false, which keeps server-side errors apart from the
// lost-connection case tested earlier.
TEST_F(FbDatabase, ServerErrorsCarryCodeAndSqlState)
{
    exec(QStringLiteral("create table t (id integer not null primary key)"));
    exec(QStringLiteral("insert into t (id) values (1)"));
    struct Case {
        const char* name;
        const char* sql;
        const char* sqlstate;
    };
    const Case cases[] = {
        {"unique violation", "insert into t (id) values (1)", "23000"},
        {"missing table", "select * from no_such_table", "42S02"},
        {"syntax", "selec 1 from rdb$database", "42000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(e.code(), 0);
            EXPECT_EQ(e.sqlstate(), QString::fromLatin1(c.sqlstate)) << e.what();
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_FALSE(e.connection_lost());
        }
    }
}

// After each move the source is empty and the target works. The old attachment reports detached
// and refuses a new transaction, the old transaction is inactive, and the old statement throws on
// execute.
TEST_F(FbDatabase, MovedObjectsHandOverTheirHandles)
{
    exec(QStringLiteral("create table t (id integer not null primary key)"));

    Attachment moved(std::move(*db));
    EXPECT_FALSE(db->attached());
    ASSERT_TRUE(moved.attached());
    EXPECT_THROW(Transaction{*db}, Error);

    Transaction first(moved);
    Transaction second(std::move(first));
    EXPECT_FALSE(first.active());
    EXPECT_TRUE(second.active());

    Statement insert(second, QStringLiteral("insert into t (id) values (?)"));
    Statement insert2(std::move(insert));
    EXPECT_THROW(insert.execute(), Error);
    insert2.bind(0, 1);
    insert2.execute();

    // Assigning over an active transaction ends it the way destruction would.
    Transaction other(moved);
    Statement(other, QStringLiteral("insert into t (id) values (2)")).execute();
    // Here other's uncommitted insert of id 2 is discarded, and other takes over second's insert
    // of id 1, which the commit keeps.
    other = std::move(second);
    EXPECT_FALSE(second.active());
    other.commit();
    {
        Transaction check(moved);
        EXPECT_EQ(query_rows(check, QStringLiteral("select id from t")), (Rows{{1}}));
    }
    *db = std::move(moved);  // back where TearDown drops it
    EXPECT_TRUE(db->attached());
}

}  // namespace
}  // namespace qb::fb
