// Against the Firebird server that scripts/test starts on loopback
// (QB_FB_SERVER = host/port, QB_FB_PASSWORD = SYSDBA's password).

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <gtest/gtest.h>

#include "data/database.h"
#include "data/fb/fb.h"

namespace qb {
namespace {

class FirebirdServer : public ::testing::Test {
protected:
    fb::ConnectParams params;
    QTemporaryDir dir;

    void SetUp() override
    {
        const QString server = qEnvironmentVariable("QB_FB_SERVER");
        if (server.isEmpty())
            GTEST_SKIP() << "no server: QB_FB_SERVER is not set";
        params.host = server.section('/', 0, 0);
        params.port = server.section('/', 1, 1).toInt();
        params.password = qEnvironmentVariable("QB_FB_PASSWORD");
        // The server runs as its own user: the database goes where it may write.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        params.path = dir.filePath("server.fdb");
    }
};

TEST_F(FirebirdServer, CreateWriteReadAndDrop)
{
    fb::Attachment::create(params).detach();
    Database db(params);
    db.connect();
    db.attachment().execute_immediate("create table \"t\" (\"Aa\" integer, \"Name\" varchar(40))");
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
    wrong.password = params.password + "x";
    try {
        fb::Attachment a(wrong);
        FAIL() << "attached with a wrong password";
    } catch (const fb::Error& e) {
        EXPECT_NE(e.message().toLower().indexOf("your user name and password are not defined"), -1)
            << e.message().toStdString();
    }
    fb::Attachment(params).drop_database();
}

}  // namespace
}  // namespace qb
