/*
 * Tests Dataset in two settings: an in-memory table of order lines with no database, and tables in
 * a Firebird database created fresh in a temporary directory for each test. The memory fixture
 * fills four rows through the append, set_value, post cycle, with a calculated-field callback that
 * recomputes total. Those tests then check navigation, filters, sorting, bookmarks, edit and
 * cancel, error cases and observer notifications. The database fixture builds tables and a
 * sequence, and gives datasets a DatasetDirectory so look-up fields can find their target dataset
 * by name. Its tests cover parameterised writes, cached updates on a table without a key, free
 * queries, retrying a failed post, and reconnecting after a dropped connection.
 */
#include "data/dataset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/database.h"

namespace qb {
namespace {

// Builds a bare FieldDecl; members other than name, type and kind keep their defaults, and kind
// defaults to a plain data field.
FieldDecl field(const char* name, FieldType type, FieldKind kind = FieldKind::Data)
{
    FieldDecl f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.kind = kind;
    return f;
}

// A Text look-up field: as the database test shows, "unit_" built from ("Unit", "units", "Aa",
// "Name") shows the units Name on the row whose Aa equals this row's Unit.
FieldDecl lookup(const char* name, const char* key, const char* dataset, const char* dataset_key, const char* shown)
{
    FieldDecl f = field(name, FieldType::Text, FieldKind::Lookup);
    f.key_field = QString::fromUtf8(key);
    f.lookup_dataset = QString::fromUtf8(dataset);
    f.lookup_key = QString::fromUtf8(dataset_key);
    f.result_field = QString::fromUtf8(shown);
    return f;
}

// An in-memory table of order lines, like the bridge's.
DatasetDecl lines_decl()
{
    DatasetDecl d;
    d.name = QStringLiteral("lines");
    d.in_memory = true;
    d.fields = {field("orderid", FieldType::Integer), field("code", FieldType::Text), field("qty", FieldType::Float),
                field("price", FieldType::Float), field("total", FieldType::Float, FieldKind::Calculated)};
    return d;
}

// Logs every observer callback as text, in call order, so a test can compare the whole sequence at
// once.
class Recorder : public DatasetObserver {
public:
    QStringList events;
    void rows_reset() override { events << "reset"; }
    void row_changed(int row) override { events << QStringLiteral("changed %1").arg(row); }
    void row_inserted(int row) override { events << QStringLiteral("inserted %1").arg(row); }
    void row_removed(int row) override { events << QStringLiteral("removed %1").arg(row); }
};

class MemoryDataset : public ::testing::Test {
protected:
    // A null database, so the rows live only in memory and nothing is written anywhere.
    Dataset lines{lines_decl(), nullptr};

