// Against the Firebird server that scripts/test starts on loopback
// (QB_FB_SERVER = host/port, QB_FB_PASSWORD = SYSDBA's password).

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <gtest/gtest.h>

#include "support/servers.h"

#include "common/ini_file.h"
#include "data/database.h"
#include "support/scripted_notifier.h"
#include "data/fb/fb.h"
#include "data/schema.h"
#include "data/data_module.h"

namespace qb {
namespace {

// Each test gets connection parameters for server.fdb in its own temporary directory. When
// test::server_params returns nothing, the test is skipped.
class FirebirdServer : public ::testing::Test {
protected:
    fb::ConnectParams params;
    QTemporaryDir dir;

    void SetUp() override
    {
        const std::optional<fb::ConnectParams> server = test::server_params(dir.path(), "server.fdb");
        if (!server)
            GTEST_SKIP() << "no server: QB_FB_SERVER is not set";
        params = *server;
    }
};

TEST_F(FirebirdServer, CreateWriteReadAndDrop)
{
    // Created and detached at once, so Database attaches on its own; the test ends by dropping it.
    fb::Attachment::create(params).detach();
    Database db(params);
    db.connect();
    db.attachment().execute_immediate("create table \"t\" (\"Aa\" integer, \"Name\" varchar(40))");
    // Non-ASCII text is written and must read back unchanged through with_transaction.
    db.exec("insert into \"t\" values (?, ?)", {1, QStringLiteral("Θεσσαλονίκη")});
    std::vector<std::vector<QVariant>> rows;
    db.with_transaction([&](fb::Transaction& tr) { rows = fb::query_rows(tr, "select \"Name\" from \"t\""); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Θεσσαλονίκη"));
    db.attachment().drop_database();
}

TEST_F(FirebirdServer, AWrongPasswordIsRefused)
{
    fb::Attachment::create(params).detach();
    fb::ConnectParams wrong = params;
    // Appending a character makes the password certainly differ from the right one.
    wrong.password = params.password + "x";
    try {
        fb::Attachment a(wrong);
        FAIL() << "attached with a wrong password";
    } catch (const fb::Error& e) {
        EXPECT_NE(e.message().toLower().indexOf("your user name and password are not defined"), -1)
            << e.message().toStdString();
    }
    // A fresh attachment with the right parameters drops the database the test created.
    fb::Attachment(params).drop_database();
}

// The data module starts against a database on the server, named the way the
// settings name server databases.
TEST_F(FirebirdServer, TheDataModuleStartsAgainstTheServer)
{
    create_erp_database(params, true).detach();
    QTemporaryDir home, appdata;
    // Any settings the module reads under APPDATA come from an empty temporary directory.
    qputenv("APPDATA", appdata.path().toUtf8());
    const QString settings = home.filePath("settings.ini");
    // The location is written as host/port:path, the form settings use for server databases.
    IniValue(settings, "DB", "path", QStringLiteral("%1/%2:%3").arg(params.host).arg(params.port).arg(params.path), IniMode::write);
    IniValue(settings, "DB", "password", params.password, IniMode::write);

    test::ScriptedNotifier notifier;
    // The notifier records shown messages; start must show none and must not end.
    notifier.answer = false;
    StartOptions options;
    options.home = home.path();
    options.user = "john";
    options.notifier = &notifier;
    {
        // The scope closes the DataModule before the database is dropped.
        DataModule dbs(options);
        dbs.start();
        EXPECT_TRUE(notifier.shown.isEmpty()) << notifier.shown.join('\n').toStdString();
        EXPECT_FALSE(notifier.ended);
        EXPECT_EQ(dbs.location.host, params.host);
        EXPECT_EQ(dbs.location.port, params.port);
        EXPECT_GT(dbs["eidhpar"].record_count(), 0);
    }
    fb::Attachment(params).drop_database();
}

}  // namespace
}  // namespace qb
