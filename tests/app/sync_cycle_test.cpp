// The synchronisation cycle end to end: the test shop on loopback, an embedded
// ERP database with the demo rows, and the connector started as the program does.

#include "app/sync_cycle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <gtest/gtest.h>

#include "app/connector_settings.h"
#include "bridge/bridge_eidwn.h"
#include "calc/calculations.h"
#include "common/ini_file.h"
#include "common/regional_format.h"
#include "data/schema.h"
#include "data/tdbs.h"
#include "shop_process.h"

namespace qb {
namespace {

class QuietNotifier : public Notifier {
public:
    QStringList shown;
    void information(const QString& t) override { shown << t; }
    void warning(const QString& t) override { shown << t; }
    bool question(const QString&) override { return false; }
    std::optional<int> ended;
    void end_process(int code) override { ended = code; }
};

const char* order_header = "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ";
const char* line_header = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ";

class Cycle : public ::testing::Test {
protected:
    QTemporaryDir home, appdata;
    test::ShopProcess shop;
    QuietNotifier notifier;
    std::unique_ptr<Tdbs> dbs;
    std::unique_ptr<Calculations> calc;
    std::unique_ptr<Tbridge_eidwn> bridge;
    ConnectorSettings settings;
    RegionalFormat saved_format = RegionalFormat::current();

    void SetUp() override
    {
        qputenv("APPDATA", appdata.path().toUtf8());
        QDir().mkpath(home.filePath("dbs"));
        fb::ConnectParams params;
        params.path = home.filePath("dbs/main.fdb");
        create_erp_database(params, true).detach();
        const QString bridge_ini = home.filePath("bridge.ini");
        const std::pair<const char*, QString> keys[] = {
            {"orderlist", shop.url("/orders.txt")},
            {"selectedorder", shop.url("/lines.txt")},
            {"confirmorder", shop.url("/confirm.php?doc=#DocId&ship=#shipcomp&v=#voucherno&order=")},
            {"productavailability", shop.url("/stock.php?code=")},
            {"quantityvariable", "&qty="},
            {"dirtype", "1"},
        };
        for (const auto& [key, value] : keys)
            IniValue(bridge_ini, "Bridge", key, value, save);
        const QString connector_ini = home.filePath("quillbay.ini");
        const std::pair<const char*, const char*> choices[] = {
            {"document_text1", "ΑΠΟΔΕΙΞΗ"}, {"document_id1", "1"},
            {"document_text2", "ΤΙΜΟΛΟΓΙΟ"}, {"document_id2", "2"},
            {"payment_text1", "ΜΕΤΡΗΤΑ"},    {"payment_id1", "1"},
            {"payment_text3", "ΚΑΡΤΑ"},      {"payment_id3", "4"},
            {"shipping_text1", "COURIER"},   {"shipping_id1", "2"},
        };
        for (const auto& [key, value] : choices)
            IniValue(connector_ini, "General", key, value, save);
        shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt"});
    }
    void TearDown() override
    {
        bridge.reset();
        calc.reset();
        dbs.reset();
        RegionalFormat::set_current(saved_format);
    }