    void SetUp() override
    {
        // Assigned before open so every posted row gets its total; it runs on each assignment
        // while editing, as the first test shows.
        lines.on_calc_fields = [](Dataset& d) { d.set_value("total", d.as_float("qty") * d.as_float("price")); };
        lines.open();
        // Totals come out as 3, 10, 1 and 6. Two rows have orderid 7 and two have -1, which the
        // filter tests rely on.
        const std::tuple<int, const char*, double, double> rows[] = {
            {7, "B-2", 2, 1.5}, {-1, "A-1", 1, 10}, {7, "C-3", 4, 0.25}, {-1, "D-4", 3, 2}};
        for (const auto& [order, code, qty, price] : rows) {
            lines.append();
            lines.set_value("orderid", order);
            lines.set_value("code", code);
            lines.set_value("qty", qty);
            lines.set_value("price", price);
            lines.post();
        }
    }
    // Lists the code of each row in the current filtered and sorted view, moving the dataset's
    // cursor as it goes.
    QStringList codes()
    {
        QStringList out;
        for (lines.first(); !lines.eof(); lines.next())
            out << lines.as_string("code");
        return out;
    }
};

TEST_F(MemoryDataset, AppendPostAndCalculatedFields)
{
    EXPECT_EQ(lines.record_count(), 4);
    EXPECT_EQ(codes(), (QStringList{"B-2", "A-1", "C-3", "D-4"}));
    ASSERT_TRUE(lines.locate("code", "C-3"));
    // C-3 has qty 4 and price 0.25, so 4 × 0.25 = 1.0.
    EXPECT_DOUBLE_EQ(lines.as_float("total"), 1.0);

    // Calculated fields follow every assignment while editing, and cancel restores the row.
    lines.edit();
    lines.set_value("qty", 10);
    // 10 × 0.25 = 2.5, seen before any post.
    EXPECT_DOUBLE_EQ(lines.as_float("total"), 2.5);
    lines.cancel();
    EXPECT_DOUBLE_EQ(lines.as_float("qty"), 4);
    EXPECT_DOUBLE_EQ(lines.as_float("total"), 1.0);
}

TEST_F(MemoryDataset, FilterSortLocateAndBookmarks)
{
    lines.set_filter("orderid=-1");
    EXPECT_EQ(codes(), (QStringList{"A-1", "D-4"}));
    lines.set_filter("orderid=7 and code<>'B-2'");
    EXPECT_EQ(codes(), (QStringList{"C-3"}));
    // An empty filter shows all rows again.
    lines.set_filter(QString());

    // False sorts descending.
    lines.sort_by("code", false);
    EXPECT_EQ(codes(), (QStringList{"D-4", "C-3", "B-2", "A-1"}));
    lines.sort_by("total", true);  // a calculated field: 3, 10, 1, 6
    EXPECT_EQ(codes(), (QStringList{"C-3", "B-2", "D-4", "A-1"}));

    ASSERT_TRUE(lines.locate("code", "D-4"));
    // Taken while sorted by total, where D-4 is third. After re-sorting by code it is fourth, and
    // rec_no counts from 1, hence 4.
    const Dataset::Bookmark mark = lines.bookmark();
    lines.sort_by("code", true);
    lines.first();
    EXPECT_FALSE(lines.locate("code", "Z-9"));
    EXPECT_EQ(lines.as_string("code"), "A-1");  // a failed locate does not move
    ASSERT_TRUE(lines.goto_bookmark(mark));
    EXPECT_EQ(lines.as_string("code"), "D-4");
    EXPECT_EQ(lines.rec_no(), 4);
}

TEST_F(MemoryDataset, DeleteAndNavigationEdges)
{
    lines.last();
    // last() already reports eof while standing on the last row.
    EXPECT_TRUE(lines.eof());
    // Deletes D-4, the last row in insertion order.
    lines.delete_record();
    EXPECT_EQ(lines.record_count(), 3);
    EXPECT_EQ(lines.as_string("code"), "C-3");  // the row before the deleted last one
    lines.first();
    // prior() at the first row sets bof and stays on B-2.
    lines.prior();
    EXPECT_TRUE(lines.bof());
    EXPECT_EQ(lines.as_string("code"), "B-2");

    // A filtered row that is edited out of the filter leaves the view.
    lines.set_filter("orderid=7");
    // With D-4 gone, orderid 7 leaves B-2 and C-3; first() is B-2, which the edit moves to orderid
    // 8.
    lines.first();
    lines.edit();
    lines.set_value("orderid", 8);
    lines.post();
    EXPECT_EQ(codes(), (QStringList{"C-3"}));
}

TEST_F(MemoryDataset, MisuseIsAnError)
{
    EXPECT_THROW(lines.set_value("code", "X"), Dataset::Error);           // not editing
    EXPECT_THROW(lines.value("no_such_field"), Dataset::Error);
    lines.append();
    EXPECT_THROW(lines.set_value("qty", "twelve"), Dataset::Error);       // not a number
    // The filter parser rejects the unknown "~" operator.
    EXPECT_THROW(lines.set_filter("orderid ~ 3"), Dataset::Error);
    // Cancel discards the appended row, so the count stays at 4.
    lines.cancel();
    EXPECT_EQ(lines.record_count(), 4);                                   // the append was cancelled
}

TEST_F(MemoryDataset, ObserversHearAboutChanges)
{
    Recorder recorder;
    lines.add_observer(&recorder);
    lines.first();
    lines.edit();
    lines.set_value("qty", 3);
    // Only the post reports a change; the assignments during editing add no events.
    lines.post();
    lines.append();
    lines.set_value("code", "E-5");
    // Row numbers in notifications count from 0, so the fifth row is "inserted 4".
    lines.post();
    // The cursor is still on the new row, so the removal is also at 4.
    lines.delete_record();
    lines.sort_by("code");
    // Removed before the local recorder goes out of scope.
    lines.remove_observer(&recorder);
    EXPECT_EQ(recorder.events, (QStringList{"changed 0", "inserted 4", "removed 4", "reset"}));
}

// ---- against a real database ------------------------------------------------

class DatabaseDataset : public ::testing::Test {
protected:
    // Holds the database file and is removed with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    class Directory : public DatasetDirectory {
    public:
        std::map<QString, Dataset*> sets;
        // count() is checked first so an unknown name yields nullptr without inserting an empty
        // entry into the map.
        Dataset* dataset(const QString& name) override { return sets.count(name) ? sets[name] : nullptr; }
    } directory;

