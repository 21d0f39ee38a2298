// The customers and products pages of a download pass, end to end: the test
// shop on loopback serves the pages, an embedded ERP database with the demo rows
// takes them, and what the database holds afterwards is read back.

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include <memory>

#include "bridge/shop_exchange.h"
#include "bridge/payload.h"
#include "bridge/shop_passes.h"
#include "calc/data_module_fixture.h"
#include "common/charsets.h"
#include "support/shop_process.h"

namespace qb::test {
namespace {

using Row = std::vector<QVariant>;
using Fields = std::initializer_list<std::pair<int, QString>>;

// A record of count fields with the given ones filled.
QString record(int count, Fields fields)
{
    QStringList out(count);
    for (const auto& [at, text] : fields)
        out[at - 1] = text;
    return out.join(';');
}
// Customer records always have 17 fields and product records 14, the same widths as the header
// lines below, so a record built here is never rejected for its length.
QString customer(Fields fields) { return record(17, fields); }
QString product(Fields fields) { return record(14, fields); }

// Header lines as long as the records: a record with more fields than its header is rejected.
const QString customers_header = record(17, {{1, "ΚΩΔΙΚΟΣ"}, {2, "ΟΝΟΜΑ"}, {3, "ΕΠΩΝΥΜΟ"}, {17, "ΤΘ"}}) + "\r\n";
// This header has 14 fields. Fields 4 to 13 are empty, so only their count matters to the pass.
const QString products_header = record(14, {{1, "ΚΩΔΙΚΟΣ"}, {2, "ΠΕΡΙΓΡΑΦΗ"}, {3, "ΣΗΜΕΙΩΣΕΙΣ"}, {14, "ΕΝΕΡΓΟ"}}) + "\r\n";

// Each test gets a fresh loopback shop and a bridge bound to the demo database. It drives whole
// download passes through the helpers below and then reads the stored rows back.
class ShopPasses : public DataModuleTest {
protected:
    // The shop serves whatever the last put() left at each path and records every requested path;
    // confirmed() and the per-case `asked` marks read that record.
    ShopProcess shop;
    // Held by pointer so it can be built after the base SetUp has opened dbs and destroyed before
    // the base TearDown closes it.
    std::unique_ptr<ShopExchange> bridge;
    QStringList statements;  // every statement text sent while watching
    DownloadResult last;     // what the last download pass did

    void SetUp() override
    {
        // The base SetUp must run first: everything below needs dbs and calc.
        DataModuleTest::SetUp();
        // A skipped test leaves bridge null, and TearDown copes with that.
        if (IsSkipped())
            return;
        bridge = std::make_unique<ShopExchange>(*dbs);
        bridge->set_wait_round_ms(20);
        // The configuration is read before the edits below, so the four shop URLs set here are the
        // ones the passes use.
        bridge->read_configuration();
        // Attaches the customer and product passes to the bridge, so that download_pass() fetches
        // both pages and reports both results in DownloadResult.
        attach_shop_passes(*bridge, *dbs, *calc);
        // All four URLs point at the loopback shop. A confirm page is requested only when its data
        // page was read without a failed record, which is what confirmed() checks.
        bridge->edit_config().modifiedcustomers = shop.url("/customers.txt");
        bridge->edit_config().customersconfirm = shop.url("/customers-ok.php");
        bridge->edit_config().modifiedproducts = shop.url("/products.txt");
        bridge->edit_config().productsconfirm = shop.url("/products-ok.php");
        // Header-only pages, so a pass run before a test puts its own pages takes no records.
        put_pages({}, {});
        // Both confirm pages answer "OK".
        shop.put("customers-ok.php", QByteArray("OK"));
        shop.put("products-ok.php", QByteArray("OK"));
    }
    void TearDown() override
    {
        // The monitor lambda captures this fixture. Clearing it first means the database never
        // calls into a fixture that is gone.
        if (dbs)
            dbs->database().monitor = nullptr;
        // The bridge holds a reference to *dbs, so it is destroyed before the base TearDown
        // releases the database.
        bridge.reset();
        DataModuleTest::TearDown();
    }

    void put_pages(const QStringList& customers, const QStringList& products)
    {
        shop.put("customers.txt", customers_header + customers.join("\r\n"));
        shop.put("products.txt", products_header + products.join("\r\n"));
    }
    void take_customers(const QStringList& records)
    {
        // The products page is reset to its header, so only customer records change the database
        // in this pass; last keeps the counts.
        put_pages(records, {});
        last = bridge->download_pass();
    }
    void take_products(const QStringList& records)
    {
        put_pages({}, records);
        last = bridge->download_pass();
    }
    // The check covers every request since the fixture started, not just the last pass. Tests that
    // run several passes compare a slice of requests() instead.
    bool confirmed(const char* page) const { return shop.requests().contains(QString("/%1-ok.php").arg(page)); }