    void start()
    {
        StartOptions options;
        options.home = home.path();
        options.user = "john";
        options.notifier = &notifier;
        dbs = std::make_unique<Tdbs>(options);
        calc = std::make_unique<Calculations>(*dbs);
        dbs->DataModuleCreate();
        settings.load(*dbs);
        bridge = std::make_unique<Tbridge_eidwn>(*dbs);
        // Ten seconds a page: a loaded machine never turns a slow answer into a
        // time-out (the stall test shortens it).
        bridge->wait_round_ms = 100;
        bridge->FormCreate();
        bridge->FormActivate();
        // As the program does: the bridge closes its tables half a second after
        // activation, which must not fall into a cycle's long wait.
        while (bridge->close_timer_active())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    CycleReport run()
    {
        SyncCycle cycle(*dbs, *bridge, *calc, settings);
        return cycle.get_documents();
    }
    std::vector<std::vector<QVariant>> rows(const QString& sql, const std::vector<QVariant>& params = {})
    {
        std::vector<std::vector<QVariant>> out;
        dbs->EDatabase().with_transaction([&](fb::Transaction& tr) { out = fb::query_rows(tr, sql, params); });
        return out;
    }
    // quillbay itself, as a process, on this program folder (the test holds no attachment meanwhile).
    struct Run {
        int status = -1;
        QString out;
    };
    void start_process(QProcess& quillbay, const QString& mode = "--once") const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", appdata.path());
        quillbay.setProcessEnvironment(env);
        quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), {mode, "--home", home.path()});
    }
    Run once() const
    {
        QProcess quillbay;
        start_process(quillbay);
        const bool ended = quillbay.waitForFinished(120000);
        EXPECT_TRUE(ended) << "quillbay --once did not end";
        Run r{ended && quillbay.exitStatus() == QProcess::NormalExit ? quillbay.exitCode() : -1,
              QString::fromUtf8(quillbay.readAllStandardOutput())};
        r.out += QString::fromUtf8(quillbay.readAllStandardError());
        return r;
    }
    // The requests of the shop since the given count of them.
    QStringList requests_since(qsizetype count, const QString& prefix) const
    {
        QStringList out;
        const QStringList all = shop.requests();
        for (qsizetype i = count; i < all.size(); ++i)
            if (all[i].startsWith(prefix))
                out << QUrl::fromPercentEncoding(all[i].toUtf8());
        return out;
    }
    QString outbox_file() const { return home.filePath("personal/john/outbox.json"); }
    // Orders of customer C0001 as invoices, each with one line of one EL-001.
    void put_orders(const QList<int>& ids) const
    {
        QStringList orders{order_header}, lines{line_header};
        for (const int id : ids) {
            orders << QStringLiteral("%1;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;").arg(id);
            lines << QStringLiteral("EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;%1").arg(id);
        }
        shop.put("orders.txt", orders.join("\r\n"));
        shop.put("lines.txt", lines.join("\r\n"));
    }
    QStringList confirmations() const
    {
        QStringList out;
        for (const QString& r : shop.requests())
            if (r.startsWith("/confirm.php"))
                out << QUrl::fromPercentEncoding(r.toUtf8());
        return out;
    }
};