    void SetUp() override
    {
        fb::ConnectParams params;
        params.path = dir.filePath("t.fdb");
        // The attachment create() returns is detached at once; Database opens its own connection
        // with the same params.
        fb::Attachment::create(params).detach();
        db = std::make_unique<Database>(params);
        db->connect();
        // Quoted identifiers keep their mixed case in Firebird, so every later statement quotes
        // them too. "settings" has no primary key, which the cached-updates test needs.
        for (const char* ddl : {
                 "create table \"items\" (\"Aa\" integer not null primary key, \"Kvdikos\" varchar(20), "
                 "\"Poso\" double precision, \"Notes\" blob sub_type text, \"Unit\" integer, \"modified\" timestamp)",
                 "create table \"units\" (\"Aa\" integer not null primary key, \"Name\" varchar(20))",
                 "create table \"settings\" (\"pc\" varchar(100) not null, \"key\" varchar(100), \"initext\" blob sub_type text)",
                 "create sequence \"gen_items_id\""})
            db->attachment().execute_immediate(QString::fromUtf8(ddl));
        // Unit rows 1 and 2 are the targets of the unit_ look-up.
        db->exec("insert into \"units\" values (1, 'ΤΕΜΑΧΙΑ')");
        db->exec("insert into \"units\" values (2, 'ΚΙΛΑ')");
    }
    void TearDown() override
    {
        db->attachment().drop_database();
    }