    // Each read runs in its own transaction, so it sees what the passes committed.
    std::vector<Row> rows(const QString& sql, const Row& params = {})
    {
        std::vector<Row> out;
        dbs->database().with_transaction([&](fb::Transaction& tr) { out = fb::query_rows(tr, sql, params); });
        return out;
    }
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant one(const QString& sql, const Row& params = {})
    {
        const auto r = rows(sql, params);
        return r.empty() ? QVariant() : r[0][0];
    }
    // The table name is double-quoted, so it must match the stored identifier exactly, including
    // its case.
    int count(const QString& table) { return one(QString("select count(*) from \"%1\"").arg(table)).toInt(); }
    QVariant customer_field(const QString& code, const QString& field)
    {
        // The code is compared exactly. The tests pass codes in the case the pass stores them, for
        // example "WEB-1" after "web-1" was sent.
        return one(QString("select \"%1\" from \"pelates\" where \"Kvdikos\"=?").arg(field), {code});
    }
    QVariant item_field(const QString& code, const QString& field)
    {
        return one(QString("select \"%1\" from \"apouhkh\" where \"Kvdikos\"=?").arg(field), {code});
    }
    // Returns "Aa" of the row whose name column equals name, or an invalid QVariant when no row
    // has that name.
    QVariant serial(const QString& table, const QString& name_column, const QString& name)
    {
        return one(QString("select \"Aa\" from \"%1\" where \"%2\"=?").arg(table, name_column), {name});
    }
    // Callers take disk_log.lines().size() before a pass and pass it here to get only the lines
    // that pass wrote.
    QStringList log_since(qsizetype mark) const { return dbs->disk_log.lines().mid(mark); }
    void watch_statements()
    {
        // Every statement text the database runs is appended. The duration argument is ignored.
        dbs->database().monitor = [this](const QString& sql, std::chrono::microseconds) { statements << sql; };
    }
};

// ---- customers -------------------------------------------------------------------

TEST_F(ShopPasses, CustomerRecordsWithoutACodeChangeNothing)
{
    // Both records lack a code: one has only blanks and the other leaves field 1 empty. Neither
    // counts as taken or failed, so the page is still confirmed.
    const int before = count("pelates");
    take_customers({customer({{1, "   "}, {2, "ΜΑΡΙΑ"}, {3, "ΑΝΕΥ ΚΩΔΙΚΟΥ"}, {4, "ΟΔΟΣ 1"}}),
                    customer({{2, "ΝΙΚΟΣ"}, {3, "ΑΝΕΥ ΚΩΔΙΚΟΥ"}, {4, "ΟΔΟΣ 2"}})});
    EXPECT_EQ(count("pelates"), before);
    EXPECT_EQ(last.customers.taken, 0);
    EXPECT_TRUE(confirmed("customers"));
}

TEST_F(ShopPasses, ANewCustomerGetsTheDefaults)
{
    // One second earlier, so a "modified" stamp with second precision still compares as not
    // earlier.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    // Mixed-case Greek with accents is stored upper case without accents, for example "Μαρία"
    // becomes "ΜΑΡΙΑ". The code "web-1" is stored as "WEB-1" and the e-mail address is
    // lower-cased.
    take_customers({customer({{1, "web-1"}, {2, "Μαρία"}, {3, "Κωνσταντίνου"}, {4, "Οδός Ερμού 1"}, {5, "10563"},
                              {6, "Κέντρο"}, {7, "Αθήνα"}, {8, "Πλάκα"}, {9, "2101234567"}, {10, "6944123456"},
                              {11, "Maria@Example.GR"}})});
    EXPECT_EQ(last.customers.taken, 1);
    EXPECT_TRUE(confirmed("customers"));
    const auto r = rows("select \"Kvdikos\", \"Eidosp\", \"Onoma\", \"Epiueto\", \"Dieyuynsh\", \"Tk\", \"Perioxh\", "
                        "\"Polh\", \"Thlefvno\", \"Kinhto\", \"Email\", \"active\", \"foros\", \"taxob\", \"Ypoloipo\", "
                        "\"no_loyalties\", \"Hmeromhnia\", \"Afm\", \"Epvnymia\", \"Tu\", \"Doy\", \"Epaggelma\" "
                        "from \"pelates\" where \"Kvdikos\"=?", {"WEB-1"});
    ASSERT_EQ(r.size(), 1u);
    const QVariant none;
    // Area is field 8 then field 6 joined by a space ("Πλάκα", "Κέντρο" → "ΠΛΑΚΑ ΚΕΝΤΡΟ"). "Αθήνα"
    // finds the existing city row 1. Columns with no field on the page get fixed values, the
    // current date, or NULL.
    const Row want{"WEB-1", 3, "ΜΑΡΙΑ", "ΚΩΝΣΤΑΝΤΙΝΟΥ", "ΟΔΟΣ ΕΡΜΟΥ 1", "10563", "ΠΛΑΚΑ ΚΕΝΤΡΟ", 1, "2101234567",
                   "6944123456", "maria@example.gr", 1, 0, 1, 0.0, 0, QDate::currentDate(), none, none, none, none, none};
    EXPECT_EQ(r[0], want);
    EXPECT_GE(customer_field("WEB-1", "modified").toDateTime(), started);
    // The change is in the customer's history.
    EXPECT_EQ(one("select count(*) from \"history\" h join \"pelates\" p on p.\"Aa\"=h.\"id\" "
                  "where h.\"type\"=? and p.\"Kvdikos\"=?", {1, "WEB-1"}),
              QVariant(1));
}

TEST_F(ShopPasses, EmptyFieldsOverwriteExceptTaxNumberCompanyAndPostBox)
{
    // Gives C0002 a stored "Tu", so the test can show that an empty field 17 leaves it in place.
    dbs->database().exec("update \"pelates\" set \"Tu\"=? where \"Kvdikos\"=?", {"ΤΘ 5", "C0002"});
    // Only the code is filled, and in lower case; it still finds the stored "C0002".
    take_customers({customer({{1, "c0002"}})});
    const auto r = rows("select \"Onoma\", \"Epiueto\", \"Dieyuynsh\", \"Tk\", \"Perioxh\", \"Thlefvno\", \"Kinhto\", "
                        "\"Email\", \"Afm\", \"Epvnymia\", \"Tu\", \"Doy\", \"Epaggelma\", \"Polh\", \"Eidosp\", "
                        "\"Hmeromhnia\" from \"pelates\" where \"Kvdikos\"=?", {"C0002"});
    ASSERT_EQ(r.size(), 1u);
    // The empty text fields now hold empty strings. "Afm", "Epvnymia" and "Tu" keep their stored
    // values, as do the looked-up columns and the stored date, none of which an empty field
    // clears.
    const Row want{"", "", "", "", "", "", "", "", "123987650", "ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ", "ΤΘ 5", 3, 2, 2, 1,
                   QDate(2024, 5, 17)};
    EXPECT_EQ(r[0], want);
}

TEST_F(ShopPasses, AreaIsJoinedFromTwoFieldsAndEmailLowerCasesLatinLettersOnly)
{
    struct Case {
        const char* code;
        const char* first_part;   // field 8
        const char* second_part;  // field 6
        const char* email;
        const char* area;
        const char* stored_email;
    };
    const Case cases[] = {
        {"WEB-A1", "", "Κέντρο", "Maria.K@Example.GR", "ΚΕΝΤΡΟ", "maria.k@example.gr"},
        {"WEB-A2", "Πλάκα", "", "Μαρία@Mail.GR", "ΠΛΑΚΑ", "Μαρία@mail.gr"},
        {"WEB-A3", "Πλάκα", "Κέντρο", "", "ΠΛΑΚΑ ΚΕΝΤΡΟ", ""},
    };
    QStringList page;
    for (const Case& c : cases)
        page << customer({{1, c.code}, {3, QString("ΠΕΛΑΤΗΣ %1").arg(c.code)}, {8, c.first_part},
                          {6, c.second_part}, {11, c.email}});
    take_customers(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(customer_field(c.code, "Perioxh"), QVariant(QString::fromUtf8(c.area)));
        EXPECT_EQ(customer_field(c.code, "Email"), QVariant(QString::fromUtf8(c.stored_email)));
    }
}

TEST_F(ShopPasses, TaxOfficesProfessionsAndCitiesAreMatchedExactlyOrAdded)
{
    // Counted first, so the checks below measure exactly what the passes added.
    const int offices = count("doy"), professions = count("epaggelmata"), cities = count("poleis");
    // Capitals: the shop's small letters meet the stored names.
    take_customers({customer({{1, "WEB-L1"}, {3, "ΑΛΦΑ"}, {13, "καλαματας"}, {15, "ιδιωτης"}, {7, "αθήνα"}})});
    EXPECT_EQ(customer_field("WEB-L1", "Doy"), QVariant(4));
    EXPECT_EQ(customer_field("WEB-L1", "Epaggelma"), QVariant(1));
    EXPECT_EQ(customer_field("WEB-L1", "Polh"), QVariant(1));
    EXPECT_EQ(count("doy"), offices);

    // As sent: a name differing only in letter case is another name; two records
    // naming it make one row.
    bridge->edit_config().kefalaia = false;
    // With kefalaia off, "Φαε Αθηνων" differs in case from any stored name, so the first record
    // adds a row and the second finds that same row within the pass. That gives +1, not +2, for
    // each table.
    take_customers({customer({{1, "WEB-L2"}, {3, "ΒΗΤΑ"}, {13, "Φαε Αθηνων"}, {15, "Ιδιωτης"}, {7, "Αθηνα"}}),
                    customer({{1, "WEB-L3"}, {3, "ΓΑΜΑ"}, {13, "Φαε Αθηνων"}, {15, "Ιδιωτης"}, {7, "Αθηνα"}})});
    EXPECT_EQ(count("doy"), offices + 1);
    EXPECT_EQ(count("epaggelmata"), professions + 1);
    EXPECT_EQ(count("poleis"), cities + 1);
    const QVariant office = serial("doy", "Titlos", "Φαε Αθηνων");
    ASSERT_TRUE(office.isValid());
    EXPECT_EQ(customer_field("WEB-L2", "Doy"), office);
    EXPECT_EQ(customer_field("WEB-L3", "Doy"), office);
    EXPECT_EQ(customer_field("WEB-L3", "Epaggelma"), serial("epaggelmata", "Epaggelmata", "Ιδιωτης"));
    EXPECT_EQ(customer_field("WEB-L3", "Polh"), serial("poleis", "Onomasia", "Αθηνα"));
    // A row the pass adds gets its "modified" stamp filled.
    EXPECT_FALSE(one("select \"modified\" from \"doy\" where \"Aa\"=?", {office}).isNull());

    // "Δ' ΑΘΗΝΩΝ" from the page (as the entity the shop wrote) finds the office
    // stored with an apostrophe (row 1), and one that earlier versions stored
    // with a grave accent.
    bridge->edit_config().kefalaia = true;
    // Row 1 is the demo office stored with an apostrophe. The grave-accent row is added here with
    // the generator's next value, so its key is known.
    const QVariant apostrophe = 1, grave = next("gen_doy_id");
    dbs->database().exec("insert into \"doy\" (\"Aa\", \"Titlos\") values (?, ?)", {grave, "Ε` ΑΘΗΝΩΝ"});
    // "&#039;" on the page decodes to an apostrophe, and that finds row 1. Record 2's "Ε' ΑΘΗΝΩΝ"
    // finds the row stored with a grave accent.
    shop.put("customers.txt", customers_header + customer({{1, "WEB-L5"}, {3, "ΕΨΙΛΟΝ"}, {13, "Δ&#039; ΑΘΗΝΩΝ"}}) +
                                  "\r\n" + customer({{1, "WEB-L6"}, {3, "ΖΗΤΑ"}, {13, "Ε' ΑΘΗΝΩΝ"}}));
    // Taken after the insert above, so the check shows that neither record added an office.
    const int before_quotes = count("doy");
    last = bridge->download_pass();
    EXPECT_EQ(last.customers.taken, 2);
    EXPECT_EQ(count("doy"), before_quotes);
    EXPECT_EQ(customer_field("WEB-L5", "Doy"), apostrophe);
    EXPECT_EQ(customer_field("WEB-L6", "Doy"), grave);

    // Cut to the column first, then trimmed: leading blanks take room.
    const int width = one("select rdb$character_length from rdb$relation_fields rf join rdb$fields f "
                          "on f.rdb$field_name=rf.rdb$field_source "
                          "where rf.rdb$relation_name=? and rf.rdb$field_name=?", {"poleis", "Onomasia"}).toInt();
    ASSERT_GT(width, 10);
    // Two blanks and width alphas are cut to width, which keeps 2 blanks and width−2 letters;
    // trimming then drops the blanks. With width 40 the stored name is 38 capital alphas.
    take_customers({customer({{1, "WEB-L4"}, {3, "ΔΕΛΤΑ"}, {7, "  " + QString(width, QChar(0x3b1))}})});
    EXPECT_EQ(one("select p.\"Onomasia\" from \"poleis\" p join \"pelates\" c on c.\"Polh\"=p.\"Aa\" "
                  "where c.\"Kvdikos\"=?", {"WEB-L4"}),
              QVariant(QString(width - 2, QChar(0x391))));
}

TEST_F(ShopPasses, DuplicatesAreMergedIntoTheCustomerFromTheShop)
{
    // C0001 (ΓΕΩΡΓΙΟΣ ΠΑΠΑΔΟΠΟΥΛΟΣ, relation 3) with a document of its own.
    const int document = add_document(sales_invoice, QDateTime(QDate(2025, 2, 1), QTime(9, 0)), 1);
    take_customers({customer({{1, "WEB-50"}, {2, "Γεώργιος"}, {3, "Παπαδόπουλος"}, {9, "6944000000"}})});

    // C0001 is gone after the merge. Its document now points at the customer that came from the
    // shop.
    EXPECT_FALSE(customer_field("C0001", "Aa").isValid());
    const QVariant kept = customer_field("WEB-50", "Aa");
    EXPECT_EQ(one("select \"Kvdikospelath\" from \"pvlhseis\" where \"Aa\"=?", {document}), kept);
    // Phones join the new number first and the stored one after it, separated by a comma. The
    // address, empty on the page, is taken from the merged customer.
    EXPECT_EQ(customer_field("WEB-50", "Thlefvno"), QVariant("6944000000,2103221456"));
    EXPECT_EQ(customer_field("WEB-50", "Dieyuynsh"), QVariant("ΕΡΜΟΥ 25"));
    // Each merge is listed as "old code|new code".
    EXPECT_EQ(bridge->merged_codes(), QStringList{"C0001|WEB-50"});
}

TEST_F(ShopPasses, DuplicateMergingKeepsToItsOptions)
{
    struct Case {
        const char* name;
        bool deleteduplicates, only_in_related;
        // S0001 (relation 2) matches ΕΛΕΝΗ ΣΤΑΥΡΟΠΟΥΛΟΥ. Only the "any relation" case merges it,
        // and only once, so the later checks still find it in the earlier cases.
        bool merged;  // S0001, relation 2, merged into the new customer
    };
    const Case cases[] = {
        {"merging off", false, true, false},
        {"limited to the shop's relation", true, true, false},
        {"any relation", true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->edit_config().deleteduplicates = c.deleteduplicates;
        bridge->edit_config().only_in_related = c.only_in_related;
        // A new code for each case (WEB-60, WEB-61, WEB-62), so every case adds a customer rather
        // than updating the one before.
        const QString code = QString("WEB-6%1").arg(n++);
        take_customers({customer({{1, code}, {2, "ΕΛΕΝΗ"}, {3, "ΣΤΑΥΡΟΠΟΥΛΟΥ"}})});
        EXPECT_EQ(customer_field("S0001", "Aa").isValid(), !c.merged);
        EXPECT_EQ(bridge->merged_codes().contains("S0001|" + code), c.merged);
    }
}

// Record 2 fails when its customer is stored, after its tax office, city and
// profession were made: none of them stays, the log names its line, code, field
// and value, record 3 is stored all the same, and the page is not confirmed, so
// the shop sends it again. The same page again goes through.
TEST_F(ShopPasses, ACustomerRecordThatFailsFailsAloneAndLeavesNothingOfItself)
{
    const int offices = count("doy"), professions = count("epaggelmata"), cities = count("poleis");
    const int customers = count("pelates"), history = count("history");
    const QString ok1 = customer({{1, "WEB-70"}, {3, "ΠΡΩΤΟΣ"}});
    const QString ok3 = customer({{1, "WEB-72"}, {3, "ΤΡΙΤΟΣ"}});
    auto second = [](const QString& first_name) {
        return customer({{1, "WEB-71"}, {2, first_name}, {3, "ΔΕΥΤΕΡΟΣ"}, {13, "ΝΕΑ ΔΟΥ"}, {15, "ΝΕΟ ΕΠΑΓΓΕΛΜΑ"},
                         {7, "ΝΕΑ ΠΟΛΗ"}});
    };
    // A 2000-character first name is too long for "Onoma", so record 2 fails only when the
    // customer itself is written.
    put_pages({ok1, second(QString(2000, 'X')), ok3}, {});
    const qsizetype mark = dbs->disk_log.lines().size();
    last = bridge->download_pass();

    // The lookups record 2 made before it failed are gone too: offices, professions and cities
    // keep their counts. The history table grows by 2, one row for each stored customer.
    EXPECT_EQ(last.customers.taken, 2);
    EXPECT_EQ(last.customers.failed, 1);
    EXPECT_FALSE(confirmed("customers"));
    EXPECT_EQ(count("pelates"), customers + 2);
    EXPECT_TRUE(customer_field("WEB-70", "Aa").isValid());
    EXPECT_FALSE(customer_field("WEB-71", "Aa").isValid());
    EXPECT_TRUE(customer_field("WEB-72", "Aa").isValid());
    EXPECT_EQ(count("doy"), offices);
    EXPECT_EQ(count("epaggelmata"), professions);
    EXPECT_EQ(count("poleis"), cities);
    EXPECT_EQ(count("history"), history + 2);
    const QStringList logged = log_since(mark);
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].contains("/customers.txt: line 3, customer WEB-71: field Onoma '" + QString(80, 'X') + "' (2000 characters)"))
        << logged[0].toStdString();
    EXPECT_TRUE(logged[0].endsWith("|4411")) << logged[0].toStdString();

