// A user of the ERP holds a row on the Firebird server while the connector
// works: an order whose document type's numbering is held, a customer being
// edited, an item whose stock figures the cycle writes. With a short
// locktimeout each waits with its reason in plain words, the rest goes on, the
// cycle ends with status 1, and once the user saves, the next cycle takes it.
// Runs against the server that scripts/test starts (QB_FB_SERVER, QB_FB_PASSWORD).

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <gtest/gtest.h>

#include "app/history.h"
#include "common/ini_file.h"
#include "common/system_services.h"
#include "data/fb/fb.h"
#include "data/schema.h"
#include "support/servers.h"
#include "support/shop_process.h"

namespace qb {
namespace {

// Each test gets its own database, home and APPDATA folders, plus a shop process that serves the
// pages the connector fetches. SetUp skips the test when no server is configured.
class HeldRows : public ::testing::Test {
protected:
    QTemporaryDir data, home, appdata;
    // Stays empty until SetUp finds a server, and the tests dereference it only when SetUp did not
    // skip.
    std::optional<fb::ConnectParams> params;
    test::ShopProcess shop;

    void SetUp() override
    {
        params = test::server_params(data.path(), "held.fdb");
        if (!params)
            GTEST_SKIP() << "no server: QB_FB_SERVER is not set";
        create_erp_database(*params, true).detach();
        const QString settings = home.filePath("settings.ini");
        // The path takes the host/port:path form the program reads from [DB]. A locktimeout of 1
        // makes a statement that meets a held row give up after about a second, which the first
        // test expects in its reason text.
        IniValue(settings, "DB", "path", QStringLiteral("%1/%2:%3").arg(params->host).arg(params->port).arg(params->path),
                 IniMode::write);
        IniValue(settings, "DB", "password", params->password, IniMode::write);
        IniValue(settings, "DB", "locktimeout", "1", IniMode::write);
        // confirmorder and productavailability are prefixes: the program appends an order id or an
        // item code to them, and quantityvariable follows the code.
        const std::pair<const char*, QString> bridge[] = {
            {"orderlist", shop.url("/orders.txt")},      {"selectedorder", shop.url("/lines.txt")},
            {"dirtype", "1"},                            {"confirmorder", shop.url("/confirm.php?order=")},
            {"productavailability", shop.url("/stock.php?code=")}, {"quantityvariable", "&qty="},
            {"modifiedcustomers", shop.url("/customers.txt")},      {"customersconfirm", shop.url("/customers-ok.php")},
        };
        for (const auto& [key, value] : bridge)
            IniValue(home.filePath("bridge.ini"), "Bridge", key, value, IniMode::write);
        // The first document text maps to type 1 and the second to type 2. This matters because
        // the first test holds type 2's numbering row, so only orders whose comment names the
        // second text wait.
        for (const auto& [key, value] : {std::pair{"document_text1", "ΑΠΟΔΕΙΞΗ"}, {"document_id1", "1"},
                                         {"document_text2", "ΤΙΜΟΛΟΓΙΟ"}, {"document_id2", "2"}})
            IniValue(home.filePath("quillbay.ini"), "General", key, value, IniMode::write);
        shop.put("ok.txt", QByteArray("OK"));
        shop.rules({"/confirm.php* confirm=order file=ok.txt", "/stock.php* file=ok.txt", "/customers-ok.php file=ok.txt",
                    "/orders.txt orders=orders.txt"});
    }