TEST_F(Cycle, OrdersBecomeNumberedDocumentsWithLinesMovementsAndTotals)
{
    shop.put("orders.txt", QStringList{
        order_header,
        "1001;C0001;0;0;0;2026-12-01 10:00:00;ΑΠΟΔΕΙΞΗ ΚΑΙ ΤΙΜΟΛΟΓΙΟ, ΚΑΡΤΑ ή ΜΕΤΡΗΤΑ, COURIER;;;;",
        "1002;C0002;0;0;0;2026-12-02 11:00:00;τιμολόγιο;;;;",
        "1003;;0;0;0;2026-12-03 12:00:00;ΑΠΟΔΕΙΞΗ;;;;",
    }.join("\r\n"));
    shop.put("lines.txt", QStringList{
        line_header,
        "EL-001;Ελαιόλαδο 1L;;;2;ΤΕΜ;12,40;24;0;;;;1001",
        "NO-SUCH;Άγνωστο είδος;;;1;;5;;0;;;;1001",
        "EL-005;Ελαιόλαδο 5L;;;1;;54;;0;;;;1001",
        "ME-045;Μέλι;;;3;;9,80;13;0;;;;1002",
    }.join("\r\n"));
    QDir().mkpath(home.filePath("personal/john"));
    IniValue(home.filePath("personal/john/settings.ini"), "main", "monades_sel", "2", save);
    start();
    const CycleReport report = run();
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.value(0).error.toStdString();
    EXPECT_EQ(report.listed, 3);
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(report.without_lines, 1);

    // Both document texts: type 2 wins; payment texts 1 and 3: the later one.
    auto doc = rows("select \"Parastatiko\", \"Seira\", \"Ariumospar\", \"Kvdikospelath\", \"Plhrvmh\", \"Tropos\", "
                    "\"Aa\", \"Fortvsh\", \"Apostolh\" from \"pvlhseis\" where \"Sxetika\" = '^1001'");
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0][0].toInt(), 2);
    EXPECT_EQ(doc[0][1].toString(), "Α");
    EXPECT_EQ(doc[0][2].toInt(), 1);
    EXPECT_EQ(doc[0][3].toInt(), 1);
    EXPECT_EQ(doc[0][4].toInt(), 4);
    EXPECT_EQ(doc[0][5].toInt(), 2);
    EXPECT_EQ(doc[0][7].toString(), QStringLiteral("ΕΔΡΑ ΜΑΣ"));
    EXPECT_TRUE(doc[0][8].isNull());  // empty_shipping: the place of delivery stays empty
    const QVariant document = doc[0][6];

    auto lines = rows("select \"order\", \"KvdikosEidoys\", \"Eidos\", \"Monada\", \"Timh\", \"fpa_\", \"Posothta\", \"Aa\" "
                      "from \"grammes\" where \"Aapar\" = ? order by \"order\"", {document});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][0].toInt(), 10);
    EXPECT_EQ(lines[1][0].toInt(), 20);
    EXPECT_EQ(lines[2][0].toInt(), 30);
    EXPECT_DOUBLE_EQ(lines[0][4].toDouble(), 10.0);        // 12.40 with 24% VAT included
    EXPECT_TRUE(lines[1][2].isNull());                     // an unknown item: no Eidos ...
    EXPECT_EQ(lines[1][3].toInt(), 2);                     // ... the default unit
    EXPECT_DOUBLE_EQ(lines[1][5].toDouble(), 0);           // ... no VAT from the shop
    EXPECT_DOUBLE_EQ(lines[2][5].toDouble(), 13);          // a known item without shop VAT: the item's
    EXPECT_EQ(lines[1][1].toString(), "NO-SUCH");
    auto movements = rows("select \"Grammh\", \"Baros\" from \"kinhseis\" where \"aapar\" = ? order by \"Grammh\"", {document});
    ASSERT_EQ(movements.size(), 3u);
    EXPECT_DOUBLE_EQ(movements[0][1].toDouble(), 0.95);
    EXPECT_TRUE(movements[1][1].isNull());

    // The customer-less order: no customer at all, and no confirmation (no lines).
    auto bare = rows("select \"Kvdikospelath\" from \"pvlhseis\" where \"Sxetika\" = '^1003'");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0][0].toInt(), 0);
    EXPECT_EQ(rows("select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 2")[0][0].toInt(), 3);

    const QStringList confirmed = confirmations();
    ASSERT_EQ(confirmed.size(), 2);
    EXPECT_EQ(confirmed[0], "/confirm.php?doc=2&ship=ΑΠΟΣΤΟΛΗ ΜΕ COURIER&v=&order=1001");
    EXPECT_TRUE(confirmed[1].endsWith("order=1002"));

    // Stock figures: the item row and the shop's stock URL.
    auto item = rows("select \"Diauesimothta\", \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'EL-001'");
    EXPECT_DOUBLE_EQ(item[0][0].toDouble(), -2);
    EXPECT_DOUBLE_EQ(item[0][1].toDouble(), 2);
    EXPECT_TRUE(shop.requests().contains("/stock.php?code=EL-001&qty=-2"));
}