    // Sent again with a name that fits. WEB-70 and WEB-72 already exist and are updated, so the
    // count rises by only one more, to +3, and the new lookups are made now.
    put_pages({ok1, second("ΝΙΚΟΣ"), ok3}, {});
    last = bridge->download_pass();
    EXPECT_TRUE(confirmed("customers"));
    EXPECT_EQ(count("pelates"), customers + 3);
    EXPECT_EQ(one("select d.\"Titlos\" from \"doy\" d join \"pelates\" p on p.\"Doy\"=d.\"Aa\" where p.\"Kvdikos\"=?", {"WEB-71"}),
              QVariant("ΝΕΑ ΔΟΥ"));
    EXPECT_EQ(one("select c.\"Onomasia\" from \"poleis\" c join \"pelates\" p on p.\"Polh\"=c.\"Aa\" "
                  "where p.\"Kvdikos\"=?", {"WEB-71"}),
              QVariant("ΝΕΑ ΠΟΛΗ"));
}

// Apostrophes and SQL in every field reach the database as values. From the
// shop's page an apostrophe arrives as the grave accent the ERP stores, and a
// code stored with an apostrophe by earlier versions is found again.
TEST_F(ShopPasses, CustomerTextsAreValuesNeverStatements)
{
    // kefalaia off, so the stored texts can be compared with what was sent, character for
    // character.
    bridge->edit_config().kefalaia = false;
    // A field cannot hold ";", the field separator.
    const QString sql = "') or 1=1 delete from \"pelates\" --";
    QStringList fields;
    for (int i = 1; i <= 17; ++i)
        fields << QString("f%1 O'Brien%2").arg(i).arg(sql);
    fields[10] = "o'brien" + sql + "@example.gr";  // field 11, e-mail: no capitals to fold
    const QString line = fields.join(';');
    const int customers = count("pelates");

    watch_statements();
    // The pass is driven directly with a raw line, without the page download. Its apostrophes are
    // stored as sent, while the page records below arrive with grave accents.
    CustomerPass pass(*dbs, *calc, *bridge);
    pass.begin();
    // record() returns true when the record was stored.
    ASSERT_TRUE(pass.record(line));
    pass.end();
    // A customer whose stored code contains an apostrophe. The page record "WEB-'80" must update
    // this row, not add one.
    dbs->database().exec("insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Epiueto\") values (?, ?, ?)",
                          {next("gen_pelates_id"), "WEB-'80", "ΠΑΛΙΟ"});
    // "&quot;" decodes to quotes, and quotes and apostrophes from the page become grave accents:
    // "O`Brien `Jr`".
    take_customers({customer({{1, "WEB-'80"}, {3, "O'Brien &quot;Jr&quot;"}}), customer({{1, "WEB-81"}, {3, "O'Neil"}})});
    dbs->database().monitor = nullptr;

    // +3: the direct record, the inserted "WEB-'80" row (updated, not duplicated) and WEB-81.
    EXPECT_EQ(count("pelates"), customers + 3);
    const QString code = fields[0];
    const std::pair<const char*, int> stored[] = {{"Onoma", 2}, {"Epiueto", 3}, {"Dieyuynsh", 4}, {"Tk", 5},
                                                  {"Thlefvno", 9}, {"Kinhto", 10}, {"Email", 11}, {"Afm", 12},
                                                  {"Epvnymia", 14}, {"Tu", 17}};
    for (const auto& [column, at] : stored) {
        SCOPED_TRACE(column);
        EXPECT_EQ(customer_field(code, column), QVariant(fields[at - 1]));
    }
    // Area is again field 8 followed by a space and field 6.
    EXPECT_EQ(customer_field(code, "Perioxh"), QVariant(fields[7] + ' ' + fields[5]));
    EXPECT_EQ(one("select d.\"Titlos\" from \"doy\" d join \"pelates\" p on p.\"Doy\"=d.\"Aa\" where p.\"Kvdikos\"=?", {code}),
              QVariant(fields[12]));
    EXPECT_EQ(one("select e.\"Epaggelmata\" from \"epaggelmata\" e join \"pelates\" p on p.\"Epaggelma\"=e.\"Aa\" "
                  "where p.\"Kvdikos\"=?", {code}),
              QVariant(fields[14]));
    EXPECT_EQ(one("select c.\"Onomasia\" from \"poleis\" c join \"pelates\" p on p.\"Polh\"=c.\"Aa\" where p.\"Kvdikos\"=?",
                  {code}),
              QVariant(fields[6]));
    EXPECT_EQ(customer_field("WEB-'80", "Epiueto"), QVariant("O`Brien `Jr`"));
    EXPECT_EQ(customer_field("WEB-81", "Epiueto"), QVariant("O`Neil"));
    ASSERT_FALSE(statements.isEmpty());
    // No statement text holds a value or the comment marker, so every value reached the database
    // as a parameter.
    for (const QString& s : statements)
        EXPECT_FALSE(s.contains("Brien") || s.contains("--")) << s.toStdString();
}

// Every customer record moves the progress bar; a product record without an
// item code does not.
TEST_F(ShopPasses, ProgressCountsCustomerRecordsAndProductsWithACode)
{
    // Records each position the pass reports, so the order of the calls can be checked.
    struct Progress : ExchangeView {
        QList<int> positions;
        void set_progress(int position) override { positions << position; }
    } view;
    bridge->set_view(&view);
    put_pages({customer({{1, ""}, {3, "ΑΝΕΥ"}}), customer({{1, "WEB-P1"}, {3, "ΠΡΟΟΔΟΣ"}})},
              {product({{2, "ΑΝΕΥ ΚΩΔΙΚΟΥ"}}), product({{1, "NEW-P1"}})});
    last = bridge->download_pass();
    bridge->set_view(nullptr);
    // The customer pass reports 1 and 2, counting the record without a code. The product pass
    // starts again at 1, and its record without a code reports nothing.
    EXPECT_EQ(view.positions, (QList<int>{1, 2, 1}));
    EXPECT_EQ(last.customers.taken, 1);
    EXPECT_EQ(last.products.taken, 1);
}

// ---- products ---------------------------------------------------------------------

TEST_F(ShopPasses, PurchaseCodeIsTakenOnlyWhenTheItemHasNone)
{
    // The part after "|" is the purchase code. EL-001 already has "ME-1L" and keeps it, while
    // ME-045 has none and takes "NEW-2". A third part is ignored, and "|X" has no item code, so 2
    // are taken.
    take_products({product({{1, "el-001|new-1"}}), product({{1, "ME-045|NEW-2|MORE"}}), product({{1, "|X"}})});
    EXPECT_EQ(last.products.taken, 2);
    EXPECT_TRUE(confirmed("products"));
    EXPECT_EQ(item_field("EL-001", "Kvdikos_s"), QVariant("ME-1L"));
    EXPECT_EQ(item_field("ME-045", "Kvdikos_s"), QVariant("NEW-2"));
}

TEST_F(ShopPasses, ABarcodeFindsItsItem)
{
    const int items = count("apouhkh");
    // The code is a barcode of ME-045, so no item is added and ME-045's description is replaced,
    // upper case and without accents.
    take_products({product({{1, "5209876543217"}, {2, "Μέλι θυμαρίσιο νέο"}})});
    EXPECT_EQ(count("apouhkh"), items);
    EXPECT_EQ(item_field("ME-045", "Perigrafh"), QVariant("ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ ΝΕΟ"));
}

TEST_F(ShopPasses, VatInclusivePricesAndTheirPriceList)
{
    // With rate 24 every price is divided by 1.24. Retail 12.40 becomes 10, purchase 6.20 becomes
    // 5, and price-list 1 at 11.50 becomes 9.2742.
    take_products({product({{1, "EL-005"}, {4, "24"}, {5, "12,40|1:11,50"}, {6, "6.20"}})});
    const auto item = rows("select \"fpaT\", \"Lianikh\", \"Timh_s\" from \"apouhkh\" where \"Aa\"=2");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_DOUBLE_EQ(item[0][0].toDouble(), 24);
    EXPECT_NEAR(item[0][1].toDouble(), 10, 1e-9);
    EXPECT_NEAR(item[0][2].toDouble(), 5, 1e-9);
    const QString list_sql = "select \"Eidos\", \"Ekptvseis\", \"Kathgoria\", \"Omada\", \"fixed\", \"fixedprice\", \"Poso\" "
                             "from \"ekptvseisgrammes\" where \"Eidos\"=2";
    auto list = rows(list_sql);
    ASSERT_EQ(list.size(), 1u);
    // The row is tied to item 2 and list 1, with no category and no group, and marked fixed.
    EXPECT_EQ((Row{list[0][0], list[0][1], list[0][2], list[0][3], list[0][4]}), (Row{2, 1, QVariant(), QVariant(), 1}));
    EXPECT_NEAR(list[0][5].toDouble(), 9.2742, 5e-5);
    EXPECT_NEAR(list[0][6].toDouble(), 9.2742, 5e-5);

    // Taken again: the same row gets the new price.
    take_products({product({{1, "EL-005"}, {4, "24"}, {5, "12,40|1:12,40"}})});
    list = rows(list_sql);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0][5].toDouble(), 10, 1e-9);
}

