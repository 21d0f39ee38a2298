// Two connectors on two workstations, one database on the server and one shop
// that keeps listing its orders: every order becomes exactly one document, and
// no two documents of a type share a number. Runs against the server that
// scripts/test starts (QB_FB_SERVER, QB_FB_PASSWORD).

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/servers.h"

#include <map>
#include <set>
#include <sys/stat.h>

#include "common/ini_file.h"
#include "data/fb/fb.h"
#include "data/schema.h"
#include "support/shop_process.h"

namespace qb {
namespace {

// Creates one shared database on the configured server, serves 40 orders with two lines each from
// a test shop, and runs two connector processes at once, each with its own home folder and APPDATA
// but the same database and shop addresses. Both connectors are configured first and then started
// together, so they compete for the same orders and the same document numbers. Once both have
// exited, the test reads the sales rows back. It counts documents per order reference in one map
// and collects numbers per document type in a set, where a refused insert means a repeated number.
TEST(TwoConnectors, EveryOrderBecomesOneDocumentWithItsOwnNumber)
{
    QTemporaryDir data;
    // An empty result means the server variable is unset, and the test skips rather than fails.
    const std::optional<fb::ConnectParams> server = test::server_params(data.path(), "shared.fdb");
    if (!server)
        GTEST_SKIP() << "no server: QB_FB_SERVER is not set";
    const fb::ConnectParams params = *server;
    create_erp_database(params, true).detach();

    test::ShopProcess shop;
    QStringList orders{"ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ"};
    QStringList lines{"ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ"};
    const int order_count = 40;
    for (int i = 0; i < order_count; ++i) {
        // Ids run from 7000 to 7039, and the customer cycles through C0001 to C0003. Odd i carries
        // ΤΙΜΟΛΟΓΙΟ and even i ΑΠΟΔΕΙΞΗ, so each word gets 20 orders. For example, i = 5 gives
        // order 7005, customer C0003, ΤΙΜΟΛΟΓΙΟ.
        const int id = 7000 + i;
        orders << QStringLiteral("%1;C000%2;0;0;0;2026-12-01 10:00:00;%3;;;;")
                      .arg(id).arg(1 + i % 3).arg(i % 2 ? "ΤΙΜΟΛΟΓΙΟ" : "ΑΠΟΔΕΙΞΗ");
        // The last field ties each line to its order id. Every order gets exactly two lines, which
        // is what the final count of 2 × order_count relies on.
        lines << QStringLiteral("EL-001;Ελαιόλαδο;;;%1;;12,90;13;0;;;;%2").arg(1 + i % 4).arg(id);
        lines << QStringLiteral("ME-045;Μέλι;;;1;;9,80;13;0;;;;%1").arg(id);
    }
    shop.put("orders.txt", orders.join("\r\n"));
    shop.put("lines.txt", lines.join("\r\n"));

    QTemporaryDir homes, appdata;
    QList<QProcess*> connectors;
    // Separate homes and APPDATA folders keep the two connectors from sharing any local files, so
    // they meet only in the database.
    for (const char* workstation : {"one", "two"}) {
        const QString home = homes.filePath(workstation);
        QDir().mkpath(home);
        // The database address is written in the host/port:path form that settings.ini's path key
        // takes.
        IniValue(home + "/settings.ini", "DB", "path", QStringLiteral("%1/%2:%3").arg(params.host).arg(params.port).arg(params.path), IniMode::write);
        IniValue(home + "/settings.ini", "DB", "password", params.password, IniMode::write);
        IniValue(home + "/bridge.ini", "Bridge", "orderlist", shop.url("/orders.txt"), IniMode::write);
        IniValue(home + "/bridge.ini", "Bridge", "selectedorder", shop.url("/lines.txt"), IniMode::write);
        // A dirtype of 1 makes the orderlist address a single list page rather than a folder.
        IniValue(home + "/bridge.ini", "Bridge", "dirtype", "1", IniMode::write);
        // Each of the two words is paired with a document type id, 1 or 2, in quillbay.ini.
        for (const auto& [key, value] : {std::pair{"document_text1", "ΑΠΟΔΕΙΞΗ"}, {"document_id1", "1"},
                                         {"document_text2", "ΤΙΜΟΛΟΓΙΟ"}, {"document_id2", "2"}})
            IniValue(home + "/quillbay.ini", "General", key, value, IniMode::write);
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", appdata.filePath(workstation));
        p->setProcessEnvironment(env);
        // With merged channels, readAll in the exit-code check shows both stdout and stderr.
        p->setProcessChannelMode(QProcess::MergedChannels);
        connectors << p;
        p->setProgram(QStringLiteral(QB_QUILLBAY_PATH));
        // The test waits for each process to end, so the connectors are run with --once.
        p->setArguments({"--once", "--home", home});
    }
    // Every process is started before any is waited on, so the two runs overlap.
    for (QProcess* p : connectors)
        p->start();
    for (QProcess* p : connectors) {
        // The limit is three minutes per connector. ASSERT leaves the test at the first one that
        // times out.
        ASSERT_TRUE(p->waitForFinished(180000)) << "a connector did not finish";
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        delete p;
    }

    fb::Attachment db(params);
    fb::Transaction tr(db);
    std::map<QString, int> documents_of_order;
    std::map<int, std::set<int>> numbers_of_type;
    int documents = 0;
    for (const auto& row : fb::query_rows(tr, "select \"Sxetika\", \"Parastatiko\", \"Ariumospar\" from \"pvlhseis\"")) {
        ++documents;
        ++documents_of_order[row[0].toString()];
        // insert().second is false when the type already holds that number. For example, two
        // type-2 rows both numbered 5 fail here, and the message names the type and the number.
        EXPECT_TRUE(numbers_of_type[row[1].toInt()].insert(row[2].toInt()).second)
            << "type " << row[1].toInt() << " number " << row[2].toInt() << " given twice";
    }
    EXPECT_EQ(documents, order_count);
    // A total of 40 together with 40 distinct order keys means no order is missing. The per-order
    // loop then names any order counted other than once.
    EXPECT_EQ(documents_of_order.size(), static_cast<size_t>(order_count));
    for (const auto& [order, count] : documents_of_order)
        EXPECT_EQ(count, 1) << order.toStdString();
    // Each order's lines exist once: no half-imported order, no order imported twice.
    const auto lines_stored = fb::query_rows(tr, "select count(*) from \"grammes\"");
    EXPECT_EQ(lines_stored[0][0].toInt(), 2 * order_count);
    tr.commit();
    db.drop_database();
}

}  // namespace
}  // namespace qb
