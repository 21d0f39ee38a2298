// The synchronisation cycle end to end: the test shop on loopback, an embedded
// ERP database with the demo rows, and the connector started as the program does.

#include "app/sync_cycle.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <chrono>
#include <functional>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <thread>
#include <gtest/gtest.h>

#include "app/connector.h"
#include "app/connector_settings.h"
#include "app/history.h"
#include "bridge/shop_exchange.h"
#include "bridge/net_page_fetcher.h"
#include "bridge/shop_passes.h"
#include "calc/calculations.h"
#include "common/charsets.h"
#include "common/ini_file.h"
#include "common/regional_format.h"
#include "common/system_services.h"
#include "data/schema.h"
#include "data/data_module.h"
#include "support/shop_process.h"
#include "support/program_folder.h"
#include "support/scripted_notifier.h"

namespace qb {
namespace {

const char* order_header = "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ";
const char* line_header = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ";

class Cycle : public ::testing::Test {
protected:
    QTemporaryDir home, appdata;
    test::ShopProcess shop;
    test::ScriptedNotifier notifier;
    std::unique_ptr<Connector> connector;
    DataModule* dbs = nullptr;
    Calculations* calc = nullptr;
    ShopExchange* bridge = nullptr;
    RegionalFormat saved_format = RegionalFormat::current();

    void SetUp() override
    {
        qputenv("APPDATA", appdata.path().toUtf8());
        notifier.answer = false;
        QDir().mkpath(home.filePath("dbs"));
        ASSERT_TRUE(QFile::copy(test::demo_database(), home.filePath("dbs/main.fdb")));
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
            IniValue(bridge_ini, "Bridge", key, value, IniMode::write);
        const QString connector_ini = home.filePath("quillbay.ini");
        const std::pair<const char*, const char*> choices[] = {
            {"document_text1", "ΑΠΟΔΕΙΞΗ"}, {"document_id1", "1"},
            {"document_text2", "ΤΙΜΟΛΟΓΙΟ"}, {"document_id2", "2"},
            {"payment_text1", "ΜΕΤΡΗΤΑ"},    {"payment_id1", "1"},
            {"payment_text3", "ΚΑΡΤΑ"},      {"payment_id3", "4"},
            {"shipping_text1", "COURIER"},   {"shipping_id1", "2"},
        };
        for (const auto& [key, value] : choices)
            IniValue(connector_ini, "General", key, value, IniMode::write);
        shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt"});
    }
    void TearDown() override
    {
        connector.reset();
        RegionalFormat::set_current(saved_format);
    }

    // The connector as the program starts it, its pages loaded in quick rounds.
    void start(std::unique_ptr<PageFetcher> fetcher = nullptr)
    {
        StartOptions options;
        options.home = home.path();
        options.user = "john";
        options.notifier = &notifier;
        connector = std::make_unique<Connector>(options, std::move(fetcher));
        connector->start();
        dbs = &connector->data();
        calc = &connector->calculations();
        bridge = &connector->exchange();
        bridge->set_wait_round_ms(20);
    }
    ConnectorSettings& settings() { return connector->settings(); }
    // One cycle, as a program that has just started runs it.
    CycleReport run()
    {
        SyncCycle cycle(*dbs, *bridge, *calc, settings());
        return cycle.get_documents();
    }
    std::vector<std::vector<QVariant>> rows(const QString& sql, const std::vector<QVariant>& params = {})
    {
        std::vector<std::vector<QVariant>> out;
        dbs->database().with_transaction([&](fb::Transaction& tr) { out = fb::query_rows(tr, sql, params); });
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
    int count(const QString& sql, const std::vector<QVariant>& params = {})
    {
        return rows(sql, params)[0][0].toInt();
    }
    int documents_of(const QString& orderid)
    {
        return count("select count(*) from \"pvlhseis\" where \"Sxetika\" = ?", {"^" + orderid});
    }
    QStringList log_since(qsizetype mark) const { return dbs->disk_log.lines().mid(mark); }
    // "quillbay --once" on this home: exit code and what it printed.
    std::pair<int, QString> run_once_process()
    {
        QProcess quillbay;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", appdata.path());
        quillbay.setProcessEnvironment(env);
        quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), {"--once", "--home", home.path()});
        EXPECT_TRUE(quillbay.waitForFinished(60000));
        return {quillbay.exitCode(), QString::fromUtf8(quillbay.readAllStandardOutput() + quillbay.readAllStandardError())};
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
        "ME-045;Μέλι;;;1;;9,80;13;0;;;;1003",
    }.join("\r\n"));
    QDir().mkpath(home.filePath("personal/john"));
    IniValue(home.filePath("personal/john/settings.ini"), "main", "monades_sel", "2", IniMode::write);
    start();
    const CycleReport report = run();
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.value(0).error.toStdString();
    EXPECT_EQ(report.listed, 3);
    EXPECT_EQ(report.imported, 3);
    EXPECT_EQ(report.waiting, 0);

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
    EXPECT_DOUBLE_EQ(lines[2][5].toDouble(), 13);          // a known item without shop VAT: the item's,
    EXPECT_NEAR(lines[2][4].toDouble() * 1.13, 54, 1e-9);  // and its price with VAT stays the shop's
    EXPECT_DOUBLE_EQ(lines[1][4].toDouble(), 5);           // no rate at all: the price as it is
    EXPECT_EQ(lines[1][1].toString(), "NO-SUCH");
    auto movements = rows("select \"Grammh\", \"Baros\" from \"kinhseis\" where \"aapar\" = ? order by \"Grammh\"", {document});
    ASSERT_EQ(movements.size(), 3u);
    EXPECT_DOUBLE_EQ(movements[0][1].toDouble(), 0.95);
    EXPECT_TRUE(movements[1][1].isNull());

    // The customer-less order: no customer at all, not the previous order's.
    auto bare = rows("select \"Kvdikospelath\", \"Parastatiko\" from \"pvlhseis\" where \"Sxetika\" = '^1003'");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0][0].toInt(), 0);
    EXPECT_EQ(bare[0][1].toInt(), 1);
    EXPECT_EQ(rows("select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 2")[0][0].toInt(), 3);

    const QStringList confirmed = confirmations();
    ASSERT_EQ(confirmed.size(), 3);
    EXPECT_EQ(confirmed[0], "/confirm.php?doc=2&ship=ΑΠΟΣΤΟΛΗ ΜΕ COURIER&v=&order=1001");
    EXPECT_TRUE(confirmed[1].endsWith("order=1002"));
    EXPECT_TRUE(confirmed[2].endsWith("order=1003"));

    // Stock figures: the item row and the shop's stock URL.
    auto item = rows("select \"Diauesimothta\", \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'EL-001'");
    EXPECT_DOUBLE_EQ(item[0][0].toDouble(), -2);
    EXPECT_DOUBLE_EQ(item[0][1].toDouble(), 2);
    EXPECT_TRUE(shop.requests().contains("/stock.php?code=EL-001&qty=-2"));
    // The order without a customer sold one ME-045 too.
    EXPECT_DOUBLE_EQ(rows("select \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'ME-045'")[0][0].toDouble(), 4);
    EXPECT_TRUE(shop.requests().contains("/stock.php?code=ME-045&qty=-4")) << shop.requests().join('\n').toStdString();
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
    // Still listed: the shop did not hear it, so its confirmation goes again.
    EXPECT_EQ(confirmations().size(), confirmations_after_first + 1);

    shop.put("lines.txt", QString(line_header) + "\r\nEL-005;Ελαιόλαδο 5L;;;4;;54;24;0;;;;1001");
    settings().modify_old = true;
    again = run();
    EXPECT_EQ(again.reimported, 1);
    auto docs = rows("select \"Aa\", \"Ariumospar\" from \"pvlhseis\" where \"Sxetika\" = '^1001'");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0][1].toInt(), 1);  // the number of the first import
    auto lines = rows("select \"KvdikosEidoys\", \"Posothta\" from \"grammes\" where \"Aapar\" = ?", {docs[0][0]});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][0].toString(), "EL-005");
    // The item the order no longer holds gets its figure back, and the shop hears it.
    EXPECT_DOUBLE_EQ(rows("select \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'EL-001'")[0][0].toDouble(), 0);
    EXPECT_TRUE(shop.requests().contains("/stock.php?code=EL-001&qty=0")) << shop.requests().join('\n').toStdString();
}