TEST_F(ShopPasses, AtMostFourPriceListsFromOneRecord)
{
    // ekswmefpa off keeps prices as sent, with no division by the rate.
    bridge->edit_config().ekswmefpa = false;
    // Six price-list entries are sent. Only lists 1 to 4 get rows.
    take_products({product({{1, "BK-001"}, {5, "20|1:11|2:12|3:13|4:14|5:15|6:16"}})});
    const auto list = rows("select \"Ekptvseis\", \"fixedprice\" from \"ekptvseisgrammes\" where \"Eidos\"=5 "
                           "order by \"Ekptvseis\"");
    EXPECT_EQ(list, (std::vector<Row>{{1, 11.0}, {2, 12.0}, {3, 13.0}, {4, 14.0}}));
    EXPECT_EQ(item_field("BK-001", "Lianikh"), QVariant(20.0));
}

TEST_F(ShopPasses, WithoutARateInTheRecordPricesAreDividedByTheItemsRate)
{
    // Field 4 is empty, so the item's stored 13 % is used: 11.30/1.13 = 10. The rate itself is
    // kept.
    take_products({product({{1, "EL-001"}, {5, "11,30"}})});  // EL-001 carries 13 %
    EXPECT_NEAR(item_field("EL-001", "Lianikh").toDouble(), 10, 1e-9);
    EXPECT_DOUBLE_EQ(item_field("EL-001", "fpaT").toDouble(), 13);
}

