// The synchronisation cycle end to end: 500 orders of 5 lines (50 distinct
// items) from the test shop on loopback into an embedded database that already
// holds a history of document lines, beside a floor: the same database work as
// plain prepared statements (per order one transaction with the document, the
// counter, the lines, the movements and the totals; then one with an analysis
// and the update of each line's item), and the same pages as plain GETs of
// Qt's network layer (the order's confirmation after its document, its stock
// figures side by side after its items). The floor's database and page times
// are printed apart, and the ratio to the database alone too. Run for 20,000
// and for 200,000 lines of history; every ordered item has the same 200 history
// lines in both, the rest belong to other items, so the difference shows what
// the table's size costs. The process's resident size is printed before and
// after each cycle, and its peak: run with fewer orders to see that it follows
// the order tables only. With --statements the cycle's ten costliest statements
// are printed too; with --latency MS the shop answers every confirmation and
// stock figure that much later, as a shop far away does: the serial floor waits
// for each order's pages in turn, while the cycle sends them as it imports the
// next orders, so it is also set beside the database work alone.
//   bench_cycle [orders] [--statements] [--latency MS]

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/connector_settings.h"
#include "app/connector.h"
#include "app/sync_cycle.h"
#include "bridge/shop_exchange.h"
#include "calc/calculations.h"
#include "common/ini_file.h"
#include "data/schema.h"
#include "data/data_module.h"

using namespace qb;
using Clock = std::chrono::steady_clock;