    DatasetDecl items_decl(bool cached = false)
    {
        DatasetDecl d;
        d.name = QStringLiteral("items");
        d.table = QStringLiteral("items");
        d.sql = {QStringLiteral("select * from \"items\"")};
        d.cached_updates = cached;
        d.fields = {field("Aa", FieldType::Integer), field("Kvdikos", FieldType::Text), field("Poso", FieldType::Float),
                    field("Notes", FieldType::Memo), field("Unit", FieldType::Integer),
                    lookup("unit_", "Unit", "units", "Aa", "Name"), field("modified", FieldType::DateTime)};
        return d;
    }
    // Reads through its own transaction, so tests see what reached the database rather than the
    // dataset's rows.
    std::vector<std::vector<QVariant>> rows(const QString& sql)
    {
        std::vector<std::vector<QVariant>> out;
        db->with_transaction([&](fb::Transaction& tr) { out = fb::query_rows(tr, sql); });
        return out;
    }
};

TEST_F(DatabaseDataset, AppendEditDeleteWriteThroughParameters)
{
    DatasetDecl units_decl;
    units_decl.name = QStringLiteral("units");
    units_decl.table = QStringLiteral("units");
    units_decl.sql = {QStringLiteral("select * from \"units\"")};
    units_decl.fields = {field("Aa", FieldType::Integer), field("Name", FieldType::Text)};
    // Registered in the directory but never opened here; the look-up opens it when first needed.
    Dataset units(units_decl, db.get(), &directory);
    Dataset items(items_decl(), db.get(), &directory);
    directory.sets = {{"units", &units}, {"items", &items}};
    // Runs on each append, so the key is drawn when the row starts, not at post.
    items.on_new_record = [&](Dataset& d) { d.set_value("Aa", db->next_sequence_value("gen_items_id")); };

    items.open();
    EXPECT_EQ(items.record_count(), 0);
    // Stored verbatim and the units count stays 2, which shows values travel as parameters rather
    // than being spliced into SQL.
    const QString hostile = QStringLiteral("O'Brien'); delete from \"units\"; --");
    items.append();
    EXPECT_EQ(items.as_integer("Aa"), 1);  // numbered as the row starts
    items.set_value("Kvdikos", "K'1");
    items.set_value("Poso", 12.5);
    items.set_value("Notes", hostile);
    items.set_value("Unit", 2);
    EXPECT_EQ(items.as_string("unit_"), QStringLiteral("ΚΙΛΑ"));  // look-up opened on demand
    items.post();
    items.append();
    items.cancel();  // the number drawn for it is not reused
    items.append();
    // The sequence gave 1, then 2 to the cancelled row, then 3.
    EXPECT_EQ(items.as_integer("Aa"), 3);
    items.set_value("Kvdikos", "K2");
    items.post();

    auto stored = rows("select \"Aa\", \"Kvdikos\", \"Poso\", \"Notes\", \"Unit\" from \"items\" order by 1");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0][1].toString(), "K'1");
    EXPECT_EQ(stored[0][3].toString(), hostile);
    EXPECT_EQ(rows("select count(*) from \"units\"")[0][0].toInt(), 2);

    ASSERT_TRUE(items.locate("Kvdikos", "K'1"));
    items.edit();
    // An empty QVariant is written as NULL.
    items.set_value("Poso", QVariant());
    items.set_value("Unit", 1);
    items.post();
    // The look-up follows the new key after the post.
    EXPECT_EQ(items.as_string("unit_"), QStringLiteral("ΤΕΜΑΧΙΑ"));
    stored = rows("select \"Poso\", \"Unit\" from \"items\" where \"Aa\" = 1");
    EXPECT_TRUE(stored[0][0].isNull());
    EXPECT_EQ(stored[0][1].toInt(), 1);

    items.delete_record();
    // Without cached updates, delete_record writes through at once.
    EXPECT_EQ(rows("select count(*) from \"items\"")[0][0].toInt(), 1);
    // refresh re-reads from the table, leaving only K2.
    items.refresh();
    EXPECT_EQ(items.record_count(), 1);
    EXPECT_EQ(items.as_string("Kvdikos"), "K2");
}

TEST_F(DatabaseDataset, CachedUpdatesWaitAndTablesWithoutKeyUseTheRowKey)
{
    DatasetDecl d;
    d.name = QStringLiteral("settings");
    d.table = QStringLiteral("settings");
    d.sql = {QStringLiteral("select * from \"settings\"")};
    d.cached_updates = true;
    d.fields = {field("pc", FieldType::Text), field("key", FieldType::Text), field("initext", FieldType::Memo)};
    db->exec("insert into \"settings\" values ('a', 'k', 'old')");
    // The two rows differ only in initext, so no column identifies either one.
    db->exec("insert into \"settings\" values ('a', 'k', 'twin')");  // no key tells the two apart
    Dataset settings(d, db.get());
    settings.open();
    ASSERT_EQ(settings.record_count(), 2);
    // move_to counts from 0, so this is the "twin" row; after apply its text becomes "new" while
    // "old" stays.
    settings.move_to(1);
    settings.edit();
    settings.set_value("initext", "new");
    settings.post();
    settings.append();
    settings.set_value("pc", "b");
    settings.set_value("initext", "line 1\r\nline 2");
    settings.post();
    EXPECT_TRUE(settings.updates_pending());
    // With cached updates, posts stay in the dataset until apply_updates.
    EXPECT_EQ(rows("select count(*) from \"settings\"")[0][0].toInt(), 2);  // nothing written yet

    settings.apply_updates();
    EXPECT_FALSE(settings.updates_pending());
    // Orders by pc, then text: a/new, a/old, b/line text.
    const auto stored = rows("select \"pc\", \"initext\" from \"settings\" order by 1, cast(\"initext\" as varchar(100))");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0][1].toString(), "new");
    EXPECT_EQ(stored[1][1].toString(), "old");
    EXPECT_EQ(stored[2][1].toString(), "line 1\r\nline 2");

    // The appended row can be changed again in the same run.
    settings.edit();
    settings.set_value("key", "k2");
    settings.post();
    settings.apply_updates();
    EXPECT_EQ(rows("select \"key\" from \"settings\" where \"pc\" = 'b'")[0][0].toString(), "k2");
}

