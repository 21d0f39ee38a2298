// The connector when its database goes away and comes back, against the server
// that scripts/test starts (QB_FB_SERVER, QB_FB_PASSWORD). The database is shut
// down for real with gfix (every attachment cut, new ones refused) and brought
// online again; SYSDBA's password reaches gfix through its environment.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/servers.h"

#include <csignal>
#include <sys/stat.h>

#include "common/ini_file.h"
#include "data/fb/fb.h"
#include "data/schema.h"
#include "support/shop_process.h"

namespace qb {
namespace {

// Column headers shared by orders() for the order list and the lines page.
const char* order_header = "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ";
const char* line_header = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ";

// params stays default-built until a server is found, so TearDown can tell a skipped SetUp by its
// empty path. shut records whether the database was left shut down.
class LostDatabase : public ::testing::Test {
protected:
    fb::ConnectParams params;
    QTemporaryDir data, home, appdata;
    std::unique_ptr<test::ShopProcess> shop;
    bool shut = false;

    void SetUp() override
    {
        const std::optional<fb::ConnectParams> server = test::server_params(data.path(), "main.fdb");
        if (!server)
            GTEST_SKIP() << "no server: QB_FB_SERVER is not set";
        params = *server;
        create_erp_database(params, true).detach();
        // Created only after the skip check, so no shop process starts without a server.
        shop = std::make_unique<test::ShopProcess>();
        const QString settings = home.filePath("settings.ini");
        IniValue(settings, "DB", "path", database(), IniMode::write);
        IniValue(settings, "DB", "password", params.password, IniMode::write);
        const QString bridge = home.filePath("bridge.ini");
        IniValue(bridge, "Bridge", "orderlist", shop->url("/orders.txt"), IniMode::write);
        IniValue(bridge, "Bridge", "selectedorder", shop->url("/lines.txt"), IniMode::write);
        IniValue(bridge, "Bridge", "confirmorder", shop->url("/confirm.php?order="), IniMode::write);
        IniValue(bridge, "Bridge", "dirtype", "1", IniMode::write);
        // A short docs_time makes the headless service run cycles often, so the reconnect shows up
        // within the waits below.
        for (const auto& [key, value] : {std::pair{"document_text1", "ΤΙΜΟΛΟΓΙΟ"}, {"document_id1", "2"},
                                         {"docs_time", "1"}})
            IniValue(home.filePath("quillbay.ini"), "General", key, value, IniMode::write);
        shop->rules({"/confirm.php* confirm=order", "/orders.txt orders=orders.txt"});
    }
    void TearDown() override
    {
        if (params.path.isEmpty())
            return;
        // A shut database cannot be attached to, so it must come online before it is dropped.
        if (shut)
            gfix({"-online", "normal"});
        try {
            // A temporary attachment drops the database; a failure is reported without cutting the
            // teardown short.
            fb::Attachment(params).drop_database();
        } catch (const fb::Error& e) {
            ADD_FAILURE() << e.what();
        }
    }