TEST_F(Cycle, AnImportedOrderIsSkippedOrImportedAgainKeepingItsNumber)
{
    shop.rules({"/confirm.php* confirm=order"});  // a shop that keeps listing its orders
    shop.put("orders.txt", QString(order_header) + "\r\n1001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;");
    shop.put("lines.txt", QString(line_header) + "\r\nEL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;1001");
    start();
    ASSERT_EQ(run().imported, 1);
    const int confirmations_after_first = confirmations().size();

    CycleReport again = run();
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(confirmations().size(), confirmations_after_first);  // no confirmation, no stock figures

    shop.put("lines.txt", QString(line_header) + "\r\nEL-005;Ελαιόλαδο 5L;;;4;;54;24;0;;;;1001");
    settings.modify_old = true;
    again = run();
    EXPECT_EQ(again.reimported, 1);
    auto docs = rows("select \"Aa\", \"Ariumospar\" from \"pvlhseis\" where \"Sxetika\" = '^1001'");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0][1].toInt(), 1);  // the number of the first import
    auto lines = rows("select \"KvdikosEidoys\", \"Posothta\" from \"grammes\" where \"Aapar\" = ?", {docs[0][0]});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][0].toString(), "EL-005");
}

TEST_F(Cycle, AFailingOrderLeavesNoTraceAndTheOthersGoOn)
{
    // No ";" in it: the payload has no escaping, a ";" would start a new field.
    const QString hostile = QStringLiteral("X') or 1=1 or (\"Aa\"='");
    shop.put("orders.txt", QStringList{
        order_header,
        "2001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
        "2002;" + hostile + ";0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ " + hostile + ";;;;",
    }.join("\r\n"));
    shop.put("lines.txt", QStringList{
        line_header,
        "EL-001;" + QString(1200, QChar(0x03A9)) + ";;;1;;10;24;0;;;;2001",  // longer than the column
        hostile + ";" + hostile + ";;;1;;10;24;0;;;;2002",
    }.join("\r\n"));
    start();
    const int items_before = rows("select count(*) from \"apouhkh\"")[0][0].toInt();
    const CycleReport report = run();
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_EQ(report.failed[0].orderid, "2001");
    EXPECT_EQ(report.imported, 1);
    EXPECT_TRUE(rows("select 1 from \"pvlhseis\" where \"Sxetika\" = '^2001'").empty());
    // The failed order used no number: the other order got number 1.
    auto doc = rows("select \"Ariumospar\", \"Kvdikospelath\" from \"pvlhseis\" where \"Sxetika\" = '^2002'");
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0][0].toInt(), 1);
    EXPECT_EQ(doc[0][1].toInt(), 0);  // no customer has that code
    EXPECT_EQ(rows("select count(*) from \"apouhkh\"")[0][0].toInt(), items_before);
    EXPECT_EQ(confirmations().size(), 1);
}

TEST_F(Cycle, StockFiguresUseTheRegionalDecimalSeparatorInTheUrl)
{
    shop.put("orders.txt", QString(order_header) + "\r\n3001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;");
    shop.put("lines.txt", QString(line_header) + "\r\nME-100;Μέλι χύμα;;;12,5;;11;13;0;;;;3001");
    start();
    RegionalFormat comma = RegionalFormat::current();
    comma.decimal_separator = ',';
    RegionalFormat::set_current(comma);
    ASSERT_EQ(run().imported, 1);
    EXPECT_TRUE(shop.requests().contains("/stock.php?code=ME-100&qty=-12,5")) << shop.requests().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(rows("select \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'ME-100'")[0][0].toDouble(), 12.5);
}