namespace {

// Measures the shop synchronisation cycle against a hand-written floor, once for each size of
// document history. For each size, `scenario` builds two databases with identical items and
// history: one for the cycle and one for the floor, so neither run sees the other's imports. It
// then writes the shop's files and starts the test shop process, pointing the program's ini files
// at it. It runs the cycle through a `Connector`, then runs the floor's prepared statements and
// plain GETs against the same shop. `main` sets the globals `print_statements` and `latency_ms`
// before any scenario; `write_shop` and both runs read them.
constexpr int lines_per_order = 5;
// Order i's line k uses item 1 + (5i + k) % 50, so orders 0 to 9 cover all 50 items once, and the
// pattern repeats every ten orders. For example, order 12 uses IT-011 to IT-015.
constexpr int item_count = 50;
// `prepare_database` gives the first 50 × 200 = 10,000 history lines to the ordered items. Each
// item only gets its full 200 lines when the history has at least 10,000 lines; both scenarios
// have more.
constexpr int history_per_item = 200;

// Messages go to stderr so stdout holds only the figures. Every question the cycle asks is
// answered no without waiting.
struct Quiet : Notifier {
    void information(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void warning(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    bool question(const QString&) override { return false; }
};

// Resident and peak resident size of this process, MiB.
double resident_mib()
{
    // The second field of `statm` is resident pages; the first, total size, is read only to skip
    // it. This works only where `/proc` exists.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // Converts pages to MiB. For example, 25,600 resident pages of 4096 bytes give 25,600 × 4 /
    // 1024 = 100 MiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

double peak_resident_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux `ru_maxrss` is in kilobytes, so dividing by 1024 gives MiB. It is the peak since
    // the process started, so it spans both scenarios and their floors.
    return usage.ru_maxrss / 1024.0;
}

// Zero-pads to three digits: 7 gives "IT-007". The codes in `apouhkh`, in the shop's lines and in
// the floor all come from here, so they match.
QString code_of(int item) { return QStringLiteral("IT-%1").arg(item, 3, 10, QChar('0')); }

// Items IT-001 ... IT-050 (serials 101 ...), and the history: documents of ten
// lines, history_per_item lines for each ordered item, the rest for other items.
void prepare_database(fb::Attachment& db, int history_lines)
{
    // All items, documents and history lines go in one transaction, committed once.
    fb::Transaction tr(db);
    fb::Statement item(tr, "insert into \"apouhkh\" (\"Aa\", \"Kvdikos\", \"Perigrafh\", \"fpaT\", \"Monada\", \"Baros\") "
                           "values (?, ?, ?, 13, 1, 0.5)");
    // Items get serials 100 + i, that is 101 to 150; the history's `Eidos` values for ordered
    // items use the same numbers.
    for (int i = 1; i <= item_count; ++i) {
        item.bind_all({100 + i, code_of(i), QStringLiteral("ΕΙΔΟΣ ΔΟΚΙΜΗΣ %1").arg(i)});
        item.execute();
    }
    fb::Statement doc(tr, "insert into \"pvlhseis\" (\"Aa\", \"Parastatiko\", \"Kvdikospelath\", \"Hmeromhnia\", "
                          "\"Ariumospar\", \"Seira\") values (?, ?, 1, ?, ?, 'Ι')");
    fb::Statement line(tr, "insert into \"grammes\" (\"Aa\", \"Aapar\", \"Eidos\", \"KvdikosEidoys\", \"Posothta\", "
                           "\"Timh\", \"fpa_\", \"Ekptvsh\") values (?, ?, ?, ?, 1, 10, 13, 0)");
    // Lines below this count belong to the ordered items; later lines go to items from 1000
    // upward, which never collide with 101 to 150.
    const int ordered_lines = item_count * history_per_item;
    for (int l = 0; l < history_lines; ++l) {
        // A document opens every ten lines, numbered 100000 + l / 10. Since l is a multiple of 10
        // here, l % 20 is 0 or 10, so documents alternate between kinds 2 and 5.
        if (l % 10 == 0) {
            doc.bind_all({100000 + l / 10, l % 20 == 0 ? 2 : 5, QDateTime(QDate(2025, 1 + l % 12, 1 + l % 28), QTime(12, 0)),
                          l / 10});
            doc.execute();
        }
        // For example, l = 10,049 lies past the 10,000 ordered lines, so its item is 1000 + 10,049
        // % 5000 = 1049.
        const int eidos = l < ordered_lines ? 101 + l % item_count : 1000 + l % 5000;
        line.bind_all({1000000 + l, 100000 + l / 10, eidos, QStringLiteral("H%1").arg(eidos)});
        line.execute();
    }
    tr.commit();
    // New documents and lines get ids counted up from these values. They stay below the history's
    // ranges (100,000 and 1,000,000) while orders stay under about 10,000.
    db.execute_immediate("alter sequence \"gen_pvlhseis_id\" restart with 90000");
    db.execute_immediate("alter sequence \"gen_grammes_id\" restart with 900000");
    // Statistics are recomputed for every user index after the commit, so the optimiser sees the
    // filled tables. `rdb$index_name` is a padded CHAR, hence the trim.
    for (const auto& row : [&] {
             fb::Transaction t(db);
             auto r = fb::query_rows(t, "select rdb$index_name from rdb$indices where rdb$system_flag = 0");
             t.commit();
             return r;
         }())
        db.execute_immediate(QStringLiteral("set statistics index \"%1\"").arg(row[0].toString().trimmed()));
}

// Set by `main` before any scenario; when positive, `write_shop` adds it as a delay to the
// confirmation and stock answers.
int latency_ms = 0;

void write_shop(const QString& folder, int orders)
{
    QDir().mkpath(folder);
    // The files are the order list, the order lines, the fixed "OK" body for confirmation and
    // stock pages, and the shop's path configuration.
    QFile o(folder + "/orders.txt"), l(folder + "/lines.txt"), ok(folder + "/ok.txt"), conf(folder + "/shop.conf");
    o.open(QIODevice::WriteOnly);
    l.open(QIODevice::WriteOnly);
    o.write("ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ\r\n");
    l.write("ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ\r\n");
    for (int i = 0; i < orders; ++i) {
        // Order ids start at 10000; every order has customer C0001 and the same date.
        o.write(QStringLiteral("%1;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;\r\n").arg(10000 + i).toUtf8());
        for (int k = 0; k < lines_per_order; ++k)
            l.write(QStringLiteral("%1;Είδος δοκιμής;;;2;;11,30;13;0;;;;%2\r\n")
                        .arg(code_of(1 + (i * lines_per_order + k) % item_count)).arg(10000 + i).toUtf8());
    }
    ok.open(QIODevice::WriteOnly);
    ok.write("OK");
    conf.open(QIODevice::WriteOnly);
    const QByteArray late = latency_ms > 0 ? " delay=" + QByteArray::number(latency_ms) : QByteArray();
    // The trailing `*` lets any query string on `confirm.php` and `stock.php` be answered with
    // `ok.txt`. Only those two paths get the delay; the order list and lines answer at once.
    conf.write("/orders.txt orders=orders.txt type=text/plain;charset=utf-8\n"
               "/lines.txt file=lines.txt type=text/plain;charset=utf-8\n"
               "/confirm.php* file=ok.txt" + late + "\n/stock.php* file=ok.txt" + late + "\n");
}

struct Figures {
    double cycle_s;
    // Includes the floor's page time; `print` subtracts `floor_pages_s` to get the database time
    // alone.
    double floor_s;        // database and pages
    double floor_pages_s;  // of which loading pages
    double resident_before_mib, resident_after_mib;
};

// Pages as plainly as Qt's network layer loads them: GETs started together,
// waited for until the last has ended.
class Pages {
public:
    // All GETs start before the loop waits, so the elapsed time is that of the slowest request,
    // not the sum of all of them.
    void load(const QStringList& urls)
    {
        const auto start = Clock::now();
        QEventLoop loop;
        int running = static_cast<int>(urls.size());
        for (const QString& url : urls) {
            QNetworkReply* reply = manager_.get(QNetworkRequest(QUrl(url)));
            // The lambda captures `running` and `loop` by reference. They outlive every reply
            // because `exec` returns only when the last one finishes. `readAll` drains the body.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                reply->readAll();
                reply->deleteLater();
                if (--running == 0)
                    loop.quit();
            });
        }
        // With an empty list no reply would ever call `quit`, so the loop is entered only if
        // something is running.
        if (running > 0)
            loop.exec();
        // `took` accumulates across calls, so after a run it holds all page time of that run.
        took += Clock::now() - start;
    }
    Clock::duration took{};

private:
    QNetworkAccessManager manager_;
};

bool print_statements = false;

// The cycle, as quillbay --once runs it: seconds for the orders.
double run_cycle(const QString& home, int orders, Figures& f)
{
    Quiet notifier;
    StartOptions options;
    options.home = home;
    options.user = "bench";
    options.notifier = &notifier;
    // The connector reads the ini files that `scenario` wrote under `home`, which point it at the
    // test shop and the cycle's database.
    Connector connector(options);
    connector.start();
    DataModule& dbs = connector.data();
    SyncCycle& cycle = connector.cycle();
    struct Cost {
        double ms = 0;
        int runs = 0;
    };
    QHash<QString, Cost> costs;
    // Costs are keyed by the first 110 characters of the simplified SQL, so statements that differ
    // only after that are counted together.
    if (print_statements)
        dbs.database().monitor = [&](const QString& sql, std::chrono::microseconds took) {
            Cost& c = costs[sql.simplified().left(110)];
            c.ms += took.count() / 1000.0;
            ++c.runs;
        };
    // The resident size is sampled just around `get_documents`, so start-up cost is outside both
    // samples.
    f.resident_before_mib = resident_mib();
    const auto start = Clock::now();
    const CycleReport report = cycle.get_documents();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    f.resident_after_mib = resident_mib();
    if (print_statements) {
        dbs.database().monitor = nullptr;
        std::vector<std::pair<QString, Cost>> sorted(costs.keyValueBegin(), costs.keyValueEnd());
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
        Cost all;
        for (const auto& [sql, c] : sorted) {
            all.ms += c.ms;
            all.runs += c.runs;
        }
        std::printf("  %8.1f ms %6d runs  (every statement)\n", all.ms, all.runs);
        for (std::size_t i = 0; i < sorted.size() && i < 10; ++i)
            std::printf("  %8.1f ms %6d runs  %s\n", sorted[i].second.ms, sorted[i].second.runs, qPrintable(sorted[i].first));
    }
    // A short or failed import is reported, but its time is still returned and printed.
    if (report.imported != orders || !report.failed.isEmpty())
        std::fprintf(stderr, "cycle: %d imported, %lld failed (%s)\n", report.imported,
                     static_cast<long long>(report.failed.size()),
                     qPrintable(report.failed.isEmpty() ? QString() : report.failed[0].error));
    return took;
}

// The same database work as plain prepared statements, and the same pages.
double run_floor(fb::Attachment& db, int orders, const QString& shop, Figures& f)
{
    Pages pages;
    // Every statement is prepared and this transaction committed before the clock starts, so
    // preparation is not timed. Each statement is later rebound to the per-order transaction with
    // `use_transaction`.
    fb::Transaction prepare(db);
    // This no-op update takes the row lock on counter row 2 first in each order's transaction.
    fb::Statement lock(prepare, "update \"eidhpar\" set \"Ariumos\"=\"Ariumos\" where \"Aa\"=2");
    fb::Statement find(prepare, "select \"Aa\" from \"pvlhseis\" where \"Parastatiko\"+0=2 and \"Sxetika\"=?");
    fb::Statement next_doc(prepare, "select gen_id(\"gen_pvlhseis_id\", 1) from rdb$database");
    // The update returns the new counter value, and the document is stored with that value minus
    // one. A counter of 41 becomes 42, and the document is numbered 41.
    fb::Statement number(prepare, "update \"eidhpar\" set \"Ariumos\"=\"Ariumos\"+1 where \"Aa\"=2 returning \"Ariumos\", \"Seira\"");
    fb::Statement doc(prepare, "insert into \"pvlhseis\" (\"Aa\", \"Sxetika\", \"Kvdikospelath\", \"Hmeromhnia\", \"Parastatiko\", "
                               "\"Fortvsh\", \"Ariumospar\", \"Seira\", \"modified\") values (?, ?, 1, ?, 2, 'ΕΔΡΑ ΜΑΣ', ?, ?, ?)");
    fb::Statement clear(prepare, "delete from \"grammes\" where \"Aapar\"=?");
    fb::Statement item(prepare, "select \"Aa\", \"Monada\", \"fpaT\", \"Baros\" from \"apouhkh\" where \"Kvdikos\"=?");
    fb::Statement next_line(prepare, "select gen_id(\"gen_grammes_id\", 1) from rdb$database");
    fb::Statement movement(prepare, "insert into \"kinhseis\" (\"Grammh\", \"aapar\", \"Baros\") values (?, ?, ?)");
    fb::Statement line(prepare, "insert into \"grammes\" (\"Aa\", \"Aapar\", \"fpa_\", \"Eidos\", \"Monada\", \"KvdikosEidoys\", "
                                "\"PerigrafhEidoys\", \"Posothta\", \"Timh\", \"Ekptvsh\", \"order\") values (?, ?, ?, ?, ?, ?, ?, 2, 10, 0, ?)");
    fb::Statement totals(prepare, "update \"pvlhseis\" set \"synolofpa_\"=?, \"synolo_\"=?, \"synolonpe_\"=?, \"synoloposothtas_\"=? where \"Aa\"=?");
    fb::Statement analysis(prepare,
        "select sum(case when e.\"Xrevstiko\"=1 then g.\"Posothta\" else 0 end), sum(case when e.\"Xrevstiko\"=0 then g.\"Posothta\" else 0 end), "
        "sum(case when e.\"Xrevstiko\"=1 then g.\"Posothta\"*g.\"Timh\" else 0 end), sum(case when e.\"Xrevstiko\"=0 then g.\"Posothta\"*g.\"Timh\" else 0 end) "
        "from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\"=g.\"Aapar\" join \"eidhpar\" e on e.\"Aa\"=p.\"Parastatiko\" "
        "join \"pelates\" c on c.\"Aa\"=p.\"Kvdikospelath\" where g.\"Eidos\"=? and g.\"KvdikosEidoys\"<>'' "
        "and cast(p.\"Hmeromhnia\" as date) between ? and ?");
    fb::Statement item_update(prepare, "update \"apouhkh\" set \"Diauesimothta\"=?, \"Pvlhseis\"=?, \"Esoda\"=?, \"Ejoda\"=? where \"Aa\"=?");
    prepare.commit();

    Clock::duration analysis_time{};
    int analyses = 0;
    const auto start = Clock::now();
    pages.load({shop + "/orders.txt"});
    pages.load({shop + "/lines.txt"});
    // Each order runs serially: one transaction for the document, lines, movements and totals;
    // then the confirmation page; then a second transaction analysing and updating each line's
    // item; then that order's stock pages together.
    for (int i = 0; i < orders; ++i) {
        std::vector<int> items;
        {
            fb::Transaction tr(db);
            for (fb::Statement* s : {&lock, &find, &next_doc, &number, &doc, &clear, &item, &next_line, &movement, &line, &totals})
                s->use_transaction(tr);
            lock.execute();
            // The relation key is "^" followed by 20000 + i. `find`'s rows are read and discarded,
            // costing only the lookup.
            find.bind_all({QStringLiteral("^%1").arg(20000 + i)});
            find.open();
            while (find.fetch()) {}
            next_doc.execute();
            const qint64 aa = next_doc.value(0).toLongLong();
            number.execute();
            doc.bind_all({aa, QStringLiteral("^%1").arg(20000 + i), QDateTime::currentDateTime(), number.value(0).toInt() - 1,
                          number.value(1), QDateTime::currentDateTime()});
            doc.execute();
            clear.bind_all({aa});
            clear.execute();
            for (int k = 0; k < lines_per_order; ++k) {
                // Uses the same item formula as `write_shop`, so the floor handles the same items
                // as the shop's lines.
                const QString code = code_of(1 + (i * lines_per_order + k) % item_count);
                item.bind_all({code});
                item.open();
                item.fetch();
                const QVariant eidos = item.value(0), unit = item.value(1), weight = item.value(3);
                item.close_cursor();
                next_line.execute();
                const qint64 line_aa = next_line.value(0).toLongLong();
                movement.bind_all({line_aa, aa, weight});
                movement.execute();
                // The line's `order` value counts up in tens within the document: 10, 20, … 50.
                line.bind_all({line_aa, aa, 13.0, eidos, unit, code, QStringLiteral("ΕΙΔΟΣ ΔΟΚΙΜΗΣ"), (k + 1) * 10});
                line.execute();
                items.push_back(eidos.toInt());
            }
            totals.bind_all({100.0, 113.0, 100.0, 10.0, aa});
            totals.execute();
            tr.commit();
        }
        pages.load({shop + QStringLiteral("/confirm.php?order=%1").arg(10000 + i)});
        QStringList figures;
        fb::Transaction tr(db);
        analysis.use_transaction(tr);
        item_update.use_transaction(tr);
        for (int eidos : items) {
            const auto analysis_start = Clock::now();
            // The date range runs from 2000-01-01 to today, which covers every history date and
            // every new document.
            analysis.bind_all({eidos, QDate(2000, 1, 1), QDate::currentDate()});
            analysis.open();
            analysis.fetch();
            // Only binding, opening and the first fetch count as analysis time; the update and
            // page building are left out.
            analysis_time += Clock::now() - analysis_start;
            ++analyses;
            // Availability is bought minus sold: sold 120 and bought 80 gives -40.
            const double sold = analysis.value(0).toDouble(), bought = analysis.value(1).toDouble();
            item_update.bind_all({bought - sold, sold, analysis.value(2), analysis.value(3), eidos});
            analysis.close_cursor();
            item_update.execute();
            // The stock URL carries the item's serial (`Eidos`), not its code, and the computed
            // availability.
            figures << shop + QStringLiteral("/stock.php?code=%1&qty=%2").arg(eidos).arg(bought - sold);
        }
        tr.commit();
        pages.load(figures);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // `pages.took` is the sum of every `load` call in this run.
    f.floor_pages_s = std::chrono::duration<double>(pages.took).count();
    if (print_statements)
        std::printf("    floor: %.2f ms per item analysis (%d runs)\n",
                    std::chrono::duration<double, std::milli>(analysis_time).count() / analyses, analyses);
    return seconds;
}

Figures scenario(int history_lines, int orders)
{
    // The folder and both databases are removed when this returns, after the shop process has
    // ended.
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    QDir().mkpath(home + "/dbs");
    fb::ConnectParams params;
    params.path = home + "/dbs/main.fdb";
    {
        // The attachment is scoped so it detaches before the connector opens the same file.
        fb::Attachment db = create_erp_database(params, true);
        prepare_database(db, history_lines);
    }
    fb::ConnectParams floor_params;
    floor_params.path = dir.filePath("floor.fdb");
    {
        fb::Attachment db = create_erp_database(floor_params, true);
        prepare_database(db, history_lines);
    }
    write_shop(dir.filePath("shop"), orders);
    QProcess shop;
    shop.setProgram(QStringLiteral(QB_TEST_SHOP_PATH));
    shop.setArguments({"--root", dir.filePath("shop")});
    shop.setProcessChannelMode(QProcess::MergedChannels);
    shop.start();
    shop.waitForReadyRead(10000);
    const QString url = QString::fromUtf8(shop.readAll()).section("listening on ", 1).section('/', 0, 2);

    const auto ini = [&](const char* file, const char* section, const char* key, const QString& value) {
        IniValue(home + '/' + file, section, key, value, IniMode::write);
    };
    ini("settings.ini", "DB", "path", params.path);
    ini("settings.ini", "General", "Logs", "0");
    ini("bridge.ini", "Bridge", "orderlist", url + "/orders.txt");
    ini("bridge.ini", "Bridge", "selectedorder", url + "/lines.txt");
    ini("bridge.ini", "Bridge", "confirmorder", url + "/confirm.php?order=");
    ini("bridge.ini", "Bridge", "productavailability", url + "/stock.php?code=");
    ini("bridge.ini", "Bridge", "quantityvariable", "&qty=");
    ini("bridge.ini", "Bridge", "dirtype", "1");
    // The same text the shop's orders carry in their seventh field. 2 is also the document kind
    // the floor inserts.
    ini("quillbay.ini", "General", "document_text1", "ΤΙΜΟΛΟΓΙΟ");
    ini("quillbay.ini", "General", "document_id1", "2");

    Figures f{};
    // The cycle runs first, then the floor on its own database. The shop serves both runs.
    f.cycle_s = run_cycle(home, orders, f);
    fb::Attachment floor_db(floor_params);
    f.floor_s = run_floor(floor_db, orders, url, f);
    shop.kill();
    shop.waitForFinished();
    return f;
}

void print(const char* history, const Figures& f, int orders)
{
    // The database share is the floor minus its page time. For example, a floor of 10 s with 4 s
    // of pages gives 6 s.
    const double database_s = f.floor_s - f.floor_pages_s;
    std::printf("%s cycle %.1f orders/s (%.2f s); serial floor %.1f orders/s (%.2f s: database %.2f s, then pages "
                "%.2f s), time ratio %.2f (goal <= 1.2); database alone %.1f orders/s, the cycle at %.2f of it "
                "(goal with a late shop >= 0.6)\n",
                history, orders / f.cycle_s, f.cycle_s, orders / f.floor_s, f.floor_s, database_s, f.floor_pages_s,
                f.cycle_s / f.floor_s, orders / database_s, database_s / f.cycle_s);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Points APPDATA at a folder under the temporary directory for the whole run.
    qputenv("APPDATA", QDir::tempPath().toUtf8() + "/quillbay-bench-appdata");
    int orders = 500;
    const QStringList args = app.arguments().mid(1);
    // Any argument that is not a flag is taken as the order count, and the last one wins. A
    // non-number gives 0 and ends in the usage message.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--statements")
            print_statements = true;
        else if (args[i] == "--latency" && i + 1 < args.size())
            latency_ms = args[++i].toInt();
        else
            orders = args[i].toInt();
    }
    if (orders <= 0) {
        std::fprintf(stderr, "usage: bench_cycle [orders] [--statements] [--latency MS]\n");
        return 2;
    }
    if (latency_ms > 0)
        std::printf("the shop answers confirmations and stock figures %d ms late\n", latency_ms);
    const Figures small = scenario(20000, orders);
    print("20,000 lines of history: ", small, orders);
    const Figures large = scenario(200000, orders);
    print("200,000 lines of history:", large, orders);
    // Both scenarios import the same number of orders, so the ratio of total seconds equals the
    // ratio per order.
    std::printf("time per order, 200,000 / 20,000 lines of history: %.2f (goal <= 1.3)\n", large.cycle_s / small.cycle_s);
    std::printf("resident size around the cycle: %.1f -> %.1f MiB (20,000), %.1f -> %.1f MiB (200,000); peak %.1f MiB\n",
                small.resident_before_mib, small.resident_after_mib, large.resident_before_mib, large.resident_after_mib,
                peak_resident_mib());
    return 0;
}