    QString database() const { return QStringLiteral("%1/%2:%3").arg(params.host).arg(params.port).arg(params.path); }
    void gfix(const QStringList& arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // gfix reads SYSDBA's credentials from these variables, which keeps the password off the
        // command line.
        env.insert("ISC_USER", "SYSDBA");
        env.insert("ISC_PASSWORD", params.password);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("gfix", arguments + QStringList{database()});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << "gfix " << arguments.join(' ').toStdString() << ": " << p.readAll().toStdString();
        // True only after a successful -shut; any other call, such as -online, clears it. A failed
        // assertion returns from gfix before this line, so shut stays as it was.
        shut = arguments.first() == "-shut";
    }
    // Replaces both pages, giving every order one EL-001 line.
    void orders(const QList<int>& ids)
    {
        QStringList o{order_header}, l{line_header};
        for (const int id : ids) {
            o << QStringLiteral("%1;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;").arg(id);
            l << QStringLiteral("EL-001;Ελαιόλαδο;;;1;;12,40;24;0;;;;%1").arg(id);
        }
        shop->put("orders.txt", o.join("\r\n"));
        shop->put("lines.txt", l.join("\r\n"));
    }
    void start(QProcess& quillbay, const QString& mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", appdata.path());
        quillbay.setProcessEnvironment(env);
        quillbay.start(QStringLiteral(QB_QUILLBAY_PATH), {mode, "--home", home.path()});
    }
    // Reads the process's output until it holds text count times (at most seconds).
    static bool wait_for(QProcess& p, QByteArray& out, const QByteArray& text, int count, int seconds)
    {
        // Up to seconds×10 reads at 100 ms each. out keeps growing across calls, so waiting for a
        // second occurrence of a text needs count 2.
        for (int i = 0; i < seconds * 10 && out.count(text) < count; ++i) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        return out.count(text) >= count;
    }
    int documents_of(int order)
    {
        fb::Attachment a(params);
        fb::Transaction tr(a);
        // An imported order's document carries ^ and the order id in "Sxetika", so 1 means it was
        // imported exactly once.
        return fb::query_rows(tr, "select count(*) from \"pvlhseis\" where \"Sxetika\" = ?",
                              {QStringLiteral("^%1").arg(order)})[0][0].toInt();
    }
};

// A service outlives its database: the cycles while it is away end (and say
// so), and the first cycle after it is back imports.
TEST_F(LostDatabase, AHeadlessServiceConnectsAgainWhenTheDatabaseIsBack)
{
    orders({9001});
    QProcess quillbay;
    start(quillbay, "--headless");
    QByteArray out;
    ASSERT_TRUE(wait_for(quillbay, out, "imported: 1", 1, 60)) << out.toStdString()
                                                               << quillbay.readAllStandardError().toStdString();
    // Full shutdown with no grace period cuts every attachment at once.
    gfix({"-shut", "full", "-force", "0"});
    // 9001 is listed again beside a new order. The final counts expect one document for each, so a
    // listed-again order is not imported twice.
    orders({9001, 9002});
    ASSERT_TRUE(wait_for(quillbay, out, "the database connection was lost", 1, 60)) << out.toStdString();
    // Losing the database must end only the cycle, not the service.
    EXPECT_EQ(quillbay.state(), QProcess::Running);
    gfix({"-online", "normal"});
    // Count 2, because out still holds the first "imported: 1".
    ASSERT_TRUE(wait_for(quillbay, out, "imported: 1", 2, 60)) << out.toStdString()
                                                               << quillbay.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(quillbay.processId()), SIGTERM);
    ASSERT_TRUE(quillbay.waitForFinished(15000));
    // A service stopped by SIGTERM ends with status 0.
    EXPECT_EQ(quillbay.exitCode(), 0);
    EXPECT_EQ(documents_of(9001), 1);
    EXPECT_EQ(documents_of(9002), 1);
}

// --once: the database shut down while the cycle waits for the shop's lines
// page: exit status 3, with the summary.
TEST_F(LostDatabase, OnceExitsWithThreeWhenTheDatabaseIsLostDuringTheCycle)
{
    orders({9101});
    // Delaying the lines page by 3 s opens a window in which the database can be shut mid-cycle.
    shop->rules({"/lines.txt delay=3000", "/confirm.php* confirm=order", "/orders.txt orders=orders.txt"});
    QProcess quillbay;
    start(quillbay, "--once");
    // Up to 300 waits of 100 ms (about 30 s). waitForFinished serves as a pause that also notices
    // an early exit.
    for (int i = 0; i < 300 && !shop->requests().contains("/lines.txt"); ++i)
        quillbay.waitForFinished(100);
    ASSERT_TRUE(shop->requests().contains("/lines.txt")) << quillbay.readAllStandardError().toStdString();
    gfix({"-shut", "full", "-force", "0"});
    ASSERT_TRUE(quillbay.waitForFinished(60000));
    const QString out = QString::fromUtf8(quillbay.readAllStandardOutput());
    EXPECT_EQ(quillbay.exitCode(), 3) << out.toStdString() << quillbay.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("orders listed: 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("the database connection was lost")) << out.toStdString();
    // Brought back online first, because documents_of must attach. Then nothing of 9101 may have
    // been written.
    gfix({"-online", "normal"});
    EXPECT_EQ(documents_of(9101), 0);
}

TEST_F(LostDatabase, OnceExitsWithTwoWhenTheLoginIsRefused)
{
    orders({9201});
    // Appending a character makes the stored password wrong while the server stays up.
    IniValue(home.filePath("settings.ini"), "DB", "password", params.password + "x", IniMode::write);
    QProcess quillbay;
    start(quillbay, "--once");
    ASSERT_TRUE(quillbay.waitForFinished(60000));
    const QString out = QString::fromUtf8(quillbay.readAllStandardOutput());
    EXPECT_EQ(quillbay.exitCode(), 2) << out.toStdString();
    // The cause by its code, with what to do; the server's text beneath.
    EXPECT_TRUE(out.contains("start-up failed: the database refused the user")) << out.toStdString();
    const QString said = QString::fromUtf8(quillbay.readAllStandardError());
    // Standard error carries the server's own text, and also names the [DB] section where the
    // password is set.
    EXPECT_TRUE(said.contains("δεν δέχτηκε τον χρήστη")) << said.toStdString();
    EXPECT_TRUE(said.contains("[DB]")) << said.toStdString();
}

}  // namespace
}  // namespace qb