// The shop refused the confirmation: the order is a document, so the next
// cycle skips it, but the outbox still sends its confirmation, once.
TEST_F(Cycle, AConfirmationTheShopRefusedIsSentAgainOnceThenNever)
{
    put_orders({5001});
    shop.rules({"/confirm.php* status=500", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    start();
    CycleReport first = run();
    EXPECT_EQ(first.imported, 1);
    EXPECT_EQ(first.waiting, 1);
    EXPECT_EQ(first.delivered, 1);  // the stock figure
    EXPECT_TRUE(QFile::exists(outbox_file()));
    ASSERT_EQ(confirmations().size(), 1);

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    CycleReport second = run();  // the outbox goes first: the order is no longer listed
    EXPECT_EQ(second.imported + second.reimported, 0);
    EXPECT_EQ(second.delivered, 1);
    EXPECT_EQ(second.waiting, 0);
    EXPECT_FALSE(QFile::exists(outbox_file()));
    ASSERT_EQ(confirmations().size(), 2);
    EXPECT_EQ(confirmations()[1], confirmations()[0]);

    CycleReport third = run();
    EXPECT_EQ(third.delivered, 0);
    EXPECT_EQ(third.waiting, 0);
    EXPECT_EQ(confirmations().size(), 2);
}

// Two pages in a row that time out: the rest of the cycle goes to the outbox
// without waiting; the next cycle sends it all, the latest stock figure only.
TEST_F(Cycle, AStalledShopBoundsTheCycleAndTheNextOneSends)
{
    put_orders({6001, 6002, 6003});
    // Far longer than a page may take (wait_round_ms 20: about 2 s).
    shop.rules({"/confirm.php* delay=15000", "/stock.php* delay=15000", "/orders.txt orders=orders.txt"});
    start();
    bridge->wait_round_ms = 20;
    const CycleReport first = run();
    EXPECT_EQ(first.imported, 3) << first.fatal.toStdString();
    // The confirmation of 6001 and its stock figure were tried; nothing after them.
    const QStringList tried = requests_since(0, "/confirm.php") + requests_since(0, "/stock.php");
    EXPECT_EQ(tried.size(), 2) << tried.join('\n').toStdString();
    EXPECT_EQ(first.waiting, 4);  // three confirmations, one stock figure for the one item
    EXPECT_EQ(first.delivered, 0);

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    bridge->wait_round_ms = 100;
    const qsizetype seen = shop.requests().size();
    const CycleReport second = run();
    EXPECT_EQ(second.imported + second.reimported, 0);
    EXPECT_EQ(second.delivered, 4);
    EXPECT_EQ(second.waiting, 0);
    const QStringList confirmed = requests_since(seen, "/confirm.php");
    ASSERT_EQ(confirmed.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(confirmed[i].endsWith(QStringLiteral("order=600%1").arg(i + 1))) << confirmed[i].toStdString();
    EXPECT_EQ(requests_since(seen, "/stock.php"), QStringList{"/stock.php?code=EL-001&qty=-3"});
}

// Killed after the commit, while the shop kept the confirmation waiting: the
// next run sends it, and the run after that sends nothing.
TEST_F(Cycle, AConfirmationSurvivesAKilledProcess)
{
    put_orders({7001});
    shop.rules({"/confirm.php* delay=60000", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    QProcess quillbay;
    start_process(quillbay);
    for (int i = 0; i < 300 && requests_since(0, "/confirm.php").isEmpty(); ++i)
        quillbay.waitForFinished(100);
    ASSERT_EQ(requests_since(0, "/confirm.php").size(), 1) << quillbay.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(quillbay.processId()), SIGKILL);
    ASSERT_TRUE(quillbay.waitForFinished(10000));

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    const Run second = once();
    EXPECT_EQ(second.status, 0) << second.out.toStdString();
    // The outbox goes first: the shop no longer lists the order.
    EXPECT_TRUE(second.out.contains("orders listed: 0")) << second.out.toStdString();
    EXPECT_TRUE(second.out.contains("sent to the shop: 1")) << second.out.toStdString();
    const QStringList sent = requests_since(0, "/confirm.php");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], sent[0]);

    const Run third = once();
    EXPECT_EQ(third.status, 0) << third.out.toStdString();
    EXPECT_TRUE(third.out.contains("sent to the shop: 0")) << third.out.toStdString();
    EXPECT_EQ(requests_since(0, "/confirm.php").size(), 2);
}

// The exit status of --once, from the program itself, with its summary every time.
struct ExitCase {
    const char* name;
    int status;
    const char* says;  // a line of the summary
};

class OnceExit : public Cycle, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(OnceExit, TellsTheTruth)
{
    const ExitCase& c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    put_orders({8001});
    QStringList rules{"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"};
    if (name == "an order failed")  // a description longer than its column
        shop.put("lines.txt", QString(line_header) + "\r\nEL-001;" + QString(1200, QChar(0x03A9)) + ";;;1;;10;24;0;;;;8001");
    else if (name == "order list refused")
        rules = QStringList{"/orders.txt status=500"};
    else if (name == "redirect loop")
        rules = QStringList{"/orders.txt status=302 location=/orders.txt"};
    else if (name == "shop not answering")
        IniValue(home.filePath("bridge.ini"), "Bridge", "orderlist", "http://127.0.0.1:1/orders.txt", save);
    else if (name == "confirmation refused")
        rules[0] = "/confirm.php* status=500";
    else if (name == "database missing")
        IniValue(home.filePath("settings.ini"), "DB", "path", home.filePath("dbs/missing.fdb"), save);
    else if (name == "no bridge.ini")
        QFile::remove(home.filePath("bridge.ini"));
    else if (name == "settings unreadable")
        IniValue(home.filePath("bridge.ini"), "Bridge", "dirtype", "list", save);
    shop.rules(rules);
    const Run r = once();
    EXPECT_EQ(r.status, c.status) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("orders listed:")) << r.out.toStdString();  // the summary, in every case
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.says))) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cycle, OnceExit,
    ::testing::Values(ExitCase{"everything done", 0, "imported: 1"},
                      ExitCase{"an order failed", 1, "failed: 1"},
                      ExitCase{"order list refused", 1, "the shop could not be reached: "},
                      ExitCase{"redirect loop", 1, "the shop could not be reached: "},
                      ExitCase{"shop not answering", 1, "the shop could not be reached: "},
                      ExitCase{"confirmation refused", 1, "waiting in the outbox: 1"},
                      ExitCase{"database missing", 2, "start-up failed: "},
                      ExitCase{"no bridge.ini", 2, "no shop page is configured"},
                      ExitCase{"settings unreadable", 2, "start-up failed: "}),
    [](const ::testing::TestParamInfo<ExitCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ConfirmationUrl, MarkersInAnyCaseAndTheOrderId)
{
    EXPECT_EQ(confirmation_url("http://s/c?d=#DOCID&s=#ShipComp&v=#VOUCHERNO&id=", "COURIER", "2", "^1500", "^"),
              "http://s/c?d=2&s=COURIER&v=&id=1500");
    EXPECT_EQ(confirmation_url("http://s/c?id=", "", "1", "WEB-77", ""), "http://s/c?id=WEB-77");
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// The service way: a cycle at start, then one every docs_time seconds; SIGTERM
// ends it cleanly.
TEST_F(Cycle, HeadlessRunsCyclesUntilSigterm)
{
    shop.put("orders.txt", QString(order_header) + "\r\n4001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;");
    shop.put("lines.txt", QString(line_header) + "\r\nEL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;4001");
    IniValue(home.filePath("quillbay.ini"), "General", "docs_time", "30", save);
    QProcess quillbay;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", appdata.path());
    quillbay.setProcessEnvironment(env);
    quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), {"--headless", "--home", home.path()});
    QByteArray out;
    for (int i = 0; i < 300 && !out.contains("failed:"); ++i) {
        quillbay.waitForReadyRead(100);
        out += quillbay.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("imported: 1")) << out.toStdString() << quillbay.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(quillbay.processId()), SIGTERM);
    ASSERT_TRUE(quillbay.waitForFinished(15000)) << "SIGTERM did not end it";
    EXPECT_EQ(quillbay.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillbay.exitCode(), 0);
}

}  // namespace
}  // namespace qb