    // status stays -1 until a run fills it. ms is the wall time from start to end, and the tests
    // use it to show the run did not sit out the held rows.
    struct Run {
        int status = -1;
        QString out;
        qint64 ms = 0;
    };
    // Runs --once against this fixture's home, with the channels merged so out holds stdout and
    // stderr together. If the process has not ended after 120 s, the expectation fails, but the
    // code and output are still returned.
    Run once() const
    {
        QProcess quillbay;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", appdata.path());
        quillbay.setProcessEnvironment(env);
        quillbay.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), {"--once", "--home", home.path()});
        EXPECT_TRUE(quillbay.waitForFinished(120000)) << "quillbay --once did not end";
        return {quillbay.exitCode(), QString::fromUtf8(quillbay.readAll()), clock.elapsed()};
    }
    CycleReport last_cycle() const
    {
        // The history lives under personal/<current user>/ in the home folder and reads newest
        // first, so first() is the latest cycle. With no history at all, a default CycleReport
        // comes back.
        const QList<CycleReport> kept = History(HistoryFile(home.filePath("personal/" + CurrentUserName() + "/"))).read();
        return kept.isEmpty() ? CycleReport() : kept.first();
    }
    // Returns a pointer into cycle.orders, valid only while that report lives, or nullptr when the
    // id is absent. Callers assert non-null before they dereference it.
    static const CycleReport::Order* order(const CycleReport& cycle, const QString& id)
    {
        for (const CycleReport::Order& o : cycle.orders)
            if (o.orderid == id)
                return &o;
        return nullptr;
    }
};

// A user of the ERP saving a document of type 2 holds its numbering row; one
// editing customer C0002 holds it; one whose screen changed item ME-045 holds
// that. The orders of type 1 and the other customers go on.
TEST_F(HeldRows, ARowAUserHoldsMakesOneRecordWaitNotTheCycle)
{
    const char* header = "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ";
    shop.put("orders.txt", QStringList{header, "9401;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
                                       "9402;C0001;0;0;0;2026-12-01 10:00:00;ΑΠΟΔΕΙΞΗ;;;;",
                                       "9403;C0003;0;0;0;2026-12-01 10:00:00;ΑΠΟΔΕΙΞΗ;;;;"}
                               .join("\r\n"));
    // Each line's last column names its order. 9401 (type 2) and 9402 (type 1) each hold EL-001;
    // 9403 holds ME-045, the item whose row the user will hold.
    shop.put("lines.txt", QStringList{"ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ",
                                      "EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;9401",
                                      "EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;9402",
                                      "ME-045;Μέλι;;;1;;9,80;13;0;;;;9403"}
                              .join("\r\n"));
    // Customer rows have 17 semicolon fields; only the code and the third field are set. The test
    // later reads the third field back from "Epiueto" for C0002.
    QStringList customer(17);
    customer[0] = "ΚΩΔΙΚΟΣ";
    QStringList edited(17), other(17);
    edited[0] = "C0002";
    edited[2] = "ΑΛΛΑΓΜΕΝΟ";
    other[0] = "WEB-HELD-1";
    other[2] = "ΝΕΟΣ";
    shop.put("customers.txt", QStringList{customer.join(';'), edited.join(';'), other.join(';')}.join("\r\n") + "\r\n");

    fb::Attachment erp(*params);
    // This transaction stays open through the first run. Each update sets a column to itself, so
    // no data changes, but the row stays locked until the commit further down.
    auto user = std::make_unique<fb::Transaction>(erp);
    for (const char* sql : {"update \"eidhpar\" set \"Ariumos\" = \"Ariumos\" where \"Aa\" = 2",
                            "update \"pelates\" set \"Onoma\" = \"Onoma\" where \"Kvdikos\" = 'C0002'",
                            "update \"apouhkh\" set \"Perigrafh\" = \"Perigrafh\" where \"Kvdikos\" = 'ME-045'"}) {
        // A new statement for each row. The locks belong to the transaction, so they outlast each
        // statement's scope.
        fb::Statement held_row(*user, QString::fromUtf8(sql));
        held_row.execute();
    }

    const Run held = once();
    EXPECT_EQ(held.status, 1) << held.out.toStdString();
    // Three held rows at about 1 s each should cost a few seconds. The 60 s bound shows that no
    // record waited without limit.
    EXPECT_LT(held.ms, 60000) << "the cycle waited for the held rows";
    EXPECT_FALSE(held.out.contains("deadlock")) << held.out.toStdString();
    const CycleReport cycle = last_cycle();
    ASSERT_NE(order(cycle, "9401"), nullptr);
    // 9401 is of type 2, whose numbering row is held, so its reason names the numbering and the 1
    // s timeout.
    EXPECT_EQ(order(cycle, "9401")->result, CycleReport::waiting_result);
    EXPECT_EQ(order(cycle, "9401")->reason, "waits: another user of the ERP holds the document type's numbering (waited 1 s)");
    ASSERT_NE(order(cycle, "9403"), nullptr);
    EXPECT_EQ(order(cycle, "9402")->result, CycleReport::imported_result);
    // Its document is in and confirmed; the figures of the held item wait.
    EXPECT_EQ(order(cycle, "9403")->result, CycleReport::imported_result);
    EXPECT_TRUE(order(cycle, "9403")->reason.startsWith("its stock figures wait: another user of the ERP holds an item"))
        << order(cycle, "9403")->reason.toStdString();
    // Only WEB-HELD-1 is taken; C0002, the row being edited, is refused with a held-row reason.
    EXPECT_EQ(cycle.customers, 1);
    ASSERT_EQ(cycle.customers_refused.size(), 1);
    EXPECT_EQ(cycle.customers_refused[0].key, "C0002");
    EXPECT_TRUE(cycle.customers_refused[0].reason.startsWith("another user of the ERP holds"))
        << cycle.customers_refused[0].reason.toStdString();
    // One refusal means the customer list is not confirmed, so the shop will serve the same list
    // again on the next run.
    EXPECT_FALSE(shop.requests().contains("/customers-ok.php"));  // the page comes again
    // 9401 was not imported, so no confirmation request may name it.
    EXPECT_TRUE(shop.requests().filter("order=9401").isEmpty());

    // Committing releases all three rows, and reset destroys the transaction before the next run
    // starts.
    user->commit();
    user.reset();
    const Run next = once();
    EXPECT_EQ(next.status, 0) << next.out.toStdString();
    EXPECT_EQ(last_cycle().imported, 1);  // 9401; the others are confirmed and gone
    EXPECT_TRUE(shop.requests().contains("/customers-ok.php"));
    // The stock request for ME-045 goes out only now that its row is free.
    EXPECT_FALSE(shop.requests().filter("/stock.php?code=ME-045").isEmpty());
    fb::Transaction read(erp);
    // The refused customer is written on the run after the lock ends: its third field is now in
    // "Epiueto".
    EXPECT_EQ(fb::query_rows(read, "select \"Epiueto\" from \"pelates\" where \"Kvdikos\" = 'C0002'")[0][0].toString(),
              "ΑΛΛΑΓΜΕΝΟ");
}

