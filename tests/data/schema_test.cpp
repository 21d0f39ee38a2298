/*
 * Tests the schema and demo data the ERP layer creates in an embedded Firebird test database, and
 * the external initdb tool. ErpSchema and DemoData each build one TestDatabase per suite and share
 * it through a static pointer. Each test's SetUp skips when the engine is unavailable, so tests
 * reach db_ only when it could be built. Schema tests compare system-table rows (relation fields,
 * field types, constraints, indices) with the dataset declarations and erp_tables(). Demo-data
 * tests run counting queries through scalar(), and the initdb tests run the tool as a child
 * process through initdb() and inspect its exit code, output and the files it leaves.
 */
#include "data/schema.h"

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/servers.h"

#include <unistd.h>

#include "data/dataset_decl.h"
#include "data/fb/fb.h"
#include "data/sql_text.h"
#include "support/test_database.h"

namespace qb {
namespace {

using test::TestDatabase;

// Skips the current test with the reason TestDatabase::available reports. The do/while(false)
// wrapper makes the macro one statement, so it is also correct after an unbraced if. GTEST_SKIP
// returns from the enclosing function, so the macro belongs only in void functions such as SetUp
// or a test body.
#define REQUIRE_EMBEDDED()                                   \
    do {                                                     \
        QString why;                                         \
        if (!TestDatabase::available(&why))                  \
            GTEST_SKIP() << why.toStdString();               \
    } while (false)

// Keeps only declarations with both a backing table and SQL text, because the query test below
// needs both; declarations missing either are silently left out.
std::vector<const DatasetDecl*> datasets_with_tables()
{
    std::vector<const DatasetDecl*> out;
    for (const DatasetDecl& d : dataset_declarations()) {
        if (!d.table.isEmpty() && !d.sql.isEmpty())
            out.push_back(&d);
    }
    return out;
}

// Builds the double-quoted generator name for a dataset, e.g. a dataset named omades gives
// "gen_omades_id"; the quotes keep the name's case in Firebird.
QString sequence_of(const DatasetDecl& d)
{
    return QStringLiteral("\"gen_%1_id\"").arg(d.name);
}

// Runs sql in its own read-only transaction and returns the first column of the first row. It
// returns a null QVariant when there is no row or the row is empty; callers' toInt() on that null
// reads as 0.
QVariant scalar(fb::Attachment& a, const QString& sql, const std::vector<QVariant>& params = {})
{
    fb::Transaction t(a, fb::Transaction::Mode::ReadOnly);
    const auto rows = fb::query_rows(t, sql, params);
    t.commit();
    return rows.empty() || rows[0].empty() ? QVariant() : rows[0][0];
}

// Maps a declared field type to the column type the statement metadata reports. Float maps to
// Double, so a single-precision column fails the comparison. The final return covers values
// outside the enum.
fb::ColumnType column_type_for(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return fb::ColumnType::Integer;
    case FieldType::SmallInt: return fb::ColumnType::SmallInt;
    case FieldType::Float: return fb::ColumnType::Double;
    case FieldType::Date: return fb::ColumnType::Date;
    case FieldType::Time: return fb::ColumnType::Time;
    case FieldType::DateTime: return fb::ColumnType::Timestamp;
    case FieldType::Memo: return fb::ColumnType::Memo;
    case FieldType::Text: return fb::ColumnType::Text;
    }
    return fb::ColumnType::Other;
}

// One empty database for the tests that only read the schema.
class ErpSchema : public ::testing::Test {
protected:
    // Builds the database once for the whole suite; when the engine is missing, db_ stays null and
    // SetUp skips every test before it is used.
    static void SetUpTestSuite()
    {
        if (TestDatabase::available())
            db_ = std::make_unique<TestDatabase>();
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override { REQUIRE_EMBEDDED(); }

    static std::unique_ptr<TestDatabase> db_;
};

std::unique_ptr<TestDatabase> ErpSchema::db_;

// The dataset layer binds ":name" parameters as "?"; left unbound they are NULL.
TEST_F(ErpSchema, EveryDatasetSqlRunsAndCarriesItsStoredFieldsWithTheirTypes)
{
    // Each dataset's text has its named parameters turned into markers and is run to the end, then
    // its Data fields are looked up among the result columns by name. Text widths are compared
    // only when the column comes from the dataset's own table, since joined or computed columns
    // report another relation.
    for (const DatasetDecl* d : datasets_with_tables()) {
        SCOPED_TRACE(d->name.toStdString());
        fb::Transaction t(db_->attachment(), fb::Transaction::Mode::ReadOnly);
        try {
            fb::Statement s(t, bind_named_params(d->sql.join(QLatin1Char('\n'))).text);
            s.open();
            // Fetching every row makes runtime errors surface inside the try, not only prepare
            // errors.
            while (s.fetch()) {
            }
            s.close_cursor();
            for (const FieldDecl& f : d->fields) {
                if (f.kind != FieldKind::Data)
                    continue;
                SCOPED_TRACE(f.name.toStdString());
                const int i = s.column_index(f.name);
                // ASSERT ends the whole test, not just this dataset, so an unmatched field stops
                // the checks of the remaining datasets.
                ASSERT_GE(i, 0) << "the dataset's text gives no column for this field";
                const fb::Column& c = s.columns()[static_cast<size_t>(i)];
                EXPECT_EQ(static_cast<int>(c.type), static_cast<int>(column_type_for(f.type)));
                if (f.type == FieldType::Text && f.size > 0 && c.relation == d->table) {
                    EXPECT_EQ(c.char_length, f.size);
                }
            }
        } catch (const fb::Error& e) {
            // An fb::Error is recorded as a failure and the loop moves on to the next dataset
            // rather than aborting the test.
            ADD_FAILURE() << e.what();
        }
    }
}

// The stored field a dataset of `table` declares for `column`; nullptr when none does.
const FieldDecl* declared_field(const QString& table, const QString& column)
{
    // Scans every dataset that uses the table, so a column declared by any of them counts. The
    // first match wins; column names compare case-insensitively, table names exactly.
    for (const DatasetDecl& d : dataset_declarations()) {
        if (d.table != table)
            continue;
        for (const FieldDecl& f : d.fields) {
            if (f.kind == FieldKind::Data && f.name.compare(column, Qt::CaseInsensitive) == 0)
                return &f;
        }
    }
    return nullptr;
}

// RDB$FIELDS type codes (a text blob is 261 with sub-type 1).
int rdb_type_of(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return 8;
    case FieldType::SmallInt: return 7;
    case FieldType::Float: return 27;
    case FieldType::Date: return 12;
    case FieldType::Time: return 13;
    case FieldType::DateTime: return 35;
    case FieldType::Memo: return 261;
    case FieldType::Text: return 37;
    }
    return 0;
}

// Storage as declared: exact types (a single-precision float would lose cents),
// NOT NULL where a field is required or is the key, and texts of their declared
// width or 1000 characters. Customers and items carry too many texts for 1000
// each within Firebird's record limit; their default-width texts are narrower
// but still roomy.
TEST_F(ErpSchema, ColumnsAreStoredAsDeclared)
{
    fb::Transaction t(db_->attachment(), fb::Transaction::Mode::ReadOnly);
    // Reads every column of every non-system table with type, sub-type, character length and null
    // flag, coalescing nulls to 0 so the toInt checks below need no null handling.
    const auto rows = fb::query_rows(t, QStringLiteral(
        "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
        "coalesce(f.rdb$field_sub_type, 0), coalesce(f.rdb$character_length, 0), "
        "coalesce(rf.rdb$null_flag, 0) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        "where coalesce(r.rdb$system_flag, 0) = 0"));
    // An empty result would let every check below pass without testing anything.
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        const QString table = row[0].toString();
        const QString column = row[1].toString();
        SCOPED_TRACE((table + QLatin1Char('.') + column).toStdString());
        const FieldDecl* f = declared_field(table, column);
        // Only "modified" may be selected without a declaration (relatedproducts).
        const FieldType type = f != nullptr ? f->type : FieldType::DateTime;
        if (f == nullptr) {
            EXPECT_EQ(column, QStringLiteral("modified"));
        }
        // An undeclared column is checked as DateTime, the type expected of modified.
        EXPECT_EQ(row[2].toInt(), rdb_type_of(type));
        if (type == FieldType::Memo) {
            EXPECT_EQ(row[3].toInt(), 1);
        }
        // A null flag of 1 means NOT NULL. It is expected for required fields and for any column
        // named Aa, even an undeclared one.
        EXPECT_EQ(row[5].toInt() == 1, (f != nullptr && f->required) || column == QLatin1String("Aa"));
        // Only Text columns reach the width check, so f is non-null below: an undeclared column
        // was typed DateTime and already skipped.
        if (type != FieldType::Text)
            continue;
        const int length = row[4].toInt();
        // E.g. a default-width text in pelates must be stored with a width from 400 up to 999;
        // elsewhere size 0 means exactly 1000, and a declared size of 40 must be stored as 40.
        if (f->size == 0 && (table == QLatin1String("pelates") || table == QLatin1String("apouhkh"))) {
            EXPECT_GE(length, 400);
            EXPECT_LT(length, 1000);
        } else {
            EXPECT_EQ(length, f->size > 0 ? f->size : 1000);
        }
    }
}

// Datasets that name their columns, or join, give their table only the columns
// the text names for it: no aliases, expressions or columns of the joined table.
TEST_F(ErpSchema, TablesBehindColumnListsHoldOnlyTheColumnsNamedForThem)
{
    struct Case {
        const char* table;
        QStringList columns;
    };
    // Columns are listed in stored order; the query sorts by field position, so order is checked
    // as well as membership.
    const Case cases[] = {
        {"xrhstes", {"Aa", "Onoma", "Kvdikos", "Dikaivmata", "Pelaths", "Email", "pososto", "Ekptvseis"}},
        {"omades", {"Aa", "Kathgoria", "Omada", "color", "per_item", "modified", "accountingnumber",
                    "accountingcode", "order", "scalecat", "buttonwidth"}},
        {"relatedproducts", {"BaseAa", "RelatedAa", "Quantity", "show", "modified", "totalsaleprice",
                             "totalpurchaseprice"}},
    };
    fb::Transaction t(db_->attachment(), fb::Transaction::Mode::ReadOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        QStringList have;
        // Names are trimmed on both sides because the system tables pad them with spaces.
        for (const auto& row : fb::query_rows(t, QStringLiteral(
                 "select trim(rdb$field_name) from rdb$relation_fields where trim(rdb$relation_name) = ? "
                 "order by rdb$field_position"), {QString::fromUtf8(c.table)}))
            have << row[0].toString();
        EXPECT_EQ(have, c.columns);
    }
}

// A table whose declared columns include Aa must have a primary key of exactly one segment, Aa;
// any other table must have none. The second loop also requires four named tables to exist in
// erp_tables() and be flagged unkeyed.
TEST_F(ErpSchema, TablesWithAaAreKeyedOnItAndOthersHaveNoKey)
{
    fb::Transaction t(db_->attachment(), fb::Transaction::Mode::ReadOnly);
    for (const ErpTable& table : erp_tables()) {
        SCOPED_TRACE(table.name.toStdString());
        const auto keys = fb::query_rows(t, QStringLiteral(
            "select trim(s.rdb$field_name) from rdb$relation_constraints c "
            "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
            "where c.rdb$constraint_type = 'PRIMARY KEY' and trim(c.rdb$relation_name) = ?"), {table.name});
        if (table.column(QStringLiteral("Aa")) != nullptr) {
            // keys holds one row per index segment, so a size of 1 rules out a compound key.
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0][0].toString(), QStringLiteral("Aa"));
        } else {
            EXPECT_EQ(keys.size(), 0u);
        }
    }
    for (const char* unkeyed : {"settings", "barcodes", "relatedproducts", "kinhseis"}) {
        const ErpTable* found = nullptr;
        for (const ErpTable& table : erp_tables()) {
            // No break, so if a name appeared twice the last match would be checked.
            if (table.name == QLatin1String(unkeyed))
                found = &table;
        }
        ASSERT_NE(found, nullptr) << unkeyed;
        EXPECT_FALSE(found->keyed) << unkeyed;
    }
}