TEST_F(ShopPasses, PricesOffLeavesPricesAlone)
{
    // With setprice off a new item gets a NULL retail price and a purchase price of 0. EL-001
    // keeps its stored 12.90 and 7.50, and no price-list row is written.
    bridge->edit_config().setprice = false;
    take_products({product({{1, "NEW-P"}, {4, "24"}, {5, "50|1:40"}, {6, "30"}}),
                   product({{1, "EL-001"}, {5, "99"}, {6, "99"}})});
    EXPECT_EQ(item_field("NEW-P", "Lianikh"), QVariant());
    EXPECT_EQ(item_field("NEW-P", "Timh_s"), QVariant(0.0));  // still filled when empty
    EXPECT_DOUBLE_EQ(item_field("EL-001", "Lianikh").toDouble(), 12.90);
    EXPECT_DOUBLE_EQ(item_field("EL-001", "Timh_s").toDouble(), 7.50);
    EXPECT_EQ(count("ekptvseisgrammes"), 0);
}

TEST_F(ShopPasses, CustomFieldsAndNotesComeOutOfTheNotesField)
{
    // Custom field titles keyed by "Aa"; a match fills the column custom<Aa>.
    const std::pair<int, const char*> titles[] = {{3, "Χρώμα"}, {5, "Shelf Life"}, {25, "Extra"}};
    for (const auto& [aa, title] : titles)
        dbs->database().exec("insert into \"apouhkh_pedia\" (\"Aa\", \"Titlos\") values (?, ?)", {aa, title});
    // The literal "\n" separates lines. A line "Title:value" whose title matches leaves the notes,
    // with case and "_" against a blank not mattering. Its value ends at the next colon, so
    // ":dropped" is lost. The other lines are joined, each ending in "\r".
    take_products({product({{1, "NEW-CF"},
                            {3, "Χρώμα:κόκκινο\\nΠρώτη γραμμή\\nSHELF_life:12 months:dropped\\nextra:x\\nΔεύτερη"}})});
    EXPECT_EQ(item_field("NEW-CF", "custom3"), QVariant("κόκκινο"));
    EXPECT_EQ(item_field("NEW-CF", "custom5"), QVariant("12 months"));
    EXPECT_EQ(item_field("NEW-CF", "Shmeivseis"), QVariant("Πρώτη γραμμή\rΔεύτερη\r"));
}