// SIGTERM while the cycle waits for a row a user of the ERP holds (a lock
// timeout far away): the waiting statement is cancelled, the program ends at
// once, and the order waits for the next run, which imports it once the user saved.
TEST_F(HeldRows, SigtermEndsAWaitForAHeldRow)
{
    // 120 s is far beyond the 10 s the test allows after SIGTERM, so a fast end shows the wait was
    // cancelled rather than timed out.
    IniValue(home.filePath("settings.ini"), "DB", "locktimeout", "120", IniMode::write);
    // An empty customer list leaves only the order path to run.
    shop.put("customers.txt", QByteArray());
    shop.put("orders.txt", QStringList{"ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ",
                                       "9701;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;"}
                               .join("\r\n"));
    shop.put("lines.txt", QStringList{"ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ",
                                      "EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;9701"}
                              .join("\r\n"));
    fb::Attachment erp(*params);
    auto user = std::make_unique<fb::Transaction>(erp);
    {
        // Holds type 2's numbering row. The statement ends with the scope, but the lock stays with
        // the open transaction.
        fb::Statement held_row(*user, "update \"eidhpar\" set \"Ariumos\" = \"Ariumos\" where \"Aa\" = 2");
        held_row.execute();
    }
    QProcess quillbay;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", appdata.path());
    quillbay.setProcessEnvironment(env);
    quillbay.setProcessChannelMode(QProcess::MergedChannels);
    quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), {"--once", "--home", home.path()});
    // Only started; the test must watch the wait while the process is still running.
    ASSERT_TRUE(quillbay.waitForStarted());
    // Its statement waits for the row: the server's monitoring tables show it.
    fb::Attachment watcher(*params);
    bool waiting = false;
    // Polls up to 600 times, 50 ms apart (about 30 s). State 1 is an active statement,
    // current_connection leaves out the watcher itself, and the text fragment matches the
    // connector's numbering update.
    for (int i = 0; i < 600 && !waiting; ++i) {
        fb::Transaction look(watcher);
        waiting = fb::query_rows(look, "select count(*) from mon$statements where mon$state = 1 and "
                                       "mon$attachment_id <> current_connection and mon$sql_text containing "
                                       "'coalesce(\"Ariumos\", 0)+1'")[0][0].toInt() > 0;
        // Monitoring tables give one stable snapshot per transaction, so each pass needs a new
        // transaction to see fresh state.
        look.commit();
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(waiting) << "the cycle never waited for the held row";
    // Meanwhile --status says where the cycle is and what it waits for, and the
    // log has said it once.
    QString status;
    // Starts a separate --status process up to 100 times, 100 ms apart, until one reports the
    // wait. Each reads the state the running cycle keeps in the shared home.
    for (int i = 0; i < 100 && !status.contains("waits for"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QProcess look;
        look.setProcessEnvironment(env);
        look.setProcessChannelMode(QProcess::MergedChannels);
        look.start(QStringLiteral(QB_QUILLBAY_PATH), {"--status", "--home", home.path()});
        look.waitForFinished(30000);
        status = QString::fromUtf8(look.readAll());
    }
    // Clock times are matched by pattern because they depend on when the run began.
    EXPECT_TRUE(QRegularExpression("a cycle is running: cycle since \\d\\d:\\d\\d:\\d\\d: order 9701, 0 of 1 orders done; "
                                   "waits for the document type's numbering since \\d\\d:\\d\\d:\\d\\d")
                    .match(status)
                    .hasMatch())
        << status.toStdString();
    QStringList logged;
    // Gathers the lines of every .log file anywhere under APPDATA.
    QDirIterator logs(appdata.path(), {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile file(logs.next());
        if (file.open(QIODevice::ReadOnly))
            logged += QString::fromUtf8(file.readAll()).split('\n');
    }
    // Exactly one matching line, with the trailing field the pattern requires: the wait is logged
    // once, not again while it lasts.
    EXPECT_EQ(logged.filter(QRegularExpression("order 9701 waits for the document type's numbering: a statement has "
                                               "waited \\d+ s.*\\|4423$"))
                  .size(),
              1)
        << logged.join('\n').toStdString();
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(quillbay.processId()), SIGTERM);
    ASSERT_TRUE(quillbay.waitForFinished(30000)) << "SIGTERM did not end it";
    const qint64 ms = clock.elapsed();
    std::printf("[ figures  ] SIGTERM while a statement waited for a held row: ended in %lld ms\n",
                static_cast<long long>(ms));
    EXPECT_LT(ms, 10000) << "it waited for the held row";
    const QString out = QString::fromUtf8(quillbay.readAll());
    // Status 1 matches a cycle that left a record waiting.
    EXPECT_EQ(quillbay.exitCode(), 1) << out.toStdString();
    const CycleReport cycle = last_cycle();
    ASSERT_NE(order(cycle, "9701"), nullptr);
    EXPECT_EQ(order(cycle, "9701")->result, CycleReport::waiting_result);
    EXPECT_EQ(order(cycle, "9701")->reason, "waits: the program stopped while it waited for the document type's numbering");
    // 9701 was never imported, so it was never confirmed.
    EXPECT_TRUE(shop.requests().filter("order=9701").isEmpty());

    user->commit();
    user.reset();
    const Run next = once();
    EXPECT_EQ(next.status, 0) << next.out.toStdString();
    EXPECT_EQ(last_cycle().imported, 1);
}

// An ERP workstation saves invoices (type 2) while a cycle imports invoices of
// the same type: both take numbers from the type's counter. Numbers stay without
// gaps or doubles; the saves that met the connector holding the counter are
// counted and printed (an ERP that does not try again would have failed them).
TEST_F(HeldRows, AnErpWorkstationSavesDocumentsBesideACycle)
{
    // 120 orders of type 2 with three lines each, so the cycle takes type 2 numbers many times
    // while the workstation does the same.
    const int orders = 120;
    QStringList list{"ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ"};
    QStringList lines{"ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ"};
    for (int i = 1; i <= orders; ++i) {
        list << QStringLiteral("%1;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;").arg(9500 + i);
        for (const char* code : {"EL-001", "ME-045", "EL-005"})
            lines << QStringLiteral("%1;Είδος;;;1;;9,80;13;0;;;;%2").arg(code).arg(9500 + i);
    }
    shop.put("orders.txt", list.join("\r\n"));
    shop.put("lines.txt", lines.join("\r\n"));
    shop.put("customers.txt", QByteArray());  // no customer changed
    // 20 s lets the connector wait out the workstation's short holds instead of leaving orders
    // waiting, so the run can end with status 0.
    IniValue(home.filePath("settings.ini"), "DB", "locktimeout", "20", IniMode::write);

    qint64 first = 0;  // the first number this story gives
    {
        fb::Attachment erp(*params);
        fb::Transaction read(erp);
        // Read in its own attachment before either side starts. Every number given from here on is
        // checked at the end.
        first = fb::query_rows(read, "select coalesce(\"Ariumos\", 0) from \"eidhpar\" where \"Aa\" = 2")[0][0].toLongLong();
    }
    std::atomic<bool> done{false};
    int saves = 0, conflicts = 0;
    // The workstation uses its own attachment and loops until done is set. Each pass takes a
    // number, writes one document of type 2 and commits.
    std::thread workstation([&] {
        fb::Attachment erp(*params);
        while (!done) {
            try {
                fb::Transaction tr(erp, fb::Transaction::Mode::ReadWrite, 10);
                fb::Statement number(tr, "update \"eidhpar\" set \"Ariumos\" = coalesce(\"Ariumos\", 0) + 1 "
                                         "where \"Aa\" = 2 returning \"Ariumos\", \"Seira\"");
                number.execute();
                // The counter holds the next free number: if it reads 41, the update makes it 42
                // and the document gets 41. The final check relies on this, since the lowest
                // number must equal first.
                const qint64 taken = number.value(0).toLongLong() - 1;
                const QVariant series = number.value(1);
                // The user's screen: the document's lines are written before it is saved.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                fb::Statement document(tr, "insert into \"pvlhseis\" (\"Aa\", \"Parastatiko\", \"Seira\", "
                                           "\"Ariumospar\", \"Sxetika\") values (gen_id(\"gen_pvlhseis_id\", 1), 2, ?, ?, ?)");
                // "ERP-n" in "Sxetika" tells the workstation's documents apart from the imported
                // ones.
                document.bind_all({series, taken, QStringLiteral("ERP-%1").arg(saves)});
                document.execute();
                tr.commit();
                ++saves;
            } catch (const fb::Error& e) {
                // Only held-row errors count as conflicts; the pass is tried again after the
                // pause. Any other error is rethrown.
                if (!e.row_held())
                    throw;
                ++conflicts;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    const Run run = once();
    // Stops the workstation after the run. saves and conflicts are plain ints, so they are read
    // only after join.
    done = true;
    workstation.join();
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    // std::max(1, ...) keeps the percentage from dividing by zero when no save was attempted.
    std::printf("[ figures  ] %d orders imported beside an ERP workstation: %d documents saved by it, %d of its saves "
                "met an update conflict or lock (%.1f%%)\n",
                orders, saves, conflicts, 100.0 * conflicts / std::max(1, saves + conflicts));

    fb::Attachment check(*params);
    fb::Transaction read(check);
    // Counts type 2 documents numbered from first up. With first 10 and 130 documents, there must
    // be 130 distinct numbers running from 10 to 139: no doubles and no gaps.
    const auto numbers = fb::query_rows(read, "select count(*), count(distinct \"Ariumospar\"), min(\"Ariumospar\"), "
                                              "max(\"Ariumospar\") from \"pvlhseis\" where \"Parastatiko\" = 2 "
                                              "and \"Ariumospar\" >= ?", {first});
    const int count = numbers[0][0].toInt();
    EXPECT_EQ(count, orders + saves);
    EXPECT_EQ(numbers[0][1].toInt(), count) << "a number given twice";
    EXPECT_EQ(numbers[0][2].toLongLong(), first);
    EXPECT_EQ(numbers[0][3].toLongLong() - first + 1, count) << "a gap in the numbers";
}

}  // namespace
}  // namespace qb