// The places of loading and delivery come from the user's settings file, read
// once per cycle for all its orders; the next cycle reads them again. The place
// of delivery is not asked for (which would write its key) while it stays empty.
TEST_F(Cycle, DocumentPlacesComeFromTheSettingsOfTheCycle)
{
    const QString user_settings = home.filePath("personal/john/settings.ini");
    const auto places_of = [&](int orderid) {
        const auto doc = rows("select \"Fortvsh\", \"Apostolh\" from \"pvlhseis\" where \"Sxetika\" = ?",
                              {"^" + QString::number(orderid)});
        return doc.empty() ? std::pair<QVariant, QVariant>() : std::pair{doc[0][0], doc[0][1]};
    };
    const auto file_has = [&](const QByteArray& key) {
        QFile f(user_settings);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("\n" + key + "=");
    };
    put_orders({3001});
    start();
    SyncCycle cycle(*dbs, *bridge, *calc, settings());  // one object, as the program keeps it
    ASSERT_EQ(cycle.get_documents().imported, 1);
    EXPECT_EQ(places_of(3001).first.toString(), QStringLiteral("ΕΔΡΑ ΜΑΣ"));
    EXPECT_TRUE(places_of(3001).second.isNull());
    EXPECT_TRUE(file_has("loadplace"));
    EXPECT_FALSE(file_has("landplace"));

    settings().empty_shipping = false;
    IniValue(user_settings, "pvlhseis", "loadplace", "ΑΠΟΘΗΚΗ Β", IniMode::write);
    put_orders({3002, 3003});
    ASSERT_EQ(cycle.get_documents().imported, 2);
    for (const int orderid : {3002, 3003}) {
        SCOPED_TRACE(orderid);
        EXPECT_EQ(places_of(orderid).first.toString(), QStringLiteral("ΑΠΟΘΗΚΗ Β"));
        EXPECT_EQ(places_of(orderid).second.toString(), QStringLiteral("ΕΔΡΑ ΤΟΥΣ"));
    }
    EXPECT_TRUE(file_has("landplace"));

    IniValue(user_settings, "pvlhseis", "landplace", "ΚΑΤΑΣΤΗΜΑ", IniMode::write);
    put_orders({3004});
    ASSERT_EQ(cycle.get_documents().imported, 1);
    EXPECT_EQ(places_of(3004).second.toString(), QStringLiteral("ΚΑΤΑΣΤΗΜΑ"));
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

// The item code and the figure are values: the shop reads back the code as it
// is, whatever it holds ("&", "+", Greek letters).
TEST_F(Cycle, StockFiguresUseTheRegionalDecimalSeparatorInTheUrl)
{
    shop.put("orders.txt", QString(order_header) + "\r\n3001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;");
    shop.put("lines.txt", QString(line_header) + "\r\nME-100;Μέλι χύμα;;;12,5;;11;13;0;;;;3001\r\n"
                                                 "Α&Β-2+;Δύο;;;1;;5;13;0;;;;3001");
    start();
    dbs->database().exec("insert into \"apouhkh\" (\"Aa\", \"Kvdikos\", \"Perigrafh\", \"fpaT\") values (?, ?, ?, ?)",
                         {dbs->database().next_sequence_value("gen_apouhkh_id"), "Α&Β-2+", "ΔΥΟ", 13});
    RegionalFormat comma = RegionalFormat::current();
    comma.decimal_separator = ',';
    RegionalFormat::set_current(comma);
    ASSERT_EQ(run().imported, 1);
    const QStringList stock = shop.requests().filter("/stock.php");
    EXPECT_TRUE(stock.contains("/stock.php?code=ME-100&qty=-12%2C5")) << stock.join('\n').toStdString();
    EXPECT_TRUE(stock.contains("/stock.php?code=%CE%91%26%CE%92-2%2B&qty=-1")) << stock.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(rows("select \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'ME-100'")[0][0].toDouble(), 12.5);
}

// An item on two lines of an order is analysed once for the order; both lines
// still write its figures and send them to the shop.
TEST_F(Cycle, AnItemOnSeveralLinesOfAnOrderIsAnalysedOnce)
{
    shop.put("orders.txt", QString(order_header) + "\r\n4001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;");
    shop.put("lines.txt", QStringList{
        line_header,
        "EL-001;Ελαιόλαδο 1L;;;2;;12,40;24;0;;;;4001",
        "ME-045;Μέλι;;;1;;9,80;13;0;;;;4001",
        "EL-001;Ελαιόλαδο 1L δώρο;;;3;;0;24;0;;;;4001",
    }.join("\r\n"));
    start();
    int analyses = 0, item_updates = 0;
    dbs->database().monitor = [&](const QString& sql, std::chrono::microseconds) {
        analyses += sql.contains("pvlhseis_pos") ? 1 : 0;
        item_updates += sql.startsWith("update \"apouhkh\"") ? 1 : 0;
    };
    ASSERT_EQ(run().imported, 1);
    dbs->database().monitor = nullptr;
    EXPECT_EQ(analyses, 2);
    EXPECT_EQ(item_updates, 3);
    auto item = rows("select \"Diauesimothta\", \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'EL-001'");
    EXPECT_DOUBLE_EQ(item[0][0].toDouble(), -5);
    EXPECT_DOUBLE_EQ(item[0][1].toDouble(), 5);
    EXPECT_EQ(shop.requests().filter("/stock.php?code=EL-001&qty=-5").size(), 2) << shop.requests().join('\n').toStdString();
    EXPECT_EQ(shop.requests().filter("/stock.php?code=ME-045&qty=").size(), 1);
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
    EXPECT_EQ(first.outbox_waiting, 1);
    EXPECT_EQ(first.delivered, 1);  // the stock figure
    EXPECT_TRUE(QFile::exists(outbox_file()));
    ASSERT_EQ(confirmations().size(), 1);

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    CycleReport second = run();  // the outbox goes first: the order is no longer listed
    EXPECT_EQ(second.imported + second.reimported, 0);
    EXPECT_EQ(second.delivered, 1);
    EXPECT_EQ(second.outbox_waiting, 0);
    EXPECT_FALSE(QFile::exists(outbox_file()));
    ASSERT_EQ(confirmations().size(), 2);
    EXPECT_EQ(confirmations()[1], confirmations()[0]);

    CycleReport third = run();
    EXPECT_EQ(third.delivered, 0);
    EXPECT_EQ(third.outbox_waiting, 0);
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
    bridge->set_wait_round_ms(20);
    const CycleReport first = run();
    EXPECT_EQ(first.imported, 3) << first.fatal.toStdString();
    // The confirmation of 6001 and its stock figure were tried; nothing after them.
    const QStringList tried = requests_since(0, "/confirm.php") + requests_since(0, "/stock.php");
    EXPECT_EQ(tried.size(), 2) << tried.join('\n').toStdString();
    EXPECT_EQ(first.outbox_waiting, 4);  // three confirmations, one stock figure for the one item
    EXPECT_EQ(first.delivered, 0);

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    bridge->set_wait_round_ms(100);
    const qsizetype seen = shop.requests().size();
    const CycleReport second = run();
    EXPECT_EQ(second.imported + second.reimported, 0);
    EXPECT_EQ(second.delivered, 4);
    EXPECT_EQ(second.outbox_waiting, 0);
    const QStringList confirmed = requests_since(seen, "/confirm.php");
    ASSERT_EQ(confirmed.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(confirmed[i].endsWith(QStringLiteral("order=600%1").arg(i + 1))) << confirmed[i].toStdString();
    EXPECT_EQ(requests_since(seen, "/stock.php"), QStringList{"/stock.php?code=EL-001&qty=-3"});
}

// A shop that answers late does not hold the next orders up: while an order's
// confirmation is on its way the next orders are imported and confirmed. Each
// order's figure of the one item leaves after its confirmation, never before an
// earlier figure of the item was answered, and the last one sent is the latest.
TEST_F(Cycle, OrdersGoOnWhileTheShopAnswersLate)
{
    put_orders({8001, 8002, 8003, 8004});
    shop.rules({"/confirm.php* delay=1000 confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    start();
    const CycleReport report = run();
    EXPECT_EQ(report.imported, 4) << report.fatal.toStdString();
    EXPECT_EQ(report.outbox_waiting, 0);
    for (const CycleReport::Order& order : report.orders)
        EXPECT_EQ(order.confirmation, "delivered") << order.orderid.toStdString();

    QStringList pages;
    for (const QString& request : requests_since(0, "/"))
        if (request.startsWith("/confirm.php") || request.startsWith("/stock.php"))
            pages << request;
    auto at = [&](const QString& part) {
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (pages[i].contains(part))
                return i;
        return qsizetype(-1);
    };
    // The first order goes alone; then 8003 is confirmed while 8002's confirmation is still out.
    ASSERT_GE(at("order=8003"), 0) << pages.join('\n').toStdString();
    for (qsizetype i = at("order=8002") + 1; i < at("order=8003"); ++i)
        EXPECT_FALSE(pages[i].startsWith("/stock.php")) << pages.join('\n').toStdString();
    // One figure of the item at a time, in the order of the orders, the latest last.
    int previous = 0;
    for (const QString& page : pages) {
        if (!page.startsWith("/stock.php"))
            continue;
        const int qty = page.section("qty=", 1).toInt();
        EXPECT_LT(qty, previous) << pages.join('\n').toStdString();
        previous = qty;
    }
    EXPECT_EQ(previous, -4);
    EXPECT_EQ(count("select \"Diauesimothta\" from \"apouhkh\" where \"Kvdikos\" = 'EL-001'"), -4);
}

// A folder where no document type was ever chosen: no order is imported (it
// would become whatever type the ERP lists first, a delivery note worth
// nothing); each waits with the reason, the cycle says so, and once a type is
// chosen they are imported.
TEST_F(Cycle, NoOrderIsImportedUntilADocumentTypeIsChosen)
{
    put_orders({9801, 9802});
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    for (const char* key : {"document_id1", "document_id2"})
        IniValue(home.filePath("quillbay.ini"), "General", key, "", IniMode::write);
    start();
    const qsizetype mark = dbs->disk_log.lines().size();
    const CycleReport first = run();
    EXPECT_EQ(first.imported, 0);
    EXPECT_EQ(first.waiting, 2);
    EXPECT_TRUE(first.no_document_type);
    EXPECT_TRUE(first.failures());
    for (const CycleReport::Order& order : first.orders)
        EXPECT_EQ(order.reason, "δεν έχει οριστεί παραστατικό") << order.orderid.toStdString();
    EXPECT_EQ(documents_of("9801") + documents_of("9802"), 0);
    EXPECT_EQ(log_since(mark).filter(QRegularExpression("no document type is chosen.*\\|4416$")).size(), 1);

    settings().document_id2 = "2";
    const CycleReport second = run();
    EXPECT_EQ(second.imported, 2);
    EXPECT_FALSE(second.no_document_type);
}

// Per item the shop ends with the figure of the last committed order however
// late it answers: 9302's confirmation is answered after 9303's and 9304's, and
// its figure, out of date by then, never follows theirs.
TEST_F(Cycle, TheShopEndsWithTheNewestFigureWhateverOrderItAnswersIn)
{
    put_orders({9301, 9302, 9303, 9304});
    shop.rules({"/confirm.php*order=9302 delay=2500 confirm=order", "/confirm.php* confirm=order",
                "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    start();
    bridge->set_wait_round_ms(50);  // a page may take about 5 s
    const CycleReport report = run();
    EXPECT_EQ(report.imported, 4) << report.fatal.toStdString();
    EXPECT_EQ(report.outbox_waiting, 0);
    const QStringList figures = requests_since(0, "/stock.php?code=EL-001");
    ASSERT_FALSE(figures.isEmpty());
    int previous = 0;
    for (const QString& figure : figures) {
        const int qty = figure.section("qty=", 1).toInt();
        EXPECT_LT(qty, previous) << "an older figure followed a newer one:\n" << figures.join('\n').toStdString();
        previous = qty;
    }
    EXPECT_EQ(previous, -4);
    EXPECT_EQ(count("select \"Diauesimothta\" from \"apouhkh\" where \"Kvdikos\" = 'EL-001'"), -4);
}

// A figure the shop did not answer in time may still be applied by it later,
// over the newer figure that followed: the newer one stays in the outbox, taken
// or not, and the next cycle sends it again.
TEST_F(Cycle, AFigureAnsweredLateIsFollowedByTheNewestOnceMore)
{
    put_orders({9401, 9402});
    shop.rules({"/stock.php*qty=-1 delay=4000", "/confirm.php* confirm=order", "/stock.php* status=200",
                "/orders.txt orders=orders.txt"});
    start();  // a page may take about 2 s
    const CycleReport first = run();
    EXPECT_EQ(first.imported, 2) << first.fatal.toStdString();
    ASSERT_EQ(first.outbox.size(), 1);
    EXPECT_EQ(first.outbox[0].key, "EL-001");
    EXPECT_TRUE(first.outbox[0].reason.contains("no answer in time")) << first.outbox[0].reason.toStdString();
    EXPECT_EQ(requests_since(0, "/stock.php").constLast(), "/stock.php?code=EL-001&qty=-2");

    shop.rules({"/stock.php* status=200", "/orders.txt orders=orders.txt"});
    const qsizetype seen = shop.requests().size();
    const CycleReport second = run();
    EXPECT_EQ(second.outbox_waiting, 0);
    EXPECT_EQ(requests_since(seen, "/stock.php"), QStringList{"/stock.php?code=EL-001&qty=-2"});
}

// Only the shop's own page answers: a confirmation redirected to the login page
// of a session that expired waits, and goes once the shop answers it; a figure
// redirected to the same path (another query, http to https) was answered.
TEST_F(Cycle, ARedirectToAnotherPageIsNoAnswer)
{
    put_orders({9601});
    shop.put("login.html", QByteArray("<html><body>Σύνδεση</body></html>"));
    shop.rules({"/confirm.php* status=302 location=/login.php", "/login.php file=login.html type=text/html",
                "/stock.php?code=* status=301 location=/stock.php?moved=1", "/stock.php* status=200",
                "/orders.txt orders=orders.txt"});
    start();
    const CycleReport first = run();
    EXPECT_EQ(first.imported, 1) << first.fatal.toStdString();
    ASSERT_EQ(first.outbox.size(), 1);
    EXPECT_EQ(first.outbox[0].kind, "confirmation");
    EXPECT_EQ(first.outbox[0].reason, "the shop redirected to /login.php");
    EXPECT_EQ(first.delivered, 1);  // the figure
    ASSERT_EQ(first.orders.size(), 1);
    EXPECT_TRUE(first.orders[0].confirmation.contains("redirected")) << first.orders[0].confirmation.toStdString();

    shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt"});
    const CycleReport second = run();
    EXPECT_EQ(second.delivered, 1);
    EXPECT_EQ(second.outbox_waiting, 0);
    EXPECT_EQ(confirmations().size(), 2);
}

// The shop still lists an order whose document was made: it did not hear the
// confirmation. Each is confirmed again, once a cycle, and the log says so;
// this heals an outbox that was lost.
TEST_F(Cycle, AnOrderStillListedWithItsDocumentIsConfirmedAgain)
{
    put_orders({9501, 9502});
    shop.rules({"/confirm.php* status=500", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    start();
    const CycleReport first = run();
    EXPECT_EQ(first.imported, 2);
    EXPECT_EQ(first.outbox_waiting, 2);
    ASSERT_TRUE(QFile::remove(outbox_file()));  // lost with what it held

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    const qsizetype mark = dbs->disk_log.lines().size();
    const CycleReport second = run();
    EXPECT_EQ(second.skipped, 2);
    EXPECT_EQ(second.delivered, 2);
    EXPECT_EQ(second.outbox_waiting, 0);
    for (const CycleReport::Order& order : second.orders)
        EXPECT_EQ(order.confirmation, "delivered") << order.orderid.toStdString();
    EXPECT_EQ(log_since(mark).filter(QRegularExpression("order 95\\d\\d is still listed by the shop though its "
                                                        "document was made: its confirmation is sent again\\|4422$"))
                  .size(),
              2);
    EXPECT_EQ(documents_of("9501") + documents_of("9502"), 2);

    const CycleReport third = run();  // the shop heard them: no longer listed
    EXPECT_EQ(third.listed, 0);
    EXPECT_EQ(confirmations().size(), 4);
}

// Figures left waiting (one an item, the latest) go out side by side at the
// start of the next cycle, after its confirmations; one the shop refuses again
// waits on, the rest are gone.
TEST_F(Cycle, WaitingStockFiguresGoOutTogetherAndARefusedOneWaitsOn)
{
    put_orders({});
    shop.rules({"/stock.php?code=ME-045* status=503", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    {
        Outbox waiting(outbox_file());
        for (const char* code : {"EL-001", "ME-045", "EL-005", "SHIP", "PAYCOST", "EL-002", "EL-003", "EL-004"})
            waiting.put(Outbox::Kind::StockFigure, code, shop.url(QStringLiteral("/stock.php?code=%1&qty=-1").arg(code)));
    }
    start();
    const CycleReport report = run();
    EXPECT_EQ(report.delivered, 7);
    EXPECT_EQ(report.outbox_waiting, 1);
    EXPECT_EQ(requests_since(0, "/stock.php").size(), 8);
    Outbox after(outbox_file());
    after.load();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.entries()[0].key, "ME-045");
}

// Killed after the commit, while the shop kept the confirmation waiting (and
// before the item's figures were worked out): the next run sends the
// confirmation and works out and sends the figures; the run after that sends nothing.
TEST_F(Cycle, AConfirmationAndTheItemFiguresSurviveAKilledProcess)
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
    EXPECT_TRUE(second.out.contains("sent to the shop: 2")) << second.out.toStdString();
    const QStringList sent = requests_since(0, "/confirm.php");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(requests_since(0, "/stock.php"), QStringList{"/stock.php?code=EL-001&qty=-1"});

    const Run third = once();
    EXPECT_EQ(third.status, 0) << third.out.toStdString();
    EXPECT_TRUE(third.out.contains("sent to the shop: 0")) << third.out.toStdString();
    EXPECT_EQ(requests_since(0, "/confirm.php").size(), 2);
    EXPECT_EQ(requests_since(0, "/stock.php").size(), 1);
    start();
    EXPECT_DOUBLE_EQ(rows("select \"Diauesimothta\" from \"apouhkh\" where \"Kvdikos\" = 'EL-001'")[0][0].toDouble(), -1);
}

// Without an outbox that can be written, no order is imported: its confirmation
// would have nowhere to wait. The orders wait, the reason is logged, the cycle
// fails; the customers and products still come over. Once the outbox can be
// written, the orders are imported.
TEST_F(Cycle, OrdersWaitWhileTheOutboxCannotBeWritten)
{
    put_orders({8001, 8002});
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    // A folder where the file belongs, from the start (the process runs as this user).
    const QString process_outbox = home.filePath("personal/" + CurrentUserName() + "/outbox.json");
    QDir().mkpath(process_outbox);
    const Run blocked = once();
    EXPECT_EQ(blocked.status, 1) << blocked.out.toStdString();
    EXPECT_TRUE(blocked.out.contains("imported: 0")) << blocked.out.toStdString();
    EXPECT_TRUE(blocked.out.contains("the outbox cannot be used")) << blocked.out.toStdString();
    EXPECT_TRUE(blocked.out.contains("a folder stands where the outbox file belongs")) << blocked.out.toStdString();

    EXPECT_TRUE(blocked.out.contains("waiting for their lines: 2")) << blocked.out.toStdString();

    // Becoming a folder in the middle of the cycle: the order in hand is not
    // imported, nor are those after it.
    start();
    EXPECT_EQ(documents_of("8001") + documents_of("8002"), 0);
    const qsizetype mark = dbs->disk_log.lines().size();
    SyncCycle cycle(*dbs, *bridge, *calc, settings());
    cycle.progress = [&](int position, int) {
        if (position == 1)
            QDir().mkdir(outbox_file());
    };
    const CycleReport report = cycle.get_documents();
    EXPECT_EQ(report.imported, 0);
    EXPECT_EQ(report.waiting, 2);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_TRUE(report.outbox_unusable.contains(outbox_file())) << report.outbox_unusable.toStdString();
    EXPECT_EQ(documents_of("8001") + documents_of("8002"), 0);
    EXPECT_TRUE(confirmations().isEmpty());
    EXPECT_EQ(log_since(mark).filter("|4407").size(), 1) << log_since(mark).join('\n').toStdString();

    QDir(outbox_file()).removeRecursively();
    const CycleReport after = run();
    EXPECT_EQ(after.imported, 2);
    EXPECT_EQ(confirmations().size(), 2);
}

// A damaged outbox loses only the lines that cannot be read, each named in the
// log; every readable entry is delivered.
TEST_F(Cycle, ADamagedOutboxDeliversWhatCanBeRead)
{
    put_orders({});
    shop.rules({"/stock.php* status=200", "/orders.txt orders=orders.txt"});
    {
        Outbox waiting(outbox_file());
        for (const char* code : {"EL-001", "ME-045", "EL-005"})
            waiting.put(Outbox::Kind::StockFigure, code, shop.url(QStringLiteral("/stock.php?code=%1&qty=-1").arg(code)));
    }
    QFile file(outbox_file());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QList<QByteArray> lines = file.readAll().split('\n');
    lines[1] = "{\"kind\":\"stock fig\xff\xfe";  // garbled
    file.resize(0);
    file.write(lines.join('\n'));
    file.write("{\"kind\":\"stock figure\",\"key\":\"EL-0");  // cut off
    file.close();

    start();
    const qsizetype mark = dbs->disk_log.lines().size();
    const CycleReport report = run();
    EXPECT_EQ(report.delivered, 2);
    EXPECT_EQ(report.outbox_waiting, 0);
    QStringList sent = requests_since(0, "/stock.php");
    sent.sort();  // side by side: in any order
    EXPECT_EQ(sent, (QStringList{"/stock.php?code=EL-001&qty=-1", "/stock.php?code=EL-005&qty=-1"}));
    const QStringList unreadable = log_since(mark).filter("|4408");
    ASSERT_EQ(unreadable.size(), 2) << log_since(mark).join('\n').toStdString();
    EXPECT_TRUE(unreadable[0].contains(outbox_file() + " line 2")) << unreadable[0].toStdString();
    EXPECT_TRUE(unreadable[1].contains(outbox_file() + " line 4")) << unreadable[1].toStdString();
    EXPECT_FALSE(QFile::exists(outbox_file()));  // all delivered
    EXPECT_EQ(QDir(home.filePath("personal/john")).entryList(QDir::Files).filter("outbox"), QStringList());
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
    else if (name == "order list an error page")
        shop.put("orders.txt", QByteArray("<b>Fatal error</b>: Allowed memory size exhausted in orders.php"));
    else if (name == "redirect loop")
        rules = QStringList{"/orders.txt status=302 location=/orders.txt"};
    else if (name == "shop not answering")
        IniValue(home.filePath("bridge.ini"), "Bridge", "orderlist", "http://127.0.0.1:1/orders.txt", IniMode::write);
    else if (name == "confirmation refused")
        rules[0] = "/confirm.php* status=500";
    else if (name == "database missing")
        IniValue(home.filePath("settings.ini"), "DB", "path", home.filePath("dbs/missing.fdb"), IniMode::write);
    else if (name == "no bridge.ini")
        QFile::remove(home.filePath("bridge.ini"));
    else if (name == "settings unreadable")
        IniValue(home.filePath("bridge.ini"), "Bridge", "dirtype", "list", IniMode::write);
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
                      ExitCase{"order list an error page", 1, "the page holds no records: line 1 is '<b>Fatal error"},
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
    EXPECT_EQ(confirmation_url("http://s/c?d=#DOCID&s=#ShipComp&v=#VOUCHERNO&id=", "COURIER", "2", "^1500", "^", "utf-8"),
              "http://s/c?d=2&s=COURIER&v=&id=1500");
    EXPECT_EQ(confirmation_url("http://s/c?id=", "", "1", "WEB-77", "", "utf-8"), "http://s/c?id=WEB-77");
    // Values are values: a shipping title with "&" and "=" cannot add a parameter.
    EXPECT_EQ(confirmation_url("http://s/c?s=#shipcomp&id=", "A&B=1 Ω", "1", "^7", "^", "utf-8"),
              "http://s/c?s=A%26B%3D1%20%CE%A9&id=7");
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
    IniValue(home.filePath("quillbay.ini"), "General", "docs_time", "30", IniMode::write);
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

// Under systemd the service says it is ready once the database is open, the
// last cycle's summary as its status, pings the watchdog while it waits, and
// says it is stopping. The test is the service manager: a NOTIFY_SOCKET of its own.
TEST_F(Cycle, TheServiceSpeaksToItsServiceManager)
{
    put_orders({4201});
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    IniValue(home.filePath("quillbay.ini"), "General", "docs_time", "30", IniMode::write);
    const QByteArray socket_path = QFile::encodeName(home.filePath("notify.sock"));
    const int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(socket_path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.constData(), static_cast<size_t>(socket_path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QStringList messages;
    auto receive = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(listener, buffer, sizeof buffer, 0)) > 0;)
            messages << QString::fromUtf8(buffer, static_cast<int>(n));
    };
    auto said = [&](const QString& text) { return !messages.filter(text).isEmpty(); };

    QProcess quillbay;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", appdata.path());
    env.insert("NOTIFY_SOCKET", QString::fromUtf8(socket_path));
    env.insert("WATCHDOG_USEC", "400000");  // pings every 0.2 s
    quillbay.setProcessEnvironment(env);
    quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), {"--headless", "--home", home.path()});
    for (int i = 0; i < 300 && messages.filter("WATCHDOG=1").size() < 3; ++i) {
        quillbay.waitForFinished(100);
        receive();
    }
    ::kill(static_cast<pid_t>(quillbay.processId()), SIGTERM);
    ASSERT_TRUE(quillbay.waitForFinished(15000));
    receive();
    ::close(listener);
    const QString all = messages.join(" | ");
    ASSERT_TRUE(said("READY=1")) << all.toStdString();
    EXPECT_TRUE(messages.first().startsWith("READY=1\nSTATUS=the database is open")) << all.toStdString();
    EXPECT_TRUE(said("STATUS=last cycle ")) << all.toStdString();
    EXPECT_TRUE(said("imported 1, waiting 0, failed 0")) << all.toStdString();
    EXPECT_GE(messages.filter("WATCHDOG=1").size(), 3) << all.toStdString();
    EXPECT_TRUE(messages.last().startsWith("STOPPING=1")) << all.toStdString();
}

// SIGTERM while a page hangs gives the load up: the process ends at once, the
// order in hand is left as it was and the next run imports it.
class SigtermInEveryMode : public Cycle, public ::testing::WithParamInterface<const char*> {};

TEST_P(SigtermInEveryMode, SigtermGivesUpAPageThatHangs)
{
    put_orders({4101});
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt",
                "/lines.txt delay=60000 file=lines.txt"});
    IniValue(home.filePath("quillbay.ini"), "General", "docs_time", "30", IniMode::write);
    QProcess quillbay;
    start_process(quillbay, GetParam());
    for (int i = 0; i < 300 && requests_since(0, "/lines.txt").isEmpty(); ++i)
        quillbay.waitForFinished(100);
    ASSERT_FALSE(requests_since(0, "/lines.txt").isEmpty()) << quillbay.readAllStandardError().toStdString();
    ASSERT_EQ(quillbay.state(), QProcess::Running) << quillbay.readAllStandardOutput().toStdString()
                                                   << quillbay.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(quillbay.processId()), SIGTERM);
    // The page would hang for a minute; the process does not wait for it.
    ASSERT_TRUE(quillbay.waitForFinished(5000)) << "SIGTERM did not end it while the page hung";
    EXPECT_EQ(quillbay.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(confirmations().isEmpty());

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    const Run next = once();
    EXPECT_EQ(next.status, 0) << next.out.toStdString();
    EXPECT_TRUE(next.out.contains("imported: 1")) << next.out.toStdString();
    start();
    EXPECT_EQ(documents_of("4101"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cycle, SigtermInEveryMode, ::testing::Values("--headless", "--once"));

}  // namespace
}  // namespace qb

namespace qb {
namespace {

QString orders_page(const QStringList& records)
{
    return (QStringList{order_header} + records).join("\r\n");
}
QString lines_page(const QStringList& records)
{
    return (QStringList{line_header} + records).join("\r\n");
}

// The lines of the orders cannot be had: an error, a maintenance page, no answer
// in time, or a lines page without them. No document (not even for the order
// whose shipping charge alone would make a line), no number used, no
// confirmation; the orders wait. Once the shop lists the lines, each order is
// imported once and confirmed once.
TEST_F(Cycle, OrdersWithoutTheirLinesWaitAndAreImportedOnceLater)
{
    struct Case {
        const char* name;
        QStringList rules;
        bool unreachable;
        // The lines page served instead, made of the two orders' ids.
        std::function<QString(const QString&, const QString&)> bad_lines = {};
    };
    const Case cases[] = {
        {"HTTP 500", {"/lines.txt status=500"}, true},
        {"a maintenance page with status 200", {"/lines.txt file=maintenance.html type=text/html"}, true},
        {"no answer in time", {"/lines.txt delay=4000"}, true},
        {"a lines page without their lines", {"/lines.txt file=other_lines.txt"}, false},
        // A shop that died while it wrote the page, behind a server that ended the answer properly.
        {"a page that ends inside its last line", {"/lines.txt file=bad_lines.txt"}, true,
         [](const QString& first, const QString&) {
             return lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;" + first, "ME-045;Μέλι;;;2"});
         }},
        // A line break inside a description: the line's first half names no order.
        {"a line that names no order", {"/lines.txt file=bad_lines.txt"}, true,
         [](const QString& first, const QString& second) {
             return lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;" + first, "ME-045;Μέλι",
                                "ΜΕ ΘΥΜΑΡΙ;;;2;;9,80;13;0;;;;" + second, ""});
         }},
    };
    shop.put("maintenance.html", QByteArray("<html><body><h1>Down for maintenance</h1><p>Back soon.</p></body></html>"));
    shop.put("other_lines.txt", lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;999"}));
    start();
    const QStringList good_rules{"/confirm.php* confirm=order", "/orders.txt orders=orders.txt"};
    int id = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString with_charge = QString::number(++id), without = QString::number(++id);
        shop.put("orders.txt", orders_page({with_charge + ";C0001;3,50;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
                                            without + ";C0002;0;0;0;2026-12-01 11:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
        shop.put("lines.txt", lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;" + with_charge,
                                          "ME-045;Μέλι;;;2;;9,80;13;0;;;;" + without}));
        if (c.bad_lines)
            shop.put("bad_lines.txt", c.bad_lines(with_charge, without));
        shop.rules(good_rules + c.rules);
        const int counter = count("select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 2");
        const int confirmed_before = confirmations().size();
        const qsizetype mark = dbs->disk_log.lines().size();

        CycleReport report = run();
        EXPECT_EQ(report.listed, 2);
        EXPECT_EQ(report.imported, 0);
        EXPECT_EQ(report.waiting, 2);
        EXPECT_TRUE(report.failed.isEmpty());
        EXPECT_EQ(report.shop_unreachable, c.unreachable);
        EXPECT_EQ(documents_of(with_charge), 0);
        EXPECT_EQ(documents_of(without), 0);
        EXPECT_EQ(count("select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 2"), counter);
        EXPECT_EQ(confirmations().size(), confirmed_before);
        const QStringList logged = log_since(mark);
        EXPECT_EQ(logged.filter(QRegularExpression("order " + with_charge + " waits for its lines: .*/lines.txt.*\\|4416$")).size(), 1)
            << logged.join('\n').toStdString();

        shop.rules(good_rules);
        report = run();
        EXPECT_EQ(report.imported, 2);
        EXPECT_EQ(report.waiting, 0);
        EXPECT_FALSE(report.shop_unreachable);
        EXPECT_EQ(documents_of(with_charge), 1);
        EXPECT_EQ(documents_of(without), 1);
        EXPECT_EQ(count("select count(*) from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" "
                        "where p.\"Sxetika\" = ?", {"^" + with_charge}),
                  2);  // its line and its shipping charge

        report = run();  // confirmed: the shop lists them no more
        EXPECT_EQ(report.listed, 0);
        EXPECT_EQ(confirmations().filter("order=" + with_charge).size(), 1);
        EXPECT_EQ(confirmations().filter("order=" + without).size(), 1);
    }
}

// A shop behind a server that ends its pages properly even when the shop died
// writing them marks their end (pageend): a lines page without the mark keeps
// its order waiting, nothing confirmed and the cycle failed; whole, the order
// comes with all its lines.
TEST_F(Cycle, APageWithoutItsEndMarkKeepsItsOrderWaiting)
{
    QStringList lines;
    for (int i = 1; i <= 5; ++i)
        lines << QString("EL-00%1;Ελαιόλαδο %1;;;%1;;12,40;24;0;;;;5601").arg(i);
    shop.put("orders.txt", orders_page({"5601;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines.txt", lines_page(lines) + "\r\n");
    shop.put("lines_cut.txt", lines_page(lines.mid(0, 3)) + "\r\n");  // cut at a line's end
    start();
    bridge->edit_config().pageend = "--END--";
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt pageend=--END--",
                "/lines.txt file=lines_cut.txt"});
    CycleReport report = run();
    EXPECT_EQ(report.imported, 0);
    EXPECT_EQ(report.waiting, 1);
    EXPECT_TRUE(report.failures());
    EXPECT_EQ(documents_of("5601"), 0);
    EXPECT_TRUE(confirmations().isEmpty());
    ASSERT_EQ(report.orders.size(), 1);
    EXPECT_TRUE(report.orders[0].reason.contains("its last line is not the end mark")) << report.orders[0].reason.toStdString();

    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt pageend=--END--",
                "/lines.txt file=lines.txt pageend=--END--"});
    report = run();
    EXPECT_EQ(report.imported, 1);
    EXPECT_FALSE(report.failures()) << report.summary().toStdString();
    EXPECT_EQ(count("select count(*) from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" "
                    "where p.\"Sxetika\" = '^5601'"),
              5);
    EXPECT_EQ(confirmations().filter("order=5601").size(), 1);
}

// An order list that cannot be loaded is not an empty list: "--once" says the
// shop could not be reached, exits 1 and changes nothing; with the shop back,
// the order is imported.
TEST_F(Cycle, AnOrderListThatFailsChangesNothingAndOnceExitsOne)
{
    shop.put("orders.txt", orders_page({"7001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines.txt", lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;7001"}));
    shop.rules({"/confirm.php* confirm=order", "/orders.txt status=503"});
    auto [status, out] = run_once_process();
    EXPECT_EQ(status, 1) << out.toStdString();
    EXPECT_TRUE(out.contains("the shop could not be reached")) << out.toStdString();
    EXPECT_TRUE(out.contains("orders listed: 0")) << out.toStdString();
    EXPECT_TRUE(confirmations().isEmpty());

    // A stock figure the shop does not take waits in the outbox, which is a reason for 1.
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    std::tie(status, out) = run_once_process();
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("imported: 1")) << out.toStdString();

    QStringList log;  // the day's log files the two runs wrote
    QDirIterator files(appdata.path(), {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll()).split('\n');
    }
    EXPECT_EQ(log.filter(QRegularExpression("the shop could not be reached: .*/orders.txt: HTTP 503.*\\|4417$")).size(), 1)
        << log.join('\n').toStdString();

    start();
    EXPECT_EQ(documents_of("7001"), 1);
    // In the same run: the last good list is not walked again, whether the list
    // fails, is a maintenance page, or holds no orders.
    shop.put("maintenance.html", QByteArray("<html><body><h1>Down for maintenance</h1><p>Back soon.</p></body></html>"));
    shop.put("header.txt", QString(order_header) + "\r\n");
    shop.put("error.txt", QByteArray("Fatal error: Uncaught PDOException: could not connect in /var/www/orders.php:12"));
    shop.put("empty.txt", QByteArray());
    struct Case {
        const char* name;
        const char* rule;
        bool unreachable;
    };
    const Case cases[] = {
        {"HTTP 500", "/orders.txt status=500", true},
        {"a maintenance page", "/orders.txt file=maintenance.html type=text/html", true},
        {"a one-line error page", "/orders.txt file=error.txt", true},
        {"no orders", "/orders.txt file=header.txt", false},
        {"an empty page", "/orders.txt file=empty.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shop.rules({c.rule});
        const CycleReport report = run();
        EXPECT_EQ(report.shop_unreachable, c.unreachable);
        EXPECT_EQ(report.listed, 0);
        EXPECT_EQ(report.skipped, 0);
    }
}

// One bad record among three orders fails alone: the log names the page, the
// line, the order, the field and the value; the other two are imported and
// confirmed, the bad one is neither.
TEST_F(Cycle, OneBadOrderFailsAloneAndTheOthersAreImported)
{
    struct Case {
        const char* name;
        QString order;          // the middle order's record after its id
        QString line;           // its line after its description
        QString expected;       // in the failure and the log line
        int code;
        const char* page;       // named in the log line
    };
    const QString ok_order = ";C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;";
    const QString ok_line = ";;;1;;9,80;13;0;;;;";
    const Case cases[] = {
        {"an amount beyond any number", ";C0001;1" + QString(400, '0') + ";0;0;;ΤΙΜΟΛΟΓΙΟ;;;;", ok_line,
         "line 3, order %1: field 3 shipcost '1" + QString(79, '0') + "' (401 characters): not a number: more than 15 "
         "significant digits", 4401,
         "/orders.txt"},
        {"a customer code longer than its column", ";" + QString(1100, 'C') + ";0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;", ok_line,
         "line 3, order %1: field 2 custid '" + QString(80, 'C') + "' (1100 characters): longer than the customer code column",
         4401, "/orders.txt"},
        {"a quantity that is no number", ok_order, ";;;1.2.3;;9,80;13;0;;;;",
         "line 3, order %1: field 5 quantity '1.2.3': not a number", 4401, "/lines.txt"},
        // Numbers whose meaning cannot be known are refused, never guessed.
        {"a price with two separators", ok_order, ";;;1;;1.234,50;13;0;;;;",
         "line 3, order %1: field 7 price '1.234,50': not a number", 4401, "/lines.txt"},
        {"an amount with an exponent", ";C0001;1e3;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;", ok_line,
         "line 3, order %1: field 3 shipcost '1e3': not a number", 4401, "/orders.txt"},
        {"a quantity with digits after letters", ok_order, ";;;2x3;;9,80;13;0;;;;",
         "line 3, order %1: field 5 quantity '2x3': not a number", 4401, "/lines.txt"},
        {"a discount that is nan", ok_order, ";;;1;;9,80;13;nan;;;;",
         "line 3, order %1: field 9 discount 'nan': not a number", 4401, "/lines.txt"},
        {"a negative VAT rate", ok_order, ";;;1;;9,80;-13;0;;;;",
         "line 3, order %1: field 8 vat '-13': a VAT rate cannot be negative", 4401, "/lines.txt"},
        {"a \";\" inside a line's description", ok_order, "; 1L;;;1;;9,80;13;0;;;;",
         "14 fields where the header line has 13", 4413, "/lines.txt: line 3"},
        {"a description longer than its column", ok_order, QString(1200, QChar(0x03A9)) + ok_line,
         "line 3: field PerigrafhEidoys '", 4401, "/lines.txt"},
    };
    start();
    int id = 8000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = QString::number(++id), bad = QString::number(++id), last = QString::number(++id);
        shop.put("orders.txt", orders_page({first + ok_order, bad + c.order, last + ok_order}));
        const bool description_case = c.line.startsWith(QChar(0x03A9));
        shop.put("lines.txt", lines_page({"ME-045;Μέλι" + ok_line + first,
                                          "ME-045;" + (description_case ? c.line + bad : "Μέλι" + c.line + bad),
                                          "ME-045;Μέλι" + ok_line + last}));
        const int counter = count("select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 2");
        const qsizetype mark = dbs->disk_log.lines().size();

        const CycleReport report = run();
        ASSERT_EQ(report.failed.size(), 1);
        EXPECT_EQ(report.failed[0].orderid, bad);
        const QString expected = c.expected.contains("%1") ? c.expected.arg(bad) : c.expected;
        EXPECT_TRUE(report.failed[0].error.contains(expected)) << report.failed[0].error.toStdString();
        EXPECT_EQ(report.imported, 2);
        EXPECT_EQ(documents_of(first), 1);
        EXPECT_EQ(documents_of(bad), 0);
        EXPECT_EQ(documents_of(last), 1);
        EXPECT_EQ(count("select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 2"), counter + 2);  // no number for it
        EXPECT_EQ(confirmations().filter("order=" + bad).size(), 0);
        EXPECT_EQ(confirmations().filter("order=" + last).size(), 1);
        const QStringList logged = log_since(mark).filter(QString("|%1").arg(c.code));
        ASSERT_FALSE(logged.isEmpty());
        EXPECT_TRUE(logged[0].contains(expected)) << logged[0].toStdString();
        EXPECT_TRUE(logged[0].contains(c.page)) << logged[0].toStdString();
    }
}

// An order id with blanks around it, in the list and on its lines, is the id.
TEST_F(Cycle, IdsWithBlanksAroundThemAreTheirIds)
{
    shop.put("orders.txt", QStringList{order_header, " 6001 ;C0001 ;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}.join("\r\n"));
    shop.put("lines.txt", QStringList{line_header, "ME-045;Μέλι;;;1;;9,80;13;0;;;; 6001 "}.join("\r\n"));
    start();
    const CycleReport report = run();
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.waiting, 0);
    EXPECT_EQ(documents_of("6001"), 1);
    EXPECT_EQ(rows("select \"Kvdikospelath\" from \"pvlhseis\" where \"Sxetika\" = '^6001'")[0][0].toInt(), 1);
    EXPECT_EQ(confirmations().filter("order=6001").size(), 1);
}

// A customer record with a text longer than its column and a product record
// whose active flag is not yes/no fail alone; their pages are not confirmed, the
// other records are stored, and the orders of the same run are imported.
TEST_F(Cycle, BadCustomerAndProductRecordsDoNotHoldUpTheOrders)
{
    auto record = [](int count, std::initializer_list<std::pair<int, QString>> fields) {
        QStringList out(count);
        for (const auto& [at, text] : fields)
            out[at - 1] = text;
        return out.join(';');
    };
    shop.put("customers.txt", QStringList{record(17, {{1, "ΚΩΔΙΚΟΣ"}}), record(17, {{1, "WEB-1"}, {3, "ΠΡΩΤΟΣ"}}),
                                          record(17, {{1, "WEB-2"}, {3, QString(1500, 'X')}}),
                                          record(17, {{1, "WEB-3"}, {3, "ΤΡΙΤΟΣ"}})}.join("\r\n"));
    shop.put("products.txt", QStringList{record(14, {{1, "ΚΩΔΙΚΟΣ"}}), record(14, {{1, "P-1"}, {14, "1"}}),
                                         record(14, {{1, "P-2"}, {14, "ναι"}}), record(14, {{1, "P-3"}, {14, "0"}})}
                                 .join("\r\n"));
    shop.put("orders.txt", orders_page({"9001;WEB-1;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines.txt", lines_page({"P-3;Νέο είδος;;;1;;5;24;0;;;;9001"}));
    shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt", "/ok.php* file=lines.txt"});
    start();
    bridge->edit_config().modifiedcustomers = shop.url("/customers.txt");
    bridge->edit_config().customersconfirm = shop.url("/ok.php?page=customers");
    bridge->edit_config().modifiedproducts = shop.url("/products.txt");
    bridge->edit_config().productsconfirm = shop.url("/ok.php?page=products");
    const qsizetype mark = dbs->disk_log.lines().size();

    const CycleReport report = run();
    EXPECT_EQ(report.customers, 2);
    EXPECT_EQ(report.customers_failed, 1);
    EXPECT_EQ(report.products, 2);
    EXPECT_EQ(report.products_failed, 1);
    EXPECT_EQ(report.imported, 1);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(shop.requests().filter("/ok.php").size(), 0);  // neither page confirmed
    EXPECT_EQ(count("select count(*) from \"pelates\" where \"Kvdikos\" in ('WEB-1', 'WEB-2', 'WEB-3')"), 2);
    EXPECT_EQ(count("select count(*) from \"apouhkh\" where \"Kvdikos\" in ('P-1', 'P-2', 'P-3')"), 2);
    // The order found its customer and its item, both taken in the same run.
    EXPECT_EQ(count("select count(*) from \"pvlhseis\" p join \"pelates\" c on c.\"Aa\" = p.\"Kvdikospelath\" "
                    "where p.\"Sxetika\" = '^9001' and c.\"Kvdikos\" = 'WEB-1'"),
              1);
    EXPECT_EQ(confirmations().size(), 1);
    const QStringList logged = log_since(mark);
    EXPECT_EQ(logged.filter(QRegularExpression("/customers.txt: line 3, customer WEB-2: field Epiueto 'X{80}' "
                                               "\\(1500 characters\\): longer than its column.*\\|4411$"))
                  .size(),
              1)
        << logged.join('\n').toStdString();
    EXPECT_EQ(logged.filter(QRegularExpression("/products.txt: line 3, item P-2: field 14 active 'ναι': not a yes/no "
                                               "flag.*\\|4412$"))
                  .size(),
              1)
        << logged.join('\n').toStdString();
}

// What was dropped is said: a date that cannot be read or is missing (the
// order is dated when it is imported, so that its sale counts in its item's
// figure) and an order id that is not a number (skipped, logged once a run).
// A sale the shop dated ahead of this computer's clock counts as well.
TEST_F(Cycle, UnreadableDatesAndIdsThatAreNotNumbersAreSaid)
{
    shop.rules({});  // a shop that keeps listing
    const QString tomorrow = QDateTime::currentDateTime().addDays(1).toString("yyyy-MM-ddTHH:mm:ss");
    shop.put("orders.txt", orders_page({"9101;C0001;0;0;0;2026-02-30 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
                                        "9102;C0001;0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;",
                                        "9103;C0001;0;0;0;" + tomorrow + ";ΤΙΜΟΛΟΓΙΟ;;;;",
                                        "A-17;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines.txt", lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;31/04/2026 10:00:00;;;9101",
                                      "ME-045;Μέλι;;;1;;9,80;13;0;;;;9102", "ME-045;Μέλι;;;1;;9,80;13;0;;;;9103"}));
    start();
    const double before = rows("select \"Diauesimothta\" from \"apouhkh\" where \"Kvdikos\" = 'ME-045'")[0][0].toDouble();
    const qsizetype mark = dbs->disk_log.lines().size();
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    CycleReport report = run();
    EXPECT_EQ(report.imported, 3);
    EXPECT_EQ(report.skipped, 1);
    for (const char* id : {"^9101", "^9102"}) {
        const QDateTime dated = rows("select \"Hmeromhnia\" from \"pvlhseis\" where \"Sxetika\" = ?", {id})[0][0].toDateTime();
        EXPECT_GE(dated, started) << id;
        EXPECT_LE(dated, QDateTime::currentDateTime()) << id;
    }
    EXPECT_EQ(rows("select \"Diauesimothta\" from \"apouhkh\" where \"Kvdikos\" = 'ME-045'")[0][0].toDouble(), before - 3);
    EXPECT_EQ(requests_since(0, "/stock.php?code=ME-045").constLast(),
              QStringLiteral("/stock.php?code=ME-045&qty=%1").arg(before - 3));
    QStringList logged = log_since(mark);
    EXPECT_EQ(logged.filter(QRegularExpression("order 9101: the date '2026-02-30 10:00:00' \\(dateorder\\) cannot be "
                                               "read; the order is dated when it is imported\\|4414$"))
                  .size(),
              1)
        << logged.join('\n').toStdString();
    EXPECT_EQ(logged.filter(QRegularExpression("order 9102 has no date.*\\|4414$")).size(), 1);
    EXPECT_EQ(logged.filter(QRegularExpression("order 9101: the date '31/04/2026 10:00:00' \\(start\\).*\\|4414$")).size(), 1);
    EXPECT_EQ(logged.filter(QRegularExpression("line 5: the order id 'A-17' is not a number.*\\|4415$")).size(), 1);

    report = run();
    EXPECT_EQ(report.skipped, 4);  // the imported orders, and A-17 again
    EXPECT_EQ(log_since(mark).filter("A-17").size(), 1);
}

// Folder mode: every order takes the customer whose code customer_code_of_file cuts from its
// file name; a name whose code no customer has gives no customer, never the
// customer of the order before it.
TEST_F(Cycle, FolderModeOrdersTakeTheCustomerOfTheirFileName)
{
    struct Case {
        int grabtype;
        const char* known;    // a file whose code names a customer
        const char* code;
        const char* unknown;  // a later file whose code names none
    };
    const Case cases[] = {
        {0, "C0001.txt", "C0001", "ZZ999.txt"},
        {1, "A_W12.txt", "W12", "A_ZZZ.txt"},
        {2, "C0003_77.txt", "C0003", "ZZ_1.txt"},
        {3, "W-NAME.txt", "W-NAME.txt", "ZZ.txt"},
    };
    start();
    dbs->database().exec("insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Epiueto\") values (?, ?, ?)", {9001, "W12", "Α"});
    dbs->database().exec("insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Epiueto\") values (?, ?, ?)",
                          {9002, "W-NAME.txt", "Β"});
    shop.rules({"/confirm.php* confirm=order"});
    bridge->edit_config().dirtype = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grabtype);
        const QString folder = QString("orders%1/").arg(c.grabtype);
        for (const char* name : {c.known, c.unknown})
            shop.put(folder + name, lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;", "ΣΥΝΟΛΟ;9,80;;;;;;;;;;;"}));
        bridge->edit_config().orderlist = shop.url("/" + folder);
        bridge->edit_config().grabtype = c.grabtype;
        const qsizetype asked = shop.requests().size();
        const CycleReport report = run();
        EXPECT_EQ(report.imported, 2);
        EXPECT_EQ(requests_since(asked, "/" + folder).filter(QRegularExpression("/$")), QStringList{"/" + folder})
            << shop.requests().mid(asked).join('\n').toStdString();  // the listing, once a pass
        EXPECT_TRUE(report.failed.isEmpty()) << report.failed.value(0).error.toStdString();
        auto customer_of = [&](const char* name) {
            const auto r = rows("select \"Kvdikospelath\" from \"pvlhseis\" where \"Sxetika\" = ?", {"^" + QString(name)});
            return r.empty() ? -1 : r[0][0].toInt();
        };
        EXPECT_EQ(customer_of(c.known), count("select \"Aa\" from \"pelates\" where \"Kvdikos\" = ?", {c.code}));
        EXPECT_EQ(customer_of(c.unknown), 0);
    }
}

// A web server's listing labelled ISO-8859-1, as Apache labels it, with Greek
// file names and a blank in one: the files are named by the listing's links and
// asked for by them as written, whatever urlcharset says of the values the
// connector puts into URLs.
TEST_F(Cycle, FolderListingsAreReadByTheirLinks)
{
    const QStringList names{"Αθηνα_1.txt", "Πειραιας 2.txt", "C0001.txt"};
    QString html = "<html><head><title>Index of /orders</title></head><body><h1>Index of /orders</h1><pre>"
                   "<a href=\"?C=N;O=D\">Name</a> <a href=\"/\">Parent Directory</a>\n";
    for (const QString& name : names) {
        const QString link = QString::fromLatin1(QUrl::toPercentEncoding(name));
        html += "<a href=\"" + link + "\">" + name + "</a>  2026-12-01 10:00  1.2K\n";
        shop.put("orders/" + name, lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;", "ΣΥΝΟΛΟ;9,80;;;;;;;;;;;"}));
    }
    shop.put("listing.html", html + "</pre></body></html>\n");
    shop.rules({"/confirm.php* confirm=order", "/orders/ file=listing.html type=text/html;charset=ISO-8859-1"});
    start();
    bridge->edit_config().dirtype = 0;
    bridge->edit_config().grabtype = 0;
    bridge->edit_config().urlcharset = "windows-1253";
    bridge->edit_config().orderlist = shop.url("/orders/");
    const qsizetype asked = shop.requests().size();
    const qsizetype mark = dbs->disk_log.lines().size();
    const CycleReport report = run();
    EXPECT_EQ(report.listed, 3) << log_since(mark).join('\n').toStdString() << shop.requests().join('\n').toStdString();
    EXPECT_EQ(report.imported, 3);
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.value(0).error.toStdString();
    for (const QString& name : names) {
        EXPECT_EQ(documents_of(name), 1) << name.toStdString();
        EXPECT_TRUE(requests_since(asked, "/orders/").contains("/orders/" + name)) << name.toStdString();
    }
}

// An order's own page (one order at a time) or its order file (folder mode)
// that fails: that order waits, the others are imported; next time it is too.
TEST_F(Cycle, AnOrderWhoseOwnPageFailsWaitsAndTheOthersGoOn)
{
    struct Case {
        const char* name;
        int dirtype;
        const char* failing;  // its id or file name
        const char* other;
        const char* failing_rule;
    };
    const Case cases[] = {
        {"one order at a time", 1, "9301", "9302", "/lines.php?id=9301 status=500"},
        {"folder mode", 0, "C0001.txt", "C0002.txt", "/files/C0001.txt status=502"},
    };
    shop.put("orders.txt", orders_page({"9301;C0001;3,50;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;", "9302;C0002;0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    for (const char* id : {"9301", "9302"})
        shop.put(QString("lines_%1.txt").arg(id), lines_page({QString("ME-045;Μέλι;;;1;;9,80;13;0;;;;%1").arg(id)}));
    for (const char* name : {"C0001.txt", "C0002.txt"})
        shop.put(QString("files/") + name, lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;", "ΣΥΝΟΛΟ;;;;"}));
    const QStringList good_rules{"/confirm.php* confirm=order", "/orders.txt orders=orders.txt",
                                 "/lines.php?id=9301 file=lines_9301.txt", "/lines.php?id=9302 file=lines_9302.txt"};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->edit_config().dirtype = c.dirtype;
        bridge->edit_config().orderlist = shop.url(c.dirtype == 0 ? "/files/" : "/orders.txt");
        bridge->edit_config().selectedorder = shop.url("/lines.php?id=");
        bridge->edit_config().one_order = true;
        shop.rules(QStringList{c.failing_rule} + good_rules);
        CycleReport report = run();
        EXPECT_EQ(report.imported, 1);
        EXPECT_EQ(report.waiting, 1);
        EXPECT_TRUE(report.shop_unreachable);
        EXPECT_EQ(documents_of(c.failing), 0);
        EXPECT_EQ(documents_of(c.other), 1);
        EXPECT_EQ(confirmations().filter(QString("order=") + c.failing).size(), 0);

        shop.rules(good_rules);
        report = run();
        EXPECT_EQ(report.listed, 1);
        EXPECT_EQ(report.imported, 1);
        EXPECT_EQ(documents_of(c.failing), 1);
        EXPECT_EQ(confirmations().filter(QString("order=") + c.failing).size(), 1);
    }
}

// The lines of an order are loaded before its unit of work: no page is asked
// for while the document type's row is locked, and the shop sees the same
// requests in the same order as before.
TEST_F(Cycle, NoPageIsLoadedInsideAUnitOfWork)
{
    class WatchingFetcher : public PageFetcher {
    public:
        Database* database = nullptr;
        QStringList inside_a_unit;
        WatchingFetcher() { net_.on_document_complete = [this] { if (on_document_complete) on_document_complete(); }; }
        void start_load(const QString& url) override
        {
            if (database && database->in_unit())
                inside_a_unit << url;
            net_.start_load(url);
        }
        void idle(int ms) override { net_.idle(ms); }
        void stop() override { net_.stop(); }
        const PageResult& page() const override { return net_.page(); }

    private:
        NetPageFetcher net_;
    };
    auto fetcher = std::make_unique<WatchingFetcher>();
    WatchingFetcher* watching = fetcher.get();
    shop.put("orders.txt", orders_page({"9201;C0001;3,50;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;", "9202;C0002;0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines_9201.txt", lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;9201"}));
    shop.put("lines_9202.txt", lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;9202"}));
    shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt", "/lines.php?id=9201 file=lines_9201.txt",
                "/lines.php?id=9202 file=lines_9202.txt"});
    start(std::move(fetcher));
    watching->database = &dbs->database();
    bridge->edit_config().selectedorder = shop.url("/lines.php?id=");
    bridge->edit_config().one_order = true;
    const CycleReport report = run();
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(watching->inside_a_unit, QStringList());
    QStringList asked;
    for (const QString& r : shop.requests())
        if (!r.startsWith("/stock.php"))
            asked << r.section('&', -1);
    EXPECT_EQ(asked, (QStringList{"/orders.txt", "/lines.php?id=9201", "order=9201", "/lines.php?id=9202", "order=9202"}));
}

// With a lines page per order, the pages of the next orders load while an
// order is imported, each asked for once; an order imported before is not
// asked for its lines, as without loading ahead.
TEST_F(Cycle, TheNextOrdersLinesLoadAheadButNotThoseOfImportedOrders)
{
    const QStringList orders{"9501;C0001;0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;", "9502;C0002;0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;",
                             "9503;C0001;0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;"};
    shop.put("lines_9501.txt", lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;9501"}));
    shop.put("lines_9502.txt", lines_page({"ME-045;Μέλι;;;2;;9,80;13;0;;;;9502"}));
    shop.put("lines_9503.txt", lines_page({"EL-005;Ελαιόλαδο 5L;;;3;;54,00;13;0;;;;9503"}));
    // A shop that keeps listing its orders.
    shop.rules({"/confirm.php* confirm=order", "/orders.txt file=orders.txt", "/lines.php?id=9501 file=lines_9501.txt",
                "/lines.php?id=9502 file=lines_9502.txt", "/lines.php?id=9503 file=lines_9503.txt"});
    shop.put("orders.txt", orders_page({orders[0]}));
    start();
    bridge->edit_config().selectedorder = shop.url("/lines.php?id=");
    bridge->edit_config().one_order = true;
    ASSERT_EQ(run().imported, 1);

    shop.put("orders.txt", orders_page(orders));
    const qsizetype mark = shop.requests().size();
    const CycleReport report = run();
    EXPECT_EQ(report.imported, 2) << report.fatal.toStdString();
    EXPECT_EQ(report.skipped, 1);
    QStringList asked;
    for (const QString& r : shop.requests().mid(mark))
        if (!r.startsWith("/stock.php"))
            asked << r.section('&', -1);
    // Still listed, 9501 is confirmed again (whenever its turn comes), and its
    // lines are not asked for.
    EXPECT_EQ(asked.removeAll("order=9501"), 1) << asked.join('\n').toStdString();
    // Both pages were asked for (side by side) before 9502 was confirmed.
    ASSERT_EQ(asked.size(), 5) << asked.join('\n').toStdString();
    QStringList pages = asked.mid(1, 2);
    pages.sort();
    EXPECT_EQ(pages, (QStringList{"/lines.php?id=9502", "/lines.php?id=9503"})) << asked.join('\n').toStdString();
    EXPECT_EQ(asked.mid(3), (QStringList{"order=9502", "order=9503"}));
    for (const auto& [orderid, code, quantity] : {std::tuple{"9502", "ME-045", 2}, std::tuple{"9503", "EL-005", 3}})
        EXPECT_EQ(count("select sum(\"Posothta\") from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" "
                        "where p.\"Sxetika\" = ? and g.\"KvdikosEidoys\" = ?",
                        {QString("^") + orderid, QString(code)}),
                  quantity)
            << orderid;
}

// Another workstation holds the document type's row while an order is
// imported: the unit of work waits, starts over after the conflict, and the
// order's page has still been asked for once.
TEST_F(Cycle, AConflictRetryDoesNotAskForThePageAgain)
{
    shop.put("orders.txt", orders_page({"9401;C0001;0;0;0;;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines_9401.txt", lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;9401"}));
    shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt", "/lines.php?id=9401 file=lines_9401.txt"});
    start();
    bridge->edit_config().selectedorder = shop.url("/lines.php?id=");
    bridge->edit_config().one_order = true;
    int locks = 0;
    dbs->database().monitor = [&](const QString& sql, std::chrono::microseconds) {
        if (sql.startsWith("update \"eidhpar\" set \"Ariumos\"=coalesce(\"Ariumos\", 0)+1"))
            ++locks;
    };

    fb::ConnectParams params;
    params.path = home.filePath("dbs/main.fdb");
    fb::Attachment other(params);
    fb::Transaction holding(other);
    const QVariant other_id = fb::query_rows(holding, "select current_connection from rdb$database").at(0).at(0);
    {
        fb::Statement st(holding, "update \"eidhpar\" set \"Ariumos\"=\"Ariumos\"+0 where \"Aa\"=2");
        st.execute();
    }
    // Let go once the order's unit is waiting for the row: the database's
    // monitoring tables show its statement running on the cycle's connection.
    std::thread release([&] {
        fb::Attachment watcher(params);
        for (int i = 0; i < 500; ++i) {
            fb::Transaction look(watcher);
            const auto waiting = fb::query_rows(
                look, "select count(*) from mon$statements where mon$state = 1 and mon$attachment_id <> current_connection "
                      "and mon$attachment_id <> ? and mon$sql_text containing 'set \"Ariumos\"=coalesce(\"Ariumos\", 0)+1'",
                {other_id});
            look.commit();
            if (waiting.at(0).at(0).toInt() > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        holding.commit();
    });
    const CycleReport report = run();
    release.join();
    dbs->database().monitor = nullptr;

    EXPECT_EQ(report.imported, 1);
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.value(0).error.toStdString();
    EXPECT_EQ(locks, 2);  // the unit took its number twice: it started over once
    EXPECT_EQ(shop.requests().filter("/lines.php?id=9401").size(), 1);
    EXPECT_EQ(count("select count(*) from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" "
                    "where p.\"Sxetika\" = '^9401'"),
              1);
}

// Pages in the Greek code page as Greek shops serve them: without a charset,
// or labelled UTF-8 although they are not. The orders are read as a Greek
// browser shows them: the document word found, the Greek stored right; the
// wrong label is said once in the log.
TEST_F(Cycle, PagesInTheGreekCodePageAreReadAsAGreekBrowserReadsThem)
{
    const SingleByteCharset* greek = SingleByteCharset::named("windows-1253");
    ASSERT_NE(greek, nullptr);
    shop.put("orders.txt", greek->encode(orders_page({"7001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ, ΚΑΡΤΑ;;;;"})));
    shop.put("lines.txt", greek->encode(lines_page({"ΜΕ-Ω1;Μέλι θυμαρίσιο;;;1;;9,80;13;0;;;;7001"})));
    shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt type=text/plain",
                "/lines.txt file=lines.txt type=text/plain;charset=utf-8"});
    start();
    const qsizetype mark = dbs->disk_log.lines().size();
    const CycleReport report = run();
    EXPECT_EQ(report.imported, 1);
    auto doc = rows("select \"Parastatiko\", \"Plhrvmh\", \"Aa\" from \"pvlhseis\" where \"Sxetika\" = '^7001'");
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0][0].toInt(), 2);  // ΤΙΜΟΛΟΓΙΟ was read
    EXPECT_EQ(doc[0][1].toInt(), 4);  // and ΚΑΡΤΑ
    auto line = rows("select \"KvdikosEidoys\", \"PerigrafhEidoys\" from \"grammes\" where \"Aapar\" = ?", {doc[0][2]});
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0][0].toString(), QString::fromUtf8("ΜΕ-Ω1"));
    EXPECT_EQ(line[0][1].toString(), QString::fromUtf8("ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ"));
    const QStringList said = log_since(mark).filter("|880");
    ASSERT_EQ(said.size(), 1) << log_since(mark).join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("/lines.txt: the Content-Type header declares utf-8, but the bytes are not utf-8; "
                                 "read as windows-1253"))
        << said[0].toStdString();
}

// ERP databases in the Greek code pages. Texts holding characters a column's
// set lacks ("Müller", "Crème brûlée", "–", "€") and Greek capitals with
// dialytika and tonos ("ΐ", "ΰ") are all taken: customers, products and the
// order; each row written with replacements says so once, naming the field.
class GreekDatabase : public Cycle, public ::testing::WithParamInterface<const char*> {};

TEST_P(GreekDatabase, NoCharacterBlocksAnOrderACustomerOrAProduct)
{
    ASSERT_TRUE(QFile::remove(home.filePath("dbs/main.fdb")));
    fb::ConnectParams params;
    params.path = home.filePath("dbs/main.fdb");
    create_erp_database(params, true, QString::fromLatin1(GetParam())).detach();

    const QString foreign = "Μέλι ανθέων Müller (Crème brûlée) – 5 €";
    auto fields = [](int count, std::initializer_list<std::pair<int, QString>> filled) {
        QStringList out(count);
        for (const auto& [at, text] : filled)
            out[at - 1] = text;
        return out.join(';');
    };
    shop.put("customers.txt", QStringList{fields(17, {{1, "CODE"}}),
                                          fields(17, {{1, "WEB-Ü81"}, {2, "ΐριδα"}, {3, "Müller-Παπαδάκη"},
                                                      {4, "Οδός Καΰμένου – 5"}, {7, "Köln"}, {13, "Δ' ΑΘΗΝΩΝ"},
                                                      {14, foreign}})}
                                  .join("\r\n"));
    shop.put("products.txt", QStringList{fields(14, {{1, "CODE"}}),
                                         fields(14, {{1, "MÜ-1"}, {2, foreign}, {4, "13"}, {5, "12,40"}})}
                                 .join("\r\n"));
    shop.put("ok.txt", QByteArray("OK"));
    shop.rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt", "/customers-ok.php file=ok.txt",
                "/products-ok.php file=ok.txt"});
    const std::pair<const char*, QString> pages[] = {{"modifiedcustomers", shop.url("/customers.txt")},
                                                     {"customersconfirm", shop.url("/customers-ok.php")},
                                                     {"modifiedproducts", shop.url("/products.txt")},
                                                     {"productsconfirm", shop.url("/products-ok.php")}};
    for (const auto& [key, value] : pages)
        IniValue(home.filePath("bridge.ini"), "Bridge", key, value, IniMode::write);
    shop.put("orders.txt", orders_page({"8101;WEB-Ü81;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ – € ΰ;;;;"}));
    shop.put("lines.txt", lines_page({"MÜ-1;" + foreign + ";;;2;;12,40;13;0;;;;8101"}));
    start();
    const qsizetype mark = dbs->disk_log.lines().size();
    const DownloadResult pass = bridge->download_pass();
    EXPECT_EQ(pass.customers.taken, 1);
    EXPECT_EQ(pass.products.taken, 1);
    const CycleReport report = run();
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.value(0).error.toStdString();
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(documents_of("8101"), 1);
    EXPECT_EQ(confirmations().filter("order=8101").size(), 1);

    const auto customer = rows("select \"Onoma\", \"Epiueto\", \"Epvnymia\", \"Aa\" from \"pelates\" where \"Kvdikos\" = 'WEB-U81'");
    ASSERT_EQ(customer.size(), 1u);
    EXPECT_EQ(customer[0][0].toString(), QString::fromUtf8("ΙΡΙΔΑ"));
    EXPECT_EQ(customer[0][1].toString(), QString::fromUtf8("MULLER-ΠΑΠΑΔΑΚΗ"));
    const auto line = rows("select g.\"PerigrafhEidoys\", g.\"Eidos\" from \"grammes\" g join \"pvlhseis\" p "
                           "on p.\"Aa\" = g.\"Aapar\" where p.\"Sxetika\" = '^8101'");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_TRUE(line[0][0].toString().startsWith(QString::fromUtf8("ΜΕΛΙ ΑΝΘΕΩΝ MULLER (CREME BRULEE) "))) << line[0][0].toString().toStdString();
    EXPECT_FALSE(line[0][1].isNull());  // the product was found by its code
    EXPECT_EQ(rows("select \"Kvdikospelath\" from \"pvlhseis\" where \"Sxetika\" = '^8101'")[0][0], customer[0][3]);
    const QStringList said = log_since(mark).filter("|4419");
    EXPECT_FALSE(said.filter("field Epiueto 'MÜLLER-ΠΑΠΑΔΑΚΗ' stored as 'MULLER-ΠΑΠΑΔΑΚΗ'").isEmpty()) << said.join('\n').toStdString();
    EXPECT_FALSE(said.filter("field PerigrafhEidoys").isEmpty()) << said.join('\n').toStdString();
    EXPECT_FALSE(said.filter("field Onomasia 'KÖLN' stored as 'KOLN'").isEmpty()) << said.join('\n').toStdString();
    // The shop hears the figure of the item under its own code, not the stored one.
    EXPECT_FALSE(requests_since(0, "/stock.php").filter(QRegularExpression("^/stock.php\\?code=MÜ-1&qty=")).isEmpty())
        << shop.requests().join('\n').toStdString();
    for (const QString& l : log_since(mark))
        EXPECT_FALSE(l.contains("transliterate")) << l.toStdString();

    // The same texts again, pass after pass: nothing changed, no history row.
    const int history = count("select count(*) from \"history\"");
    for (int again = 0; again < 2; ++again) {
        const DownloadResult more = bridge->download_pass();
        EXPECT_EQ(more.customers.taken, 1);
        EXPECT_EQ(more.products.taken, 1);
    }
    EXPECT_EQ(count("select count(*) from \"history\""), history);
}

INSTANTIATE_TEST_SUITE_P(Cycle, GreekDatabase, ::testing::Values("WIN1253", "ISO8859_7"));

// One document per online order, whatever type it was given. 5202 names no
// document word: it takes the type in hand (the invoice of 5201). Its
// confirmation is refused; a new process, whose type in hand is another, finds
// the document all the same. An id listed twice with different words is
// imported once, and the repeat is said.
TEST_F(Cycle, AnOrderHasOneDocumentWhateverTypeItWasGiven)
{
    shop.rules({"/confirm.php?doc=2&ship=&v=&order=5202 status=503", "/confirm.php* confirm=order",
                "/orders.txt orders=orders.txt"});
    shop.put("orders.txt", orders_page({"5201;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
                                        "5202;C0001;0;0;0;2026-12-01 11:00:00;χωρίς λέξη;;;;"}));
    shop.put("lines.txt", lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;5201", "ME-045;Μέλι;;;1;;9,80;13;0;;;;5202"}));
    start();
    EXPECT_EQ(run().imported, 2);
    EXPECT_EQ(rows("select \"Parastatiko\" from \"pvlhseis\" where \"Sxetika\" = '^5202'")[0][0].toInt(), 2);

    // A new process: its type in hand is not the invoice.
    connector.reset();
    shop.put("orders.txt", orders_page({"5202;C0001;0;0;0;2026-12-01 11:00:00;χωρίς λέξη;;;;"}));
    start();
    const CycleReport again = run();
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(documents_of("5202"), 1);

    // The same id twice on one page, with different document words.
    shop.put("orders.txt", orders_page({"5301;C0001;0;0;0;2026-12-01 12:00:00;ΑΠΟΔΕΙΞΗ;;;;",
                                        "5301;C0001;0;0;0;2026-12-01 12:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines.txt", lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;5301"}));
    const qsizetype mark = dbs->disk_log.lines().size();
    const CycleReport twice = run();
    EXPECT_EQ(twice.imported, 1);
    EXPECT_EQ(documents_of("5301"), 1);
    EXPECT_EQ(confirmations().filter("order=5301").size(), 1);
    EXPECT_EQ(log_since(mark).filter("order 5301 is listed again on line 3 (first on line 2)").size(), 1)
        << log_since(mark).join('\n').toStdString();
    EXPECT_DOUBLE_EQ(rows("select \"Pvlhseis\" from \"apouhkh\" where \"Kvdikos\" = 'ME-045'")[0][0].toDouble(), 3);
}

// An order's document is found by its type and reference when its comment
// names a document word: listed again with another word (a delivery note, then
// an invoice), the order gets a document of the new type. Without a word the
// type is inherited from the orders before it, and its document is found by the
// reference alone: a change in the list's order makes no second document.
TEST_F(Cycle, ADocumentWordChoosesItsDocumentAnInheritedTypeDoesNot)
{
    shop.rules({"/confirm.php* confirm=order"});  // a shop that keeps listing its orders
    shop.put("lines.txt", lines_page({"ME-045;Μέλι;;;1;;9,80;13;0;;;;5401", "ME-045;Μέλι;;;1;;9,80;13;0;;;;5402"}));
    auto types_of = [&](const char* orderid) {
        QList<int> types;
        for (const auto& row : rows("select \"Parastatiko\" from \"pvlhseis\" where \"Sxetika\" = ? order by \"Aa\"",
                                    {"^" + QString(orderid)}))
            types << row[0].toInt();
        return types;
    };
    shop.put("orders.txt", orders_page({"5401;C0001;0;0;0;2026-12-01 10:00:00;ΑΠΟΔΕΙΞΗ;;;;",
                                        "5402;C0001;0;0;0;2026-12-01 11:00:00;χωρίς λέξη;;;;"}));
    start();
    EXPECT_EQ(run().imported, 2);
    EXPECT_EQ(types_of("5401"), QList<int>{1});
    EXPECT_EQ(types_of("5402"), QList<int>{1});  // the type of the order before it

    // Now an invoice, and listed before an order of the other type.
    shop.put("orders.txt", orders_page({"5401;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
                                        "5402;C0001;0;0;0;2026-12-01 11:00:00;χωρίς λέξη;;;;"}));
    CycleReport report = run();
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(types_of("5401"), (QList<int>{1, 2}));
    EXPECT_EQ(types_of("5402"), QList<int>{1});
    EXPECT_EQ(confirmations().filter("order=5401").size(), 2);

    report = run();
    EXPECT_EQ(report.imported, 0);
    EXPECT_EQ(report.skipped, 2);
    EXPECT_EQ(types_of("5401"), (QList<int>{1, 2}));
}

// Shops leave out the trailing fields they never fill: an order list of ten
// fields (no delivery customer) and lines of twelve (one order a page, no order
// id) are read with those fields empty, and the last record needs no line end.
TEST_F(Cycle, RecordsWithoutTheirTrailingFieldsAreRead)
{
    const QString header = "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ";
    shop.put("orders.txt", QStringList{header, "5501;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;",
                                       "5502;C0002;0;0;0;2026-12-01 11:00:00;ΤΙΜΟΛΟΓΙΟ;;;"}
                               .join("\r\n"));
    for (const char* id : {"5501", "5502"})
        shop.put(QString("lines_%1.txt").arg(id),
                 QStringList{QString(line_header).section(';', 0, 11), "ME-045;Μέλι;;;2;;9,80;13;0;;;"}.join("\n"));
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt",
                "/lines.php?id=5501 file=lines_5501.txt",
                "/lines.php?id=5502 file=lines_5502.txt"});
    start();
    bridge->edit_config().selectedorder = shop.url("/lines.php?id=");
    bridge->edit_config().one_order = true;
    const qsizetype mark = dbs->disk_log.lines().size();
    const CycleReport report = run();
    EXPECT_EQ(report.listed, 2);
    EXPECT_EQ(report.imported, 2);
    EXPECT_FALSE(report.failures()) << report.summary().toStdString() << log_since(mark).join('\n').toStdString();
    EXPECT_EQ(confirmations().filter("order=550").size(), 2);
    EXPECT_EQ(count("select count(*) from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" "
                    "where p.\"Sxetika\" = '^5502' and g.\"Posothta\" = 2"),
              1);
    EXPECT_TRUE(log_since(mark).filter("|4413").isEmpty()) << log_since(mark).join('\n').toStdString();
}

// The ERP's capitals have no dialytika: what it already holds under them is
// found again (item, customer, city), and nothing is added twice.
TEST_F(Cycle, CapitalsWithDialytikaFindWhatTheErpHolds)
{
    start();
    const qint64 item = dbs->database().next_sequence_value("gen_apouhkh_id");
    dbs->database().exec("insert into \"apouhkh\" (\"Aa\", \"Kvdikos\", \"Perigrafh\") values (?, ?, ?)",
                          {item, QString("ΠΡΩΤΕΙΝΗ-1"), QString("ΠΡΩΤΕΙΝΗ")});
    const qint64 customer = dbs->database().next_sequence_value("gen_pelates_id");
    dbs->database().exec("insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Epiueto\") values (?, ?, ?)",
                          {customer, QString("ΑΙΔΩ-1"), QString("ΑΙΔΩ")});
    const qint64 city = dbs->database().next_sequence_value("gen_poleis_id");
    dbs->database().exec("insert into \"poleis\" (\"Aa\", \"Onomasia\") values (?, ?)", {city, QString("ΧΑΙΔΑΡΙ")});
    connector.reset();  // the passes read the look-up tables at their start
    start();
    bridge->edit_config().kefalaia = true;
    bridge->edit_config().modifiedcustomers = shop.url("/customers.txt");
    QStringList fields(17);
    fields[0] = "Αϊδώ-1";
    fields[2] = "Αϊδώ";
    fields[6] = "Χαϊδάρι";
    shop.put("customers.txt", "ΚΩΔΙΚΟΣ" + QString(16, ';') + "\r\n" + fields.join(';') + "\r\n");
    shop.put("orders.txt", orders_page({"9001;Αϊδώ-1;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines.txt", lines_page({"Πρωτεΐνη-1;Πρωτεΐνη σε σκόνη;;;1;;20;24;0;;;;9001"}));
    const int customers = count("select count(*) from \"pelates\""), items = count("select count(*) from \"apouhkh\""),
              cities = count("select count(*) from \"poleis\"");
    const CycleReport report = run();
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.customers, 1);
    EXPECT_EQ(count("select count(*) from \"pelates\""), customers);
    EXPECT_EQ(count("select count(*) from \"apouhkh\""), items);
    EXPECT_EQ(count("select count(*) from \"poleis\""), cities);
    EXPECT_EQ(count("select \"Polh\" from \"pelates\" where \"Aa\" = ?", {customer}), city);
    const auto doc = rows("select p.\"Kvdikospelath\", g.\"Eidos\", g.\"KvdikosEidoys\" from \"pvlhseis\" p "
                          "join \"grammes\" g on g.\"Aapar\" = p.\"Aa\" where p.\"Sxetika\" = '^9001'");
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0][0].toLongLong(), customer);
    EXPECT_EQ(doc[0][1].toLongLong(), item);
    EXPECT_EQ(doc[0][2].toString(), QString("ΠΡΩΤΕΙΝΗ-1"));
}

// Every cycle is kept in the history with each order and record and why;
// "--status" prints them and exits 1 while the last cycle had failures, 0 after
// a clean one, 3 before any cycle.
TEST_F(Cycle, TheHistoryKeepsEachOrderWithItsReasonAndStatusPrintsIt)
{
    auto status = [&](const QString& order = QString()) {
        QProcess quillbay;
        QStringList arguments{"--status", "--home", home.path()};
        if (!order.isEmpty())
            arguments << order;
        quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), arguments);
        EXPECT_TRUE(quillbay.waitForFinished(30000));
        return Run{quillbay.exitCode(), QString::fromUtf8(quillbay.readAllStandardOutput() + quillbay.readAllStandardError())};
    };
    const Run before = status();
    EXPECT_EQ(before.status, 3) << before.out.toStdString();

    QStringList customer(17);
    customer[0] = "ΚΩΔΙΚΟΣ";
    shop.put("customers.txt", customer.join(';') + "\r\nWEB-9;Σύντομη;εγγραφή" + QString(16, ';'));  // too many fields: refused
    IniValue(home.filePath("bridge.ini"), "Bridge", "modifiedcustomers", shop.url("/customers.txt"), IniMode::write);
    shop.put("orders.txt", orders_page({"9101;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
                                        "9102;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
                                        "9103;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    shop.put("lines.txt", lines_page({"EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;9101",
                                      "EL-001;Ελαιόλαδο;;;2x3;;12,40;24;0;;;;9102"}));  // 9103: no lines
    shop.rules({"/confirm.php* confirm=order", "/stock.php* status=200", "/orders.txt orders=orders.txt"});
    const Run first = once();
    EXPECT_EQ(first.status, 1) << first.out.toStdString();

    const History history(HistoryFile(home.filePath("personal/" + CurrentUserName() + "/")));
    const QList<CycleReport> kept = history.read();
    ASSERT_EQ(kept.size(), 1);
    const CycleReport& cycle = kept[0];
    EXPECT_EQ(cycle.mode, "once");
    EXPECT_LE(cycle.started, cycle.ended);
    ASSERT_EQ(cycle.orders.size(), 3);
    EXPECT_EQ(cycle.orders[0].result, "imported");
    EXPECT_EQ(cycle.orders[0].document, "ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ Α 1");
    EXPECT_EQ(cycle.orders[0].confirmation, "delivered");
    EXPECT_EQ(cycle.orders[1].result, "failed");
    EXPECT_EQ(cycle.orders[1].value, "2x3");
    EXPECT_FALSE(cycle.orders[1].field.isEmpty());
    EXPECT_EQ(cycle.orders[2].result, "waiting");
    EXPECT_TRUE(cycle.orders[2].reason.contains("no product lines")) << cycle.orders[2].reason.toStdString();
    ASSERT_EQ(cycle.customers_refused.size(), 1);
    EXPECT_EQ(cycle.customers_refused[0].key, "WEB-9");
    EXPECT_TRUE(cycle.customers_refused[0].reason.contains("fields")) << cycle.customers_refused[0].reason.toStdString();

    const Run failing = status();
    EXPECT_EQ(failing.status, 1) << failing.out.toStdString();
    for (const char* line : {"order 9102 failed", "order 9103 waiting", "customer WEB-9 refused", "once: customers 0",
                             "order 9101 imported as ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ Α 1; confirmation delivered"})
        EXPECT_TRUE(failing.out.contains(QString::fromUtf8(line))) << line << "\n" << failing.out.toStdString();

    shop.put("customers.txt", customer.join(';'));
    shop.put("orders.txt", orders_page({"9101;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}));
    const Run clean = once();
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    const Run fine = status();
    EXPECT_EQ(fine.status, 0) << fine.out.toStdString();
    EXPECT_TRUE(fine.out.contains("nothing waits")) << fine.out.toStdString();
    const QList<CycleReport> both = history.read();
    ASSERT_EQ(both.size(), 2);
    EXPECT_GE(both[0].started, both[1].started);  // newest first
    EXPECT_FALSE(both[0].failures());

    // "What became of order N?", through every cycle that saw it.
    const Run imported = status("9101");
    EXPECT_EQ(imported.status, 0) << imported.out.toStdString();
    EXPECT_TRUE(QRegularExpression("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d once: imported as ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ Α 1; "
                                   "confirmation delivered")
                    .match(imported.out)
                    .hasMatch())
        << imported.out.toStdString();
    const Run failed = status("9102");
    EXPECT_EQ(failed.status, 1) << failed.out.toStdString();
    EXPECT_TRUE(failed.out.contains("once: failed: ")) << failed.out.toStdString();
    const Run unknown = status("9999");
    EXPECT_EQ(unknown.status, 3) << unknown.out.toStdString();
    EXPECT_TRUE(unknown.out.contains("no cycle in the history saw it")) << unknown.out.toStdString();
}

}  // namespace
}  // namespace qb