TEST_F(ShopPasses, NotesAreMergedWithTheStoredOnes)
{
    struct Case {
        const char* name;
        QVariant stored;
        const char* sent;
        bool force;
        const char* after;
    };
    const Case cases[] = {
        {"stored notes that the new text carries on", "ABC", "ABCDEF", false, "ABCDEF\r"},
        {"stored notes as long or longer stay", "ABCDEFGH", "ABC", false, "ABCDEFGH"},
        {"forced, the new text replaces them", "ABCDEFGH", "ABC", true, "ABC\r"},
        {"other stored notes come first", "XY", "ABCD", false, "XYABCD\r"},
        {"no stored notes", QVariant(), "ABC", false, "ABC\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored notes are reset before each case, so the cases do not build on each other.
        dbs->database().exec("update \"apouhkh\" set \"Shmeivseis\"=? where \"Kvdikos\"=?", {c.stored, "EL-001"});
        bridge->edit_config().force_replace_notes = c.force;
        take_products({product({{1, "EL-001"}, {3, c.sent}})});
        EXPECT_EQ(item_field("EL-001", "Shmeivseis"), QVariant(QString::fromUtf8(c.after)));
    }
}

TEST_F(ShopPasses, UnitsAndItemGroupsAreFoundOrAdded)
{
    // Default unit 2 and a group prefix of "WEB " are used below.
    bridge->edit_config().defaultmonada = "2";
    bridge->edit_config().catprefix = "WEB ";
    const int units = count("monades"), groups = count("omades");
    // "κουτί" and "ΚΟΥΤΙ" are one unit, and "μέλι" and "Μέλι" are one group, "WEB ΜΕΛΙ", so each
    // table gains one row.
    take_products({product({{1, "NEW-U1"}, {8, "κουτί"}, {9, "μέλι"}}), product({{1, "NEW-U2"}, {8, "ΚΟΥΤΙ"}, {9, "Μέλι"}}),
                   product({{1, "NEW-U3"}})});
    // A new group belongs to the shop's category, which has no name: the next pass
    // must find it all the same.
    take_products({product({{1, "NEW-U4"}, {9, "ΜΕΛΙ"}})});

    EXPECT_EQ(count("monades"), units + 1);
    EXPECT_EQ(count("omades"), groups + 1);
    const QVariant unit = serial("monades", "Monades", "ΚΟΥΤΙ");
    const auto group = rows("select \"Aa\", \"Kathgoria\" from \"omades\" where \"Omada\"=?", {"WEB ΜΕΛΙ"});
    ASSERT_EQ(group.size(), 1u);
    // The new group's category is 0, and a later pass must still find the group under it.
    EXPECT_EQ(group[0][1], QVariant(0));
    for (const char* code : {"NEW-U1", "NEW-U2"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(item_field(code, "Monada"), unit);
        EXPECT_EQ(item_field(code, "Omada"), group[0][0]);
    }
    // With no unit field the default unit 2 is used. With no group field "Omada" stays NULL.
    EXPECT_EQ(item_field("NEW-U3", "Monada"), QVariant(2));  // no unit: the default one
    EXPECT_EQ(item_field("NEW-U3", "Omada"), QVariant());
    EXPECT_EQ(item_field("NEW-U4", "Omada"), group[0][0]);

    // Without a default unit the item keeps its own; without categories its group.
    bridge->edit_config().defaultmonada = "";
    // With no default unit and no forced categories, ME-100 keeps its unit 2 and group 2, and
    // "ΑΛΛΗ ΟΜΑΔΑ" is never added.
    bridge->edit_config().force_replace_categories = false;
    take_products({product({{1, "ME-100"}, {9, "ΑΛΛΗ ΟΜΑΔΑ"}})});
    EXPECT_EQ(item_field("ME-100", "Monada"), QVariant(2));
    EXPECT_EQ(item_field("ME-100", "Omada"), QVariant(2));
    EXPECT_EQ(count("omades"), groups + 1);
}

TEST_F(ShopPasses, ANewItemGetsTheDefaults)
{
    const QDate today = QDate::currentDate();
    // The weight "0,75" is read with a decimal comma as 0.75. Unit "ΧΡΕΩΣΗ" is stored as unit
    // 1000, and field 14 "0" clears the active flag.
    take_products({product({{1, "NEW-D1"}, {2, "Νέο είδος"}, {10, "photo.jpg"}, {11, "https://shop/x"}, {13, "0,75"}}),
                   product({{1, "NEW-D2"}, {8, "ΧΡΕΩΣΗ"}, {14, "0"}})});
    const QString columns = "\"Hmeromhnia\", \"internet\", \"Eggrafh\", \"Esoda\", \"Ejoda\", \"Pvlhseis\", "
                            "\"Diauesimothta\", \"posostokerdoys\", \"posokerdoys\", \"minquantity\", \"Timh_s\", "
                            "\"active\", \"scale\", \"color\", \"Perigrafh\", \"Fvtografia\", \"Url\", \"Baros\"";
    const auto first = rows("select " + columns + " from \"apouhkh\" where \"Kvdikos\"=?", {"NEW-D1"});
    ASSERT_EQ(first.size(), 1u);
    // Keyboard colour 2 for an ordinary unit, colour 3 for the charge unit checked below.
    const Row want{today, 1, today, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 0,
                   dbs->virtual_keyboard_colors[2], "ΝΕΟ ΕΙΔΟΣ", "photo.jpg", "https://shop/x", 0.75};
    EXPECT_EQ(first[0], want);
    // A charge unit has the other keyboard colour; field 14 sets the active flag.
    EXPECT_EQ(item_field("NEW-D2", "Monada"), QVariant(1000));
    EXPECT_EQ(item_field("NEW-D2", "color"), QVariant(dbs->virtual_keyboard_colors[3]));
    EXPECT_EQ(item_field("NEW-D2", "active"), QVariant(0));
}

// A failing VAT, price, unit or group step is logged with its code and the
// record goes on: the item is stored with what the later steps give it.
TEST_F(ShopPasses, TrappedStepsAreLoggedAndTheRecordGoesOn)
{
    struct Case {
        const char* name;
        QString line;
        int code;
        const char* defaultmonada = "";
    };
    const Case cases[] = {
        {"a VAT rate the database refuses", product({{1, "T-250"}, {4, "77"}, {5, "12,40"}, {8, "ΚΙΛΑ"}}), 250},
        {"a price list that is not a number", product({{1, "T-265A"}, {5, "12|x:5|2:7"}, {8, "ΚΙΛΑ"}}), 265},
        {"a default unit that is not a number", product({{1, "T-283"}}), 283, "abc"},  // the next record has a unit
        {"a group name too long with its prefix", product({{1, "T-299"}, {8, "ΚΙΛΑ"}, {9, QString(1000, 'G')}}), 299},
    };
    bridge->edit_config().catprefix = "WEB-";
    // The trigger refuses a rate of 77 in "fpa", so the VAT step of the first case fails inside
    // the database.
    dbs->database().exec("create exception no_such_rate 'no such VAT rate here'");
    dbs->database().exec("create trigger refuse_rate for \"fpa\" before insert as "
                         "begin if (new.\"Fpa\" = 77) then exception no_such_rate; end");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->edit_config().defaultmonada = c.defaultmonada;
        const qsizetype mark = dbs->disk_log.lines().size();
        // field(1) of the record is its item code, from which the "-NEXT" code is built.
        const QString code = PayloadRecord(c.line).field(1);
        // A second record follows each case, showing that the pass goes on: it gets unit "ΚΙΛΑ"
        // and group "WEB-ΜΕΛΙ".
        take_products({c.line, product({{1, code + "-NEXT"}, {8, "ΚΙΛΑ"}, {9, "ΜΕΛΙ"}})});
        const QStringList lines = log_since(mark);
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].endsWith(QString("|%1").arg(c.code))) << lines[0].toStdString();
        EXPECT_EQ(last.products.taken, 2);
        EXPECT_TRUE(confirmed("products"));
        EXPECT_EQ(item_field(code, "internet"), QVariant(1));
        EXPECT_EQ(item_field(code + "-NEXT", "Omada"), serial("omades", "Omada", "WEB-ΜΕΛΙ"));
        // The unit is not checked in case 283, the case whose unit step fails.
        if (c.code != 283) {
            EXPECT_EQ(item_field(code, "Monada"), QVariant(2));
        }
    }
    // The retail price before the bad entry was taken, the entry after it was not.
    EXPECT_DOUBLE_EQ(item_field("T-265A", "Lianikh").toDouble(), 12.0);
    EXPECT_EQ(one("select count(*) from \"ekptvseisgrammes\" e join \"apouhkh\" a on a.\"Aa\"=e.\"Eidos\" "
                  "where a.\"Kvdikos\"=?", {"T-265A"}),
              QVariant(0));
}

// Record 2 fails when its item is stored (its description does not fit), after
// its VAT rate, unit, group and price-list rows were made: none of them stays,
// record 3 is stored all the same and the page is not confirmed. Fixed, it goes through.
TEST_F(ShopPasses, AProductRecordThatFailsFailsAloneAndLeavesNothingOfItself)
{
    const int items = count("apouhkh"), rates = count("fpa"), units = count("monades"), groups = count("omades");
    const int history = count("history");
    auto second = [](const QString& description) {
        // A 2000-character description does not fit, so the failure comes only when the item is
        // written, after the rate, unit, group and two price-list rows were made.
        return product({{1, "NEW-F2"}, {2, description}, {3, "ΣΗΜΕΙΩΣΗ"}, {4, "7,5"}, {5, "10|1:9|2:8"}, {8, "ΠΑΚΕΤΟ"},
                        {9, "ΝΕΑ ΟΜΑΔΑ"}});
    };
    const QString ok1 = product({{1, "NEW-F1"}}), ok3 = product({{1, "NEW-F3"}});
    put_pages({}, {ok1, second(QString(2000, 'D')), ok3});
    last = bridge->download_pass();

    EXPECT_EQ(last.products.taken, 2);
    EXPECT_EQ(last.products.failed, 1);
    EXPECT_FALSE(confirmed("products"));
    EXPECT_EQ(count("apouhkh"), items + 2);
    EXPECT_FALSE(item_field("NEW-F2", "Aa").isValid());
    EXPECT_TRUE(item_field("NEW-F3", "Aa").isValid());
    // None of record 2's earlier rows stays: rates, units and groups keep their counts and there
    // is no price-list row.
    EXPECT_EQ(count("fpa"), rates);
    EXPECT_EQ(count("monades"), units);
    EXPECT_EQ(count("omades"), groups);
    EXPECT_EQ(count("ekptvseisgrammes"), 0);
    EXPECT_EQ(count("history"), history + 2);

    put_pages({}, {ok1, second("ΠΕΡΙΓΡΑΦΗ"), ok3});
    last = bridge->download_pass();
    EXPECT_TRUE(confirmed("products"));
    EXPECT_EQ(count("apouhkh"), items + 3);
    // 7.5 is added once, by the corrected record.
    EXPECT_EQ(one("select count(*) from \"fpa\" where \"Fpa\"=?", {7.5}), QVariant(1));
    EXPECT_EQ(item_field("NEW-F2", "Monada"), serial("monades", "Monades", "ΠΑΚΕΤΟ"));
    EXPECT_EQ(item_field("NEW-F2", "Omada"), serial("omades", "Omada", "ΝΕΑ ΟΜΑΔΑ"));
    EXPECT_EQ(one("select count(*) from \"ekptvseisgrammes\" e join \"apouhkh\" a on a.\"Aa\"=e.\"Eidos\" "
                  "where a.\"Kvdikos\"=?", {"NEW-F2"}),
              QVariant(2));
}

