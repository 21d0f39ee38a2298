// The download pass's customers and products pages, each figure beside a floor
// measured in the same run: the same statements written by hand as prepared
// statements, one transaction per record, on a database prepared the same way.
//   (a) a 10,000-record products page into a database without those items, then
//       the same page again as updates. Goal: at least 500 products/s.
//   (b) a 2,000-record customers page with duplicate merging on (one record in
//       four merges an existing customer) against a table of 20,000 customers,
//       and again against 2,000: customers/s (goal: at least 50) and how the time
//       per customer grows with the table.
// Pages come from the test shop on loopback, as in a real pass.
//   bench_passes [products] [customers]    defaults: 10000 2000

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/connector.h"
#include "bridge/shop_exchange.h"
#include "bridge/shop_passes.h"
#include "calc/calculations.h"
#include "common/ini_file.h"
#include "data/schema.h"
#include "data/data_module.h"

using namespace qb;
using Clock = std::chrono::steady_clock;

namespace {

// Every message goes to stderr, and every question the pass asks is answered no, so a run never
// waits for anyone.
struct Quiet : Notifier {
    void information(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void warning(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    bool question(const QString&) override { return false; }
};

// Wall time of one call of work, on the steady clock, so a change of the system clock during a run
// does not skew the figure.
double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Header lines as wide as the records: a record with more fields than its
// page's header is rejected.
const char* const products_header = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ;ΣΗΜΕΙΩΣΕΙΣ;ΦΠΑ;ΤΙΜΕΣ;ΤΙΜΗ2;;ΜΟΝΑΔΑ;ΟΜΑΔΑ;ΕΙΚΟΝΑ;URL;;ΒΑΡΟΣ;ΕΝΕΡΓΟ\r\n";
// Seventeen fields, the same count as each record customers_page writes, so no customer record is
// rejected for being wider than its header.
const char* const customers_header =
    "ΚΩΔΙΚΟΣ;ΟΝΟΜΑ;ΕΠΩΝΥΜΟ;ΔΙΕΥΘΥΝΣΗ;ΤΚ;;ΠΟΛΗ;ΠΕΡΙΟΧΗ;ΤΗΛΕΦΩΝΟ;;EMAIL;;ΔΟΥ;;ΕΠΑΓΓΕΛΜΑ;;\r\n";
// Picked by record number modulo 3, so the units repeat in this order down the page.
const char* const units[] = {"ΤΕΜΑΧΙΑ", "ΚΙΛΑ", "ΛΙΤΡΑ"};

// Zero-padded to five digits: product 42 is "P-00042"; the floor looks items up by the same code
// the page carries.
QString product_code(int i) { return QStringLiteral("P-%1").arg(i, 5, 10, QChar('0')); }
// The seeded customers' codes, padded to six digits: customer 7 is "C000007".
QString customer_code(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QChar('0')); }
// Padded like the code, so each seeded surname is distinct and the floor's map of surnames holds
// one customer per name: customer 800 is "ΕΠΩΝΥΜΟ 000800".
QString surname(int i) { return QStringLiteral("ΕΠΩΝΥΜΟ %1").arg(i, 6, 10, QChar('0')); }

// A record of every field the pass reads: VAT 24 %, a retail price and one
// price list, a custom field and a notes line, one of three units, ten groups.
QByteArray products_page(int records)
{
    // The header comes first, then one line per record, each ending in CRLF like the header.
    QByteArray page(products_header);
    // The first arg fills %1, the next fills both %2, then the unit and the group: record 42
    // becomes "P-00042|S-42;Είδος δοκιμής 42;…;ΤΕΜΑΧΙΑ;Ομάδα 2;p42.jpg;…".
    for (int i = 0; i < records; ++i)
        page += QStringLiteral("%1|S-%2;Είδος δοκιμής %2;Χρώμα:κόκκινο\\nΣημείωση;24;12,40|1:11,50;6,20;;%3;Ομάδα %4;"
                               "p%2.jpg;https://shop.example/p/%2;;0,5;1\r\n")
                    .arg(product_code(i)).arg(i).arg(QLatin1String(units[i % 3])).arg(i % 10)
                    .toUtf8();
    return page;
}

// Customer records; every fourth names an existing customer under a shop code.
bool is_duplicate(int record) { return record % 4 == 0; }
// Spreads the duplicates over the table: record 4 against 2,000 customers names customer 28,
// record 400 names 2800 % 2000 = 800.
int duplicate_of(int record, int table) { return record * 7 % table; }

// The page carries no table; the table argument only chooses which seeded customer each duplicate
// names.
QByteArray customers_page(int records, int table)
{
    QByteArray page(customers_header);
    for (int j = 0; j < records; ++j) {
        // A duplicate carries the surname and street that add_customers gave customer k; any other
        // record gets a "ΝΕΟΣ" surname absent from the table.
        const bool dup = is_duplicate(j);
        const int k = duplicate_of(j, table);
        // Phones are 69 followed by the record number in eight digits, unlike the seeded 210
        // numbers, so a merge has a second phone to add.
        page += QStringLiteral("WEB-%1;Όνομα;%2;%3;10563;;Αθήνα;Περιοχή;69%4;;web%1@example.gr;;ΚΑΛΑΜΑΤΑΣ;;ΙΔΙΩΤΗΣ;;\r\n")
                    .arg(j, 5, 10, QChar('0'))
                    .arg(dup ? surname(k) : QStringLiteral("ΝΕΟΣ %1").arg(j, 5, 10, QChar('0')))
                    .arg(dup ? QStringLiteral("ΟΔΟΣ %1").arg(k) : QStringLiteral("ΝΕΑ ΟΔΟΣ %1").arg(j))
                    .arg(j, 8, 10, QChar('0'))
                    .toUtf8();
    }
    return page;
}

// table customers of the shop's relation, and a document for every tenth.
void add_customers(fb::Attachment& db, int table)
{
    // All seeded rows go in one transaction, committed once at the end.
    fb::Transaction tr(db);
    fb::Statement insert(tr, "insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Onoma\", \"Epiueto\", \"Dieyuynsh\", \"Perioxh\", "
                             "\"Thlefvno\", \"Eidosp\", \"active\") values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    fb::Statement doc(tr, "insert into \"pvlhseis\" (\"Aa\", \"Parastatiko\", \"Kvdikospelath\", \"Hmeromhnia\") "
                          "values (?, ?, ?, ?)");
    for (int i = 0; i < table; ++i) {
        // Customer i gets serial 1000 + i and customer type 3, the type the floor's duplicate
        // search asks for.
        insert.bind_all({1000 + i, customer_code(i), QStringLiteral("ΟΝΟΜΑ"), surname(i), QStringLiteral("ΟΔΟΣ %1").arg(i),
                         QStringLiteral("ΠΕΡΙΟΧΗ"), QStringLiteral("210%1").arg(i, 7, 10, QChar('0')), 3, 1});
        insert.execute();
        // Every tenth customer gets a document that names it as its customer, so some merges have
        // documents to move.
        if (i % 10 == 0) {
            doc.bind_all({1000 + i, 2, 1000 + i, QDateTime(QDate(2025, 1, 1), QTime(9, 0))});
            doc.execute();
        }
    }
    tr.commit();
    // Restarts the serials well above the seeded 1000 to 1000 + table - 1, so customers the pass
    // or floor create cannot take a seeded serial while the table is under about 99,000.
    db.execute_immediate("alter sequence \"gen_pelates_id\" restart with 100000");
    db.execute_immediate("alter sequence \"gen_pvlhseis_id\" restart with 100000");
}

// A program folder whose settings point at a fresh demo database; prepare adds rows.
struct Home {
    QString folder;
    fb::ConnectParams params;
    // prepare runs on the new database's attachment, held only within this constructor, before the
    // settings file points the program at that database.
    Home(const QString& where, const std::function<void(fb::Attachment&)>& prepare)
        : folder(where)
    {
        QDir().mkpath(folder + "/dbs");
        params.path = folder + "/dbs/main.fdb";
        fb::Attachment db = create_erp_database(params, true);
        if (prepare)
            prepare(db);
        // The settings the connector later reads from the folder given as its home.
        IniValue(folder + "/settings.ini", "DB", "path", params.path, IniMode::write);
        IniValue(folder + "/settings.ini", "General", "Logs", "0", IniMode::write);
    }
};

// The pass as the program runs it; returns the seconds of each page load given.
std::vector<double> run_passes(const Home& home, const std::vector<std::pair<QString, QString>>& pages, int* taken)
{
    // A new connector for each call, started before any page, so its start-up falls outside the
    // timed loads.
    Quiet notifier;
    StartOptions options;
    options.home = home.folder;
    options.user = "bench";
    options.notifier = &notifier;
    Connector connector(options);
    connector.start();
    ShopExchange& bridge = connector.exchange();
    std::vector<double> took;
    // Each pair is customers URL then products URL; an empty one leaves that page out of the pass.
    for (const auto& [customers_url, products_url] : pages) {
        bridge.edit_config().modifiedcustomers = customers_url;
        bridge.edit_config().modifiedproducts = products_url;
        DownloadResult pass;
        // Only download_pass is timed; the URLs are set just before.
        took.push_back(seconds([&] { pass = bridge.download_pass(); }));
        *taken = pass.customers.taken + pass.products.taken;
    }
    return took;
}

// ---- the floors: the pass's statements by hand -----------------------------------------

struct Prepared {
    // Statements are prepared in this transaction and committed by the caller before timing
    // starts, so preparing is never measured.
    fb::Transaction prepare;
    // Held by pointer so the references add returns stay valid when the vector grows; declared
    // after prepare, so they are destroyed before it.
    std::vector<std::unique_ptr<fb::Statement>> all;
    explicit Prepared(fb::Attachment& db) : prepare(db) {}
    fb::Statement& add(const char* sql)
    {
        all.push_back(std::make_unique<fb::Statement>(prepare, QString::fromUtf8(sql)));
        return *all.back();
    }
    // Each record's transaction is given to every statement before that record's work, since one
    // transaction per record is committed.
    void use(fb::Transaction& tr)
    {
        for (auto& s : all)
            s->use_transaction(tr);
    }
};

// Returns whether the statement gave any row, copying column 0 of the first row when first is
// given; the remaining rows are read and the cursor closed so the same statement can be opened
// again for the next record.
bool fetch_one(fb::Statement& st, const std::vector<QVariant>& params, QVariant* first = nullptr)
{
    st.bind_all(params);
    st.open();
    const bool found = st.fetch();
    if (found && first)
        *first = st.value(0);
    while (st.fetch()) {}
    st.close_cursor();
    return found;
}

// Per record: find the item by code or barcode, a serial for a new one, its
// price-list row found and written, its history read and written, the item written.
double products_floor(fb::Attachment& db, int records, bool updates)
{
    Prepared p(db);
    fb::Statement& find = p.add("select * from \"apouhkh\" where upper(\"apouhkh\".\"Kvdikos\")=? or \"apouhkh\".\"Aa\" = "
                                "(select first 1 bc.\"product_id\" from \"barcodes\" bc where bc.\"barcode\"=?)");
    fb::Statement& next_item = p.add("select gen_id(\"gen_apouhkh_id\", 1) from RDB$DATABASE");
    fb::Statement& list_find = p.add("select first 1 \"Aa\" from \"ekptvseisgrammes\" where \"Ekptvseis\"=? and \"Eidos\"=?");
    fb::Statement& next_list = p.add("select gen_id(\"gen_ekptvseisgrammes_id\", 1) from RDB$DATABASE");
    fb::Statement& list_insert = p.add("insert into \"ekptvseisgrammes\" (\"Aa\", \"Eidos\", \"Ekptvseis\", \"Kathgoria\", "
                                       "\"Omada\", \"modified\", \"fixed\", \"fixedprice\", \"Poso\") values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    fb::Statement& list_update = p.add("update \"ekptvseisgrammes\" set \"Eidos\"=?, \"Ekptvseis\"=?, \"Kathgoria\"=?, "
                                       "\"Omada\"=?, \"modified\"=?, \"fixed\"=?, \"fixedprice\"=?, \"Poso\"=? where \"Aa\"=?");
    fb::Statement& history = p.add("select first 10 * from \"history\" hh where hh.\"id\"=? and hh.\"type\"=? order by \"Aa\"");
    fb::Statement& history_insert = p.add("insert into \"history\" (\"text\", \"id\", \"type\", \"user\") values (?, ?, ?, ?)");
    fb::Statement& item_insert = p.add(
        "insert into \"apouhkh\" (\"Kvdikos\", \"Perigrafh\", \"fpaT\", \"Lianikh\", \"Hmeromhnia\", \"Monada\", \"Url\", "
        "\"Shmeivseis\", \"Eggrafh\", \"Fvtografia\", \"Omada\", \"Aa\", \"Kvdikos_s\", \"Diauesimothta\", \"Pvlhseis\", "
        "\"Timh_s\", \"Esoda\", \"Ejoda\", \"Baros\", \"posostokerdoys\", \"posokerdoys\", \"minquantity\", \"modified\", "
        "\"active\", \"scale\", \"internet\", \"color\", \"custom3\") "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    fb::Statement& item_update = p.add("update \"apouhkh\" set \"modified\" = ? where \"Aa\" = ?");
    p.prepare.commit();

    const QVariant none;
    const QDate today = QDate::currentDate();
    // The timed part starts here: one transaction per record, committed at its end.
    return seconds([&] {
        for (int i = 0; i < records; ++i) {
            fb::Transaction tr(db);
            p.use(tr);
            const QString code = product_code(i);
            QVariant aa;
            // The code is bound twice, once for the code and once for the barcode subquery.
            const bool found = fetch_one(find, {code, code}, nullptr);
            // A mismatch is printed, not fatal: a new-item run should find nothing, an update run
            // should find each item.
            if (found != updates)
                std::fprintf(stderr, "floor: item %s %s\n", qPrintable(code), found ? "found" : "missing");
            if (!updates) {
                next_item.execute();
                aa = next_item.value(0);
            } else {
                aa = i + 100;  // the serials given on the first run
            }
            const QDateTime now = QDateTime::currentDateTime();
            QVariant list_aa;
            // The page's price-list price 11,50 taken net of its 24 % VAT: 11.50 × 100 / 124 ≈
            // 9.27, stored as both the fixed and the plain amount.
            const double price = 11.50 * 100 / 124;
            // On the new-item run no row exists for list 1 and the item, so one is inserted with a
            // fresh serial; on the update run the same row is found and updated.
            if (fetch_one(list_find, {1, aa}, &list_aa)) {
                list_update.bind_all({aa, 1, none, none, now, 1, price, price, list_aa});
                list_update.execute();
            } else {
                next_list.execute();
                list_insert.bind_all({next_list.value(0), aa, 1, none, none, now, 1, price, price});
                list_insert.execute();
            }
            // The history is always read, but written only for new items that have none.
            const bool has_history = fetch_one(history, {aa, 2});
            if (!updates) {
                if (!has_history) {
                    history_insert.bind_all({QStringLiteral(":0:%1\r:1:ΕΙΔΟΣ ΔΟΚΙΜΗΣ %2\r").arg(code).arg(i), aa, 2, -1});
                    history_insert.execute();
                }
                item_insert.bind_all({code, QStringLiteral("ΕΙΔΟΣ ΔΟΚΙΜΗΣ %1").arg(i), 24.0, 10.0, today, 1 + i % 3,
                                      QStringLiteral("https://shop.example/p/%1").arg(i), QStringLiteral("Σημείωση\r"), today,
                                      QStringLiteral("p%1.jpg").arg(i), 5 + i % 10, aa, QStringLiteral("S-%1").arg(i), 0.0,
                                      0.0, 5.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, now, 1, 0, 1, 0x00E8CAF4,
                                      QStringLiteral("κόκκινο")});
                item_insert.execute();
            } else {
                // An update touches only the modified stamp of the item.
                item_update.bind_all({now, aa});
                item_update.execute();
            }
            tr.commit();
        }
    });
}

// Per record: find the customer by code, a serial, its history read and written,
// the customer written and read back, the duplicate search (on the one customer
// a map of the table's surnames, read once, names); for a duplicate the kept
// customer's phone stored, its documents moved and the duplicate deleted.
double customers_floor(fb::Attachment& db, int records, int table)
{
    Prepared p(db);
    fb::Statement& find = p.add("select * from \"pelates\" where upper(\"Kvdikos\")=?");
    fb::Statement& next = p.add("select gen_id(\"gen_pelates_id\", 1) from RDB$DATABASE");
    fb::Statement& history = p.add("select first 10 * from \"history\" hh where hh.\"id\"=? and hh.\"type\"=? order by \"Aa\"");
    fb::Statement& history_insert = p.add("insert into \"history\" (\"text\", \"id\", \"type\", \"user\") values (?, ?, ?, ?)");
    fb::Statement& insert = p.add(
        "insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Onoma\", \"Epiueto\", \"Dieyuynsh\", \"Perioxh\", \"Polh\", \"Tk\", "
        "\"Thlefvno\", \"Kinhto\", \"Email\", \"Doy\", \"Hmeromhnia\", \"Eidosp\", \"Epaggelma\", \"Ypoloipo\", \"foros\", "
        "\"modified\", \"taxob\", \"active\", \"no_loyalties\") "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    fb::Statement& reread = p.add("select * from \"pelates\" where \"pelates\".\"Aa\"=?");
    fb::Statement& search = p.add(
        "select * from \"pelates\" where \"pelates\".\"Aa\"<>? and\n\"pelates\".\"Eidosp\"=? and\n"
        "upper(\"pelates\".\"Epiueto\") like upper(cast(? as varchar(8191)))\n"
        "and upper(\"pelates\".\"Onoma\") like upper(cast(? as varchar(8191)))\n"
        "and upper(\"pelates\".\"Dieyuynsh\") like upper(cast(? as varchar(8191)))\n"
        "and upper(\"pelates\".\"Perioxh\") like upper(cast(? as varchar(8191)))\n"
        "and \"pelates\".\"Aa\" in (?)");
    fb::Statement& store = p.add("update \"pelates\" set \"Thlefvno\" = ? where \"Aa\" = ?");
    fb::Statement& move1 = p.add("update \"pvlhseis\" set \"Kvdikospelath\"=? where \"Kvdikospelath\"=?");
    fb::Statement& move2 = p.add("update \"pvlhseis\" set \"Sxetiko\"=? where \"Sxetiko\"=?");
    fb::Statement& move3 = p.add("update \"pvlhseis\" set \"Paradosh\"=? where \"Paradosh\"=?");
    fb::Statement& remove = p.add("delete from \"pelates\" where \"Aa\"=?");
    p.prepare.commit();

    // The timed part includes reading the surnames map, since the pass must also learn the table.
    return seconds([&] {
        // The surnames of the table, read once: the customer a record duplicates
        // is known without reading the table again.
        QHash<QString, QVariant> by_surname;
        {
            fb::Transaction tr(db);
            // Keyed by upper-cased surname; QHash::insert keeps the last customer of a repeated
            // name, and seeded surnames never repeat.
            for (const auto& row : fb::query_rows(tr, "select upper(\"Epiueto\"), \"Aa\" from \"pelates\""))
                by_surname.insert(row[0].toString(), row[1]);
            tr.commit();
        }
        for (int j = 0; j < records; ++j) {
            fb::Transaction tr(db);
            p.use(tr);
            // The same shop codes customers_page writes, record for record.
            const QString code = QStringLiteral("WEB-%1").arg(j, 5, 10, QChar('0'));
            const bool dup = is_duplicate(j);
            const int k = duplicate_of(j, table);
            const QString last = dup ? surname(k) : QStringLiteral("ΝΕΟΣ %1").arg(j, 5, 10, QChar('0'));
            const QString street = dup ? QStringLiteral("ΟΔΟΣ %1").arg(k) : QStringLiteral("ΝΕΑ ΟΔΟΣ %1").arg(j);
            const QString phone = QStringLiteral("69%1").arg(j, 8, 10, QChar('0'));
            // Each record is looked up by its code and then given a new serial, as a new customer.
            fetch_one(find, {code});
            next.execute();
            const QVariant aa = next.value(0);
            // Type 1 is the customers' history, beside type 2 for items in products_floor.
            fetch_one(history, {aa, 1});
            history_insert.bind_all({QStringLiteral(":1:%1\r:3:ΟΝΟΜΑ\r:4:%2\r").arg(code, last), aa, 1, -1});
            history_insert.execute();
            const QDateTime now = QDateTime::currentDateTime();
            insert.bind_all({aa, code, QStringLiteral("ΟΝΟΜΑ"), last, street, QStringLiteral("ΠΕΡΙΟΧΗ"), 1,
                             QStringLiteral("10563"), phone, QString(), QStringLiteral("web%1@example.gr").arg(j), 4,
                             QDate::currentDate(), 3, 1, 0.0, 0, now, 1, 1, 0});
            insert.execute();
            fetch_one(reread, {aa});
            QVariant other;
            // Records whose surname is not in the map, the "ΝΕΟΣ" ones, skip the search query
            // entirely.
            const QVariant candidate = by_surname.value(last);
            const bool found = !candidate.isNull()
                               && fetch_one(search, {aa, 3, QString(last).replace(' ', '%'), QStringLiteral("%ΟΝΟΜΑ%"),
                                                     '%' + QString(street).replace(' ', '%') + '%',
                                                     QStringLiteral("%ΠΕΡΙΟΧΗ%"), candidate},
                                            &other);
            if (found != dup)
                std::fprintf(stderr, "floor: record %d %s\n", j, found ? "found a duplicate" : "missed its duplicate");
            if (found) {
                // The new phone followed by the kept customer's seeded phone: record 4 with k = 28
                // stores "6900000004,2100000028".
                store.bind_all({phone + ",210" + QStringLiteral("%1").arg(k, 7, 10, QChar('0')), aa});
                store.execute();
                // Documents naming the duplicate as customer, related party or delivery all move
                // to the new serial before the duplicate is deleted.
                for (fb::Statement* move : {&move1, &move2, &move3}) {
                    move->bind_all({aa, other});
                    move->execute();
                }
                remove.bind_all({other});
                remove.execute();
            }
            tr.commit();
        }
    });
}

QString shop_url(QProcess& shop, const QString& root)
{
    shop.setProgram(QStringLiteral(QB_TEST_SHOP_PATH));
    shop.setArguments({"--root", root});
    shop.setProcessChannelMode(QProcess::MergedChannels);
    shop.start();
    shop.waitForReadyRead(10000);
    return QString::fromUtf8(shop.readAll()).section("listening on ", 1).section('/', 0, 2);
}

void write(const QString& file, const QByteArray& bytes)
{
    // Opening and writing are not checked; a failure leaves the shop serving a missing or short
    // file.
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Seconds of the whole pass and of the whole floor for one table size.
struct CustomerFigures {
    double pass_s, floor_s;
};

CustomerFigures customers_scenario(const QString& dir, const QString& url, int records, int table)
{
    // One page file per table size, because the duplicates a page names depend on the table.
    const QString page = QStringLiteral("customers_%1.txt").arg(table);
    write(dir + "/shop/" + page, customers_page(records, table));
    // The pass and the floor each get their own database seeded with the same table, so both start
    // from the same rows.
    Home home(dir + QStringLiteral("/customers_%1").arg(table), [&](fb::Attachment& db) { add_customers(db, table); });
    int taken = 0;
    CustomerFigures f{};
    // One page, customers only: the empty products URL leaves products out.
    f.pass_s = run_passes(home, {{url + '/' + page, QString()}}, &taken)[0];
    if (taken != records)
        std::fprintf(stderr, "customers: %d of %d taken\n", taken, records);
    fb::ConnectParams floor_params;
    floor_params.path = dir + QStringLiteral("/customers_floor_%1.fdb").arg(table);
    // The floor needs no connector, only a database created the same way as the pass's.
    fb::Attachment floor_db = create_erp_database(floor_params, true);
    add_customers(floor_db, table);
    f.floor_s = customers_floor(floor_db, records, table);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Program data of the runs goes to a folder under the system temp path rather than the user's
    // own.
    qputenv("APPDATA", QDir::tempPath().toUtf8() + "/quillbay-bench-appdata");
    // A non-numeric argument becomes 0; for customers that skips part (b).
    const int products = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int customers = argc > 2 ? std::atoi(argv[2]) : 2000;

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("shop"));
    write(dir.filePath("shop/products.txt"), products_page(products));
    write(dir.filePath("shop/ok.txt"), "OK");
    write(dir.filePath("shop/shop.conf"), "/products.txt file=products.txt type=text/plain;charset=utf-8\n");
    QProcess shop;
    const QString url = shop_url(shop, dir.filePath("shop"));
    // Kills the shop on every return from main, including the early one; declared after dir, it
    // runs before the temporary folder the shop serves is removed.
    struct EndShop {
        QProcess& shop;
        ~EndShop()
        {
            shop.kill();
            shop.waitForFinished();
        }
    } end_shop{shop};

    // (a) products: new items, then the same page as updates.
    {
        // Items are numbered from 100 in both databases; custom field 3 is the colour.
        auto numbered = [](fb::Attachment& db) {
            // Applied to both the pass's and the floor's database, so items get the same serials
            // in each.
            db.execute_immediate("alter sequence \"gen_apouhkh_id\" restart with 99");
            db.execute_immediate("insert into \"apouhkh_pedia\" (\"Aa\", \"Titlos\") values (?, ?)",
                                 {3, QStringLiteral("Χρώμα")});
        };
        Home home(dir.filePath("products"), numbered);
        int taken = 0;
        // The same page twice: the first pass creates the items, the second finds them all and
        // updates; taken counts the second.
        const std::vector<double> pass = run_passes(home, {{QString(), url + "/products.txt"}, {QString(), url + "/products.txt"}},
                                                    &taken);
        if (taken != products)
            std::fprintf(stderr, "products: %d of %d taken\n", taken, products);
        fb::ConnectParams floor_params;
        floor_params.path = dir.filePath("products_floor.fdb");
        fb::Attachment floor_db = create_erp_database(floor_params, true);
        numbered(floor_db);
        const double floor_new = products_floor(floor_db, products, false);
        const double floor_update = products_floor(floor_db, products, true);
        // Ratio is pass seconds over floor seconds: 1.00 means the pass costs no more than the
        // hand-written statements.
        std::printf("(a) %d products, new items: pass %.0f products/s (%.2f s), floor %.0f products/s (%.2f s), "
                    "ratio %.2f (goal >= 500 products/s)\n",
                    products, products / pass[0], pass[0], products / floor_new, floor_new, pass[0] / floor_new);
        std::printf("    the same page as updates: pass %.0f products/s (%.2f s), floor %.0f products/s (%.2f s), ratio %.2f\n",
                    products / pass[1], pass[1], products / floor_update, floor_update, pass[1] / floor_update);
        std::fflush(stdout);
    }

    // (b) customers with duplicate merging against a large and a small table.
    if (customers <= 0)
        return 0;
    // 20,000 seeded customers, beside 2,000 below, with the same page size.
    const CustomerFigures large = customers_scenario(dir.path(), url, customers, 20000);
    std::printf("(b) %d customers against 20,000, merging on: pass %.1f customers/s (%.2f s), floor %.1f customers/s "
                "(%.2f s), ratio %.2f (goal >= 50 customers/s)\n",
                customers, customers / large.pass_s, large.pass_s, customers / large.floor_s, large.floor_s,
                large.pass_s / large.floor_s);
    std::fflush(stdout);
    const CustomerFigures small = customers_scenario(dir.path(), url, customers, 2000);
    std::printf("    %d customers against 2,000: pass %.1f customers/s (%.2f s), floor %.1f customers/s (%.2f s), "
                "ratio %.2f\n",
                customers, customers / small.pass_s, small.pass_s, customers / small.floor_s, small.floor_s,
                small.pass_s / small.floor_s);
    // Both runs take the same number of records, so the ratio of total times is also the ratio of
    // time per customer: 1.00 means no growth with the table.
    std::printf("    time per customer, 20,000 / 2,000 customers in the table: pass %.2f, floor %.2f\n",
                large.pass_s / small.pass_s, large.floor_s / small.floor_s);
    return 0;
}