// Each db_inc dataset must have its own generator, and two draws in a row must differ by one, e.g.
// 5 then 6. A missing generator raises fb::Error, recorded per dataset.
TEST_F(ErpSchema, EveryNumberedDatasetDrawsFromItsOwnSequence)
{
    for (const DatasetDecl& d : dataset_declarations()) {
        if (d.on_new_record != QLatin1String("db_inc"))
            continue;
        SCOPED_TRACE(d.name.toStdString());
        try {
            const qint64 first = db_->attachment().next_sequence_value(sequence_of(d));
            EXPECT_EQ(db_->attachment().next_sequence_value(sequence_of(d)), first + 1);
        } catch (const fb::Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Each pair must be the leading column (position 0) of exactly one index; none, or a second index
// starting with the same column, fails. Indices of any kind count, including those behind
// constraints.
TEST_F(ErpSchema, CodesAndLinksAreIndexed)
{
    const char* const expected[][2] = {
        {"pelates", "Kvdikos"},   {"apouhkh", "Kvdikos"},        {"apouhkh", "Kvdikos_s"},
        {"barcodes", "barcode"},  {"grammes", "Aapar"},          {"grammes", "Eidos"},
        {"kinhseis", "Grammh"},   {"pvlhseis", "Sxetika"},       {"pvlhseis", "Parastatiko"},
        {"pvlhseis", "Kvdikospelath"}, {"history", "id"},
    };
    fb::Transaction t(db_->attachment(), fb::Transaction::Mode::ReadOnly);
    for (const auto& [table, column] : expected) {
        SCOPED_TRACE(std::string(table) + "." + column);
        const auto rows = fb::query_rows(t, QStringLiteral(
            "select count(*) from rdb$indices i join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
            "where trim(i.rdb$relation_name) = ? and trim(s.rdb$field_name) = ? and s.rdb$field_position = 0"),
            {QString::fromUtf8(table), QString::fromUtf8(column)});
        // count(*) always yields one row, so indexing rows[0] is sound.
        EXPECT_EQ(rows[0][0].toInt(), 1);
    }
}

// The connector never numbers history rows; the database does.
TEST(ErpHistory, RowsAreNumberedByTheDatabase)
{
    // The test builds and commits into its own database, so neither shared suite database gains
    // rows.
    REQUIRE_EMBEDDED();
    TestDatabase db;
    fb::Transaction t(db.attachment());
    // Aa is not among the bound columns; the statement returns the Aa the database assigned.
    fb::Statement insert(t, QStringLiteral(
        "insert into \"history\" (\"id\", \"type\", \"text\", \"user\") values (?, ?, ?, ?) returning \"Aa\""));
    insert.bind_all({7, 1, QStringLiteral(":1:C0007\r"), -1});
    insert.execute();
    const QVariant first = insert.value(0);
    // Executing again with the same bound values inserts a second row, whose key must be the first
    // plus one.
    insert.execute();
    const QVariant second = insert.value(0);
    t.commit();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(second.toLongLong(), first.toLongLong() + 1);
}

// Same shared-database pattern as ErpSchema, but built with TestDatabase::Demo so the tests see
// the demo rows.
class DemoData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (TestDatabase::available())
            db_ = std::make_unique<TestDatabase>(TestDatabase::Demo);
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override { REQUIRE_EMBEDDED(); }

    static std::unique_ptr<TestDatabase> db_;
};

std::unique_ptr<TestDatabase> DemoData::db_;

// Each query counts rows whose reference has no target row; every count must be 0. Where a
// reference may be unset, those rows are filtered first, e.g. the reduced rate is only checked
// when Meivmeno >= 0 and the tax office when Doy is not null.
TEST_F(DemoData, RowsReferToRowsThatExist)
{
    struct Case {
        const char* what;
        const char* dangling;  // counts the rows whose reference is missing
    };
    const Case cases[] = {
        {"item unit", R"(select count(*) from "apouhkh" a where not exists (select 1 from "monades" m where m."Aa" = a."Monada"))"},
        {"item group", R"(select count(*) from "apouhkh" a where not exists (select 1 from "omades" o where o."Aa" = a."Omada"))"},
        {"item VAT rate", R"(select count(*) from "apouhkh" a where not exists (select 1 from "fpa" f where f."Fpa" = a."fpaT"))"},
        {"group category", R"(select count(*) from "omades" o where not exists (select 1 from "kathgories" k where k."Aa" = o."Kathgoria"))"},
        {"reduced VAT rate", R"(select count(*) from "fpa" f where f."Meivmeno" >= 0 and not exists (select 1 from "fpa" m where m."Aa" = f."Meivmeno"))"},
        {"customer tax office", R"(select count(*) from "pelates" p where p."Doy" is not null and not exists (select 1 from "doy" d where d."Aa" = p."Doy"))"},
        {"customer city", R"(select count(*) from "pelates" p where not exists (select 1 from "poleis" c where c."Aa" = p."Polh"))"},
        {"customer profession", R"(select count(*) from "pelates" p where not exists (select 1 from "epaggelmata" e where e."Aa" = p."Epaggelma"))"},
        {"customer relation", R"(select count(*) from "pelates" p where not exists (select 1 from "sxeseis" s where s."Aa" = p."Eidosp"))"},
        {"document type desk", R"(select count(*) from "eidhpar" e where not exists (select 1 from "tameia" t where t."Aa" = e."Tameio"))"},
        {"document type payment", R"(select count(*) from "eidhpar" e where e."troposplhrvmhs" is not null and not exists (select 1 from "diakanonismos" d where d."Aa" = e."troposplhrvmhs"))"},
        {"parent desk", R"(select count(*) from "tameia" t where t."sxetiko" is not null and not exists (select 1 from "tameia" p where p."Aa" = t."sxetiko"))"},
        {"barcode item", R"(select count(*) from "barcodes" b where not exists (select 1 from "apouhkh" a where a."Aa" = b."product_id"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scalar(db_->attachment(), QString::fromUtf8(c.dangling)).toInt(), 0);
    }
}

// erp_first_charge_unit splits the units: the three charge items must sit on a unit at or above
// it, and the default unit name must be on one below it.
TEST_F(DemoData, HoldsWhatOrderImportsLookFor)
{
    fb::Attachment& a = db_->attachment();
    struct Case {
        const char* what;
        const char* count;
        std::vector<QVariant> params;
        int expected;
    };
    const Case cases[] = {
        {"charge items on a charge unit",
         R"(select count(*) from "apouhkh" a join "monades" m on m."Aa" = a."Monada" where a."Perigrafh" in (?, ?, ?) and m."Aa" >= ?)",
         {QStringLiteral("ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ"), QStringLiteral("ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ"), QStringLiteral("ΕΚΠΤΩΣΗ"),
          erp_first_charge_unit},
         3},
        {"the default unit name", R"(select count(*) from "monades" where "Monades" = ? and "Aa" < ?)",
         {QStringLiteral("ΤΕΜΑΧΙΑ"), erp_first_charge_unit}, 1},
        {"priced sales documents", R"(select count(*) from "eidhpar" where "Xrevstiko" = 1 and "Emf_timvn" = 1 and "Ariumos" >= 1 and "Seira" is not null)",
         {}, 2},
        {"a credit document", R"(select count(*) from "eidhpar" where "Emf_timvn" = 2)", {}, 1},
        {"VAT rates with a reduced rate", R"(select count(*) from "fpa" where "Fpa" in (0, 6, 13, 24) and "Meivmeno" >= 0)", {}, 4},
        {"exempt rate reduces to itself", R"(select count(*) from "fpa" where "Fpa" = 0 and "Meivmeno" = "Aa")", {}, 1},
        {"shown item groups", R"(select count(*) from "omades" o where (select k."Kathgoria" from "kathgories" k where k."Aa" = o."Kathgoria") <> '')", {}, 4},
        {"customers", R"(select count(*) from "pelates" where "Kvdikos" is not null)", {}, 4},
        {"no users, so no login", R"(select count(*) from "xrhstes")", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scalar(a, QString::fromUtf8(c.count), c.params).toInt(), c.expected);
    }
}

// For each db_inc dataset with a table, the next generator value must not already be an Aa in that
// table, so a new row cannot collide with a demo row. Each draw advances the generator of the
// shared demo database.
TEST_F(DemoData, NewRowsAreNumberedPastTheDemoRows)
{
    fb::Attachment& a = db_->attachment();
    for (const DatasetDecl& d : dataset_declarations()) {
        if (d.on_new_record != QLatin1String("db_inc") || d.table.isEmpty())
            continue;
        SCOPED_TRACE(d.name.toStdString());
        const qint64 next = a.next_sequence_value(sequence_of(d));
        EXPECT_EQ(scalar(a, QStringLiteral("select count(*) from \"%1\" where \"Aa\" = ?").arg(d.table), {next}).toInt(), 0);
        if (d.table == QLatin1String("monades")) {
            EXPECT_LT(next, erp_first_charge_unit) << "a new unit would count as a charge";
        }
    }
}

// ---- quillbay-initdb

struct ToolRun {
    // Stays -1 when the tool did not finish or did not exit normally.
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs the tool at QB_INITDB_PATH and collects its exit code and both output streams. It waits up
// to 120000 ms; on timeout the process is killed and reaped and only err is set. A crash reports
// exit_code -1 rather than exitCode().
ToolRun initdb(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QB_INITDB_PATH), args);
    ToolRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The first run with --demo must succeed, print the path and leave 5 rows in eidhpar; a second run
// on the same path must exit 1 with "already exists". The braces detach the first attachment
// before the second run.
TEST(InitDb, CreatesADemoDatabaseAndRefusesToOverwriteIt)
{
    REQUIRE_EMBEDDED();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shop.fdb"));

    const ToolRun first = initdb({path, QStringLiteral("--demo")});
    ASSERT_EQ(first.exit_code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(path)) << first.out.toStdString();
    {
        fb::ConnectParams p;
        p.path = path;
        fb::Attachment a(p);
        EXPECT_EQ(scalar(a, QStringLiteral("select count(*) from \"eidhpar\"")).toInt(), 5);
    }
    // Compared after the refused run, so any rewrite of the file would show as a size change.
    const qint64 size = QFileInfo(path).size();

    const ToolRun second = initdb({path});
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("already exists"))) << second.err.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), size);
    fb::ConnectParams p;
    p.path = path;
    fb::Attachment a(p);
    EXPECT_EQ(scalar(a, QStringLiteral("select count(*) from \"eidhpar\"")).toInt(), 5);
}