// An active flag that is not yes/no or a record with more fields than the
// header line (a ";" inside a value) fails that record alone; the page is not
// confirmed. A record with fewer fields reads the missing ones as empty.
TEST_F(ShopPasses, BadFlagsAndRecordsWithTooManyFieldsFailAlone)
{
    // The ";" inside a value makes 15 fields, one more than the header.
    const QString shifted = product({{1, "FL-6"}, {2, "ΜΕ ; ΕΡΩΤΗΜΑΤΙΚΟ"}});  // 15 fields
    // "1" sets active and " 0 " is trimmed to 0, while "ναι" and "2" fail their records. A 2-field
    // record reads the rest as empty. Result: 3 taken, 3 failed.
    take_products({product({{1, "FL-1"}, {14, "1"}}), product({{1, "FL-2"}, {14, "ναι"}}),
                   product({{1, "FL-3"}, {14, " 0 "}}), product({{1, "FL-4"}, {14, "2"}}), "FL-5;ΛΙΓΑ ΠΕΔΙΑ", shifted});
    EXPECT_EQ(last.products.taken, 3);
    EXPECT_EQ(last.products.failed, 3);
    EXPECT_FALSE(confirmed("products"));
    EXPECT_EQ(item_field("FL-1", "active"), QVariant(1));
    EXPECT_EQ(item_field("FL-3", "active"), QVariant(0));
    EXPECT_EQ(item_field("FL-5", "Perigrafh"), QVariant("ΛΙΓΑ ΠΕΔΙΑ"));
    for (const char* code : {"FL-2", "FL-4", "FL-6"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(item_field(code, "Aa").isValid());
    }

    const qsizetype mark = dbs->disk_log.lines().size();
    take_customers({customer({{1, "WEB-90"}}), customer({{1, "WEB-91"}, {3, "Α;Β"}})});
    EXPECT_EQ(last.customers.taken, 1);
    EXPECT_EQ(last.customers.failed, 1);
    EXPECT_FALSE(confirmed("customers"));
    const QStringList lines = log_since(mark);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("/customers.txt: line 3: 18 fields where the header line has 17")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("|4413")) << lines[0].toStdString();
}

// The product's numbers as shops write them: around a number, text is left
// out. A VAT rate or price whose meaning cannot be known costs its step alone
// (logged with the step's code, naming the item, field and value): the item is
// kept. A weight is no step of its own: it fails its record. A price that the
// settings never read is never looked at.
TEST_F(ShopPasses, ProductNumbersAreReadAsShopsWriteThemAndABadOneCostsItsStep)
{
    bridge->edit_config().setprice = true;
    // ekswmefpa off, so stored prices equal the numbers as written.
    bridge->edit_config().ekswmefpa = false;
    struct Case {
        Fields fields;
        const char* logged;  // the log line's text and code; empty: none
        double vat, price;   // as stored
        bool kept = true;
    };
    const Case cases[] = {
        {{{4, "24%"}, {5, "12,90€|1:11,50 €"}, {6, "3,50 €"}}, "", 24, 12.9},
        {{{4, "13 %"}, {5, "EUR 7.25"}}, "", 13, 7.25},
        {{{4, "1e2"}, {5, "12,40"}}, "field 4 vat: not a number: digits after the text that follows the number: '1e2'|250", 0, 12.4},
        {{{4, "-13"}, {5, "12,40"}}, "field 4 vat: a VAT rate cannot be negative: '-13'|250", 0, 12.4},
        {{{4, "24"}, {5, "1.234,50"}}, "field 5 prices: not a number: two decimal separators: '1.234,50'|265", 24, 0},
        {{{4, "24"}, {5, "12|2:nan"}}, "field 5 prices: not a number: 'nan'|265", 24, 12},
        {{{4, "24"}, {6, "2x3"}}, "field 6 purchase price: not a number", 24, 0},
        {{{4, "24"}, {13, "inf"}}, "13 weight 'inf': not a number", 0, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QString("NUM-%1").arg(++n);
        SCOPED_TRACE(code.toStdString());
        Fields fields = c.fields;
        // Starts from an empty 14-field record and fills the case's fields by position.
        QStringList record = product({{1, code}}).split(';');
        for (const auto& [at, text] : fields)
            record[at - 1] = text;
        const qsizetype mark = dbs->disk_log.lines().size();
        // Requests before this pass, so the confirm check sees only this pass.
        const qsizetype asked = shop.requests().size();
        // Each case is followed by a record that must always be stored with retail 12.40.
        take_products({record.join(';'), product({{1, code + "-OK"}, {4, "24"}, {5, "12,40"}})});
        EXPECT_EQ(last.products.taken, c.kept ? 2 : 1);
        EXPECT_EQ(last.products.failed, c.kept ? 0 : 1);
        EXPECT_EQ(shop.requests().mid(asked).contains("/products-ok.php"), c.kept);
        EXPECT_EQ(item_field(code, "Aa").isValid(), c.kept);
        EXPECT_DOUBLE_EQ(item_field(code + "-OK", "Lianikh").toDouble(), 12.4);
        const QStringList lines = log_since(mark);
        // An empty logged text means the pass must write no log line.
        if (*c.logged == 0) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        } else {
            ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.logged))) << lines[0].toStdString();
            if (c.kept) {
                EXPECT_TRUE(lines[0].contains("item " + code + ": ")) << lines[0].toStdString();
            }
        }
        if (c.kept) {
            EXPECT_DOUBLE_EQ(item_field(code, "fpaT").toDouble(), c.vat);
            EXPECT_DOUBLE_EQ(item_field(code, "Lianikh").toDouble(), c.price);
        }
    }
    EXPECT_DOUBLE_EQ(one("select \"fixedprice\" from \"ekptvseisgrammes\" where \"Ekptvseis\"=1 and \"Eidos\"=?",
                         {item_field("NUM-1", "Aa")}).toDouble(), 11.5);

    // Without setprice the price fields are text the connector never reads.
    bridge->edit_config().setprice = false;
    const qsizetype mark = dbs->disk_log.lines().size();
    take_products({product({{1, "NUM-ASK"}, {4, "24"}, {5, "κατόπιν ζήτησης"}, {6, "1.234,50"}})});
    EXPECT_EQ(last.products.taken, 1);
    EXPECT_TRUE(confirmed("products"));
    EXPECT_TRUE(log_since(mark).isEmpty()) << log_since(mark).join('\n').toStdString();
}

// A record that changes nothing writes no history row, also when its unit and
// item group were made by the pass the first time it came.
TEST_F(ShopPasses, AnUnchangedRecordWritesNoHistoryRow)
{
    // History must be recorded, otherwise the unchanged count proves nothing.
    ASSERT_TRUE(dbs->record_history);
    // Forced categories make the group step run on every pass, including the repeated ones.
    bridge->edit_config().force_replace_categories = true;
    const QStringList page{product({{1, "HIST-1"}, {2, "Μέλι"}, {4, "13"}, {8, "Βάζο ιστορικού"}, {9, "Ομάδα ιστορικού"}}),
                           customer({{1, "WEB-HIST"}})};
    // The first passes create the unit, the group, the item and the customer, and write history
    // rows.
    take_products({page[0]});
    take_customers({page[1]});
    const int history = count("history");
    ASSERT_GT(history, 0);
    // Two identical rounds afterwards must leave the history count where it was.
    for (int again = 0; again < 2; ++again) {
        take_products({page[0]});
        take_customers({page[1]});
    }
    EXPECT_EQ(count("history"), history) << one("select first 1 \"text\" from \"history\" order by \"Aa\" desc").toString().toStdString();
}