TEST_F(DatabaseDataset, FreeQueriesNamedParametersAndRepointing)
{
    DatasetDecl d;
    d.name = QStringLiteral("genquery");
    // A declaration with only a name, used as a free query through execute.
    Dataset query(d, db.get());
    query.set_param("name", "ΚΙΛΑ");
    // The lines are run as one statement. ':notaparam' sits inside a string literal, so it is not
    // a parameter; only :name is bound.
    query.execute({"select \"Aa\", \"Name\" as n, ':notaparam' as lit", "from \"units\" where \"Name\" = :name"});
    ASSERT_EQ(query.record_count(), 1);
    EXPECT_EQ(query.as_integer("Aa"), 2);
    // Unquoted aliases such as n come back upper-cased by Firebird, hence "N" and "LIT".
    EXPECT_EQ(query.as_string("N"), QStringLiteral("ΚΙΛΑ"));
    EXPECT_EQ(query.as_string("LIT"), ":notaparam");
    EXPECT_EQ(query.fields().size(), 3u);

    // Executing again replaces the field list, so Aa disappears and C appears.
    query.execute({"select count(*) as c from \"units\""});
    EXPECT_EQ(query.as_integer("C"), 2);
    EXPECT_FALSE(query.has_field("Aa"));
}

TEST_F(DatabaseDataset, AFailedPostKeepsTheRowForAnotherTry)
{
    Dataset items(items_decl(), db.get());
    items.open();
    items.append();
    // No on_new_record here, so the key is set by hand.
    items.set_value("Aa", 5);
    // Kvdikos is varchar(20), so 30 characters make the insert fail.
    items.set_value("Kvdikos", QString(30, 'x'));  // longer than the column
    EXPECT_THROW(items.post(), fb::Error);
    // The row stays in Insert state with its values, so a shorter value can be posted without
    // appending again.
    EXPECT_EQ(items.state(), DatasetState::Insert);
    items.set_value("Kvdikos", "short");
    items.post();
    EXPECT_EQ(rows("select \"Kvdikos\" from \"items\"")[0][0].toString(), "short");
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// A connection the server drops (as when the network goes away) is made again
// and the statement runs once more; inside a unit the whole unit is repeated.
TEST_F(DatabaseDataset, ALostConnectionIsMadeAgainAndTheWorkRepeated)
{
    // A second attachment that survives the cut, because the delete spares CURRENT_CONNECTION.
    fb::Attachment admin(db->params());
    auto cut_connection = [&] {
        fb::Transaction tr(admin);
        // Deleting rows from MON$ATTACHMENTS makes Firebird drop those connections.
        fb::query_rows(tr, "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        tr.commit();
    };
    int reconnects = 0;
    db->on_reconnect = [&] { ++reconnects; };
    QStringList errors;
    // Stays empty when the retries succeed, so reconnected work reports no error.
    db->on_error = [&](const fb::Error& e, const QString&, const QString&) { errors << e.message(); };

    cut_connection();
    // The first statement after the cut reconnects once and runs again.
    db->exec("insert into \"units\" values (3, 'ΛΙΤΡΑ')");
    EXPECT_EQ(reconnects, 1);

    int runs = 0;
    db->unit_of_work([&] {
        ++runs;
        // First run inserts 11, second run inserts 12.
        db->exec("insert into \"units\" values (?, ?)", {10 + runs, QStringLiteral("unit %1").arg(runs)});
        if (runs == 1)
            cut_connection();  // the unit's insert is lost with the connection
        // On the first run this fails on the dead connection, so the whole unit runs again: 12 and
        // 22 are stored, and 11 is lost with the connection.
        db->exec("insert into \"units\" values (?, ?)", {20 + runs, QStringLiteral("second %1").arg(runs)});
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(reconnects, 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const auto stored = rows("select \"Aa\" from \"units\" where \"Aa\" > 2 order by 1");
    std::vector<int> ids;
    for (const auto& r : stored)
        ids.push_back(r[0].toInt());
    EXPECT_EQ(ids, (std::vector<int>{3, 12, 22}));
}

}  // namespace
}  // namespace qb