// No engine check: each argument list must be refused with exit code 1 and a message, while the
// temporary directory stays empty.
TEST(InitDb, RejectsBadArgumentsWithoutCreatingAnything)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.fdb"));
    const QStringList cases[] = {
        {},
        {path, QStringLiteral("--color")},
        {path, QStringLiteral("--user")},
        {path, dir.filePath(QStringLiteral("y.fdb"))},
        {QStringLiteral("erp.local/99999:/data/x.fdb")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = initdb(args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

// The port comes from test::unused_port, so the server connection fails. The error must name the
// host, and neither output stream may contain the password.
TEST(InitDb, ServerLocationsGoToTheServerAndThePasswordIsNeverShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = QStringLiteral("n0t-f0r-the-log");
    const QString location = QStringLiteral("127.0.0.1/%1:%2").arg(test::unused_port()).arg(dir.filePath(QStringLiteral("x.fdb")));
    const ToolRun r = initdb({location, QStringLiteral("--user"), QStringLiteral("SYSDBA"), QStringLiteral("--password"), secret});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("127.0.0.1"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(secret)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(secret)) << r.out.toStdString();
    // Nothing was created locally, neither at the path nor under the location's name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // The whole location string is also checked as a local path, which would exist if the tool had
    // treated it as a file name.
    EXPECT_FALSE(QFileInfo::exists(location));
}

}  // namespace
}  // namespace qb