// A shop that writes ISO-8859-7 and says nothing of it: its Greek is read as
// Greek, not as the signs windows-1253 has at those bytes ("¶ΡΤΑ").
TEST_F(ShopPasses, AnIsoGreekPageWithoutACharsetIsReadAsGreek)
{
    const SingleByteCharset* iso = SingleByteCharset::named("iso-8859-7");
    ASSERT_NE(iso, nullptr);
    // The bytes are ISO-8859-7. The rule serves them as text/plain with no charset.
    shop.put("customers.txt", iso->encode(customers_header + customer({{1, "WEB-ISO"}, {3, "‘Ο Κήπος’"}, {7, "Άρτα"}})));
    shop.rules({"/customers.txt type=text/plain"});
    const qsizetype mark = dbs->disk_log.lines().size();
    last = bridge->download_pass();
    EXPECT_EQ(last.customers.taken, 1);
    // The curly quotes survive, and "Κήπος" is upper-cased without accents to "ΚΗΠΟΣ".
    EXPECT_EQ(customer_field("WEB-ISO", "Epiueto"), QVariant("‘Ο ΚΗΠΟΣ’"));
    EXPECT_EQ(one("select c.\"Onomasia\" from \"poleis\" c join \"pelates\" p on p.\"Polh\"=c.\"Aa\" where p.\"Kvdikos\"=?",
                  {"WEB-ISO"}),
              QVariant("ΑΡΤΑ"));
    // The pass logs the charset it chose, with code 880.
    EXPECT_FALSE(log_since(mark).filter("read as iso-8859-7").filter("|880").isEmpty()) << log_since(mark).join('\n').toStdString();
}

// A page whose last line is ";;;" (empty records) is read whole and confirmed.
TEST_F(ShopPasses, EmptyRecordsAreNoRecords)
{
    const qsizetype mark = dbs->disk_log.lines().size();
    // The ";;;" lines and the blank line between them count as neither taken nor failed, and
    // nothing is logged.
    shop.put("products.txt", products_header + product({{1, "EMPTY-1"}, {4, "24"}}) + "\r\n;;;\r\n\r\n;;;");
    last = bridge->download_pass();
    EXPECT_EQ(last.products.taken, 1);
    EXPECT_EQ(last.products.failed, 0);
    EXPECT_TRUE(confirmed("products"));
    EXPECT_TRUE(log_since(mark).isEmpty()) << log_since(mark).join('\n').toStdString();
}

// A page of junk cannot fill the log: twenty lines about its bad records, then
// one that says how many more there were.
TEST_F(ShopPasses, APageOfBadRecordsWritesABoundedLog)
{
    QStringList records;
    // "JUNK-i;x;y;z" has 4 fields, and 12 more separators make 16, beyond the header's 14.
    for (int i = 0; i < 500; ++i)
        records << QString("JUNK-%1;x;y;z").arg(i) + QString(12, ';');  // 16 fields: more than the header
    records << product({{1, "GOOD-1"}});
    const qsizetype mark = dbs->disk_log.lines().size();
    take_products(records);
    EXPECT_EQ(last.products.taken, 1);
    EXPECT_EQ(last.products.failed, 500);
    const QStringList lines = log_since(mark);
    // 20 lines about bad records plus one summary: 500 − 20 = 480 left out.
    ASSERT_EQ(lines.size(), 21) << lines.mid(0, 3).join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("/products.txt: line 2: 16 fields where the header line has 14")) << lines[0].toStdString();
    EXPECT_TRUE(lines[20].contains("/products.txt: 480 more lines about bad records of this page were left out of the log"))
        << lines[20].toStdString();
}

// A shop whose line 1 is a title or a blank line, not a header of fields: its
// records are read as they stand and the page is confirmed; the page says once
// that a ";" inside a value cannot be told apart there.
TEST_F(ShopPasses, APageWhoseFirstLineIsNoHeaderIsReadAsItStands)
{
    // A title, a blank line, and a 3-field line are all treated as no header.
    for (const char* first_line : {"ΠΕΛΑΤΕΣ", "", "Customers;updated;today"}) {
        SCOPED_TRACE(first_line);
        const qsizetype asked = shop.requests().size();
        // The second record has 19 fields, two more than the customer width, and is still taken,
        // since there is no header to check it against.
        shop.put("customers.txt", QString::fromUtf8(first_line) + "\r\n" +
                                      QStringList{customer({{1, "WEB-70"}, {3, "ΠΡΩΤΟΣ"}}),
                                                  customer({{1, "WEB-71"}, {3, "ΔΕΥΤΕΡΟΣ"}, {17, "ΤΘ 5"}}) + ";;"}
                                          .join("\r\n"));
        const qsizetype mark = dbs->disk_log.lines().size();
        last = bridge->download_pass();
        EXPECT_EQ(last.customers.taken, 2);
        EXPECT_EQ(last.customers.failed, 0);
        EXPECT_TRUE(shop.requests().mid(asked).contains("/customers-ok.php"));
        const QStringList lines = log_since(mark);
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains("/customers.txt: line 1 is not a header of fields")) << lines[0].toStdString();
    }
}

TEST_F(ShopPasses, ProductTextsAreValuesNeverStatements)
{
    bridge->edit_config().kefalaia = false;
    // Both the prefix and the custom field title contain apostrophes, so the group name and the
    // title match travel as values too.
    bridge->edit_config().catprefix = "p'";
    dbs->database().exec("insert into \"apouhkh_pedia\" (\"Aa\", \"Titlos\") values (?, ?)", {4, "O'Brien"});
    const QString sql = "') or 1=1 delete from \"apouhkh\" --";
    auto text = [&](int field) { return QString("f%1 O'Brien%2").arg(field).arg(sql); };
    const QString code = text(1);
    // Field 1 is "code|purchase code". Field 3's first line matches the title "O'Brien" regardless
    // of case and fills custom4. Field 5's price-list number is SQL text, and field 13 sets weight
    // 1.
    const QString line = product({{1, code + '|' + text(12)}, {2, text(2)}, {3, "o'brien:v'" + sql + "\\n" + text(3)},
                                  {4, "24"}, {5, "12|1' or '1'='1:5"}, {6, "6"}, {8, text(8)}, {9, text(9)},
                                  {10, text(10)}, {11, text(11)}, {13, "1"}});
    const int items = count("apouhkh");
    const qsizetype mark = dbs->disk_log.lines().size();

    watch_statements();
    // Driven directly, without the page, so apostrophes are stored as sent.
    ProductPass pass(*dbs, *bridge);
    pass.begin();
    ASSERT_TRUE(pass.record(line));
    pass.end();
    dbs->database().monitor = nullptr;

    EXPECT_EQ(count("apouhkh"), items + 1);
    const std::pair<const char*, QString> stored[] = {
        {"Kvdikos_s", text(12)}, {"Perigrafh", text(2)}, {"custom4", "v'" + sql}, {"Shmeivseis", text(3) + '\r'},
        {"Fvtografia", text(10)}, {"Url", text(11)}};
    for (const auto& [column, value] : stored) {
        SCOPED_TRACE(column);
        EXPECT_EQ(item_field(code, column), QVariant(value));
    }
    EXPECT_EQ(one("select m.\"Monades\" from \"monades\" m join \"apouhkh\" a on a.\"Monada\"=m.\"Aa\" where a.\"Kvdikos\"=?",
                  {code}),
              QVariant(text(8)));
    EXPECT_EQ(one("select g.\"Omada\" from \"omades\" g join \"apouhkh\" a on a.\"Omada\"=g.\"Aa\" where a.\"Kvdikos\"=?",
                  {code}),
              QVariant("p'" + text(9)));
    // Numbers are read as numbers; the price list's number is not one.
    EXPECT_DOUBLE_EQ(item_field(code, "fpaT").toDouble(), 24);
    // Rate 24 divides the retail price: 12 × 100 / 124.
    EXPECT_NEAR(item_field(code, "Lianikh").toDouble(), 12.0 * 100 / 124, 1e-9);
    const QStringList lines = log_since(mark);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    // The price-list step alone fails with 265, and the item is still stored.
    EXPECT_TRUE(lines[0].endsWith("|265")) << lines[0].toStdString();
    ASSERT_FALSE(statements.isEmpty());
    for (const QString& s : statements)
        EXPECT_FALSE(s.contains("Brien") || s.contains("--") || s.contains("'1'")) << s.toStdString();
}

}  // namespace
}  // namespace qb::test
