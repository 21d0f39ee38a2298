#include "common/db_location.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// Every form Firebird takes; the settings' host "dflt" and port 9999 serve
// what a location leaves out.
TEST(DbLocation, EveryFormFirebirdTakes)
{
    struct Case {
        const char* location;
        const char* host;
        int port;
        const char* path;
        const char* error;  // part of it; empty: none
    };
    const Case cases[] = {
        // The ERP's Windows forms.
        {"server/3050:C:\\data\\2019\\db.fdb", "server", 3050, "C:\\data\\2019\\db.fdb", ""},
        {"server:C:\\db.fdb", "server", 9999, "C:\\db.fdb", ""},
        {"C:\\db.fdb", "dflt", 9999, "C:\\db.fdb", ""},
        {"C:/data/db.fdb", "dflt", 9999, "C:/data/db.fdb", ""},
        {"srv/3051:C:\\data\\main.fdb", "srv", 3051, "C:\\data\\main.fdb", ""},
        // Servers on Linux, by path and by alias.
        {"db.example.gr:/srv/erp/main.fdb", "db.example.gr", 9999, "/srv/erp/main.fdb", ""},
        {"127.0.0.1/3197:/srv/erp/main.fdb", "127.0.0.1", 3197, "/srv/erp/main.fdb", ""},
        {"127.0.0.1/3197:qbgreek", "127.0.0.1", 3197, "qbgreek", ""},
        {"127.0.0.1:qbgreek", "127.0.0.1", 9999, "qbgreek", ""},
        {"localhost/gds_db:qbgreek", "localhost", 3050, "qbgreek", ""},
        {"[::1]/3050:/srv/erp/main.fdb", "[::1]", 3050, "/srv/erp/main.fdb", ""},
        {"inet://db.example.gr:3051/srv/erp/main.fdb", "db.example.gr", 3051, "srv/erp/main.fdb", ""},
        {"inet://db.example.gr/qbgreek", "db.example.gr", 9999, "qbgreek", ""},
        // Local files and aliases: the settings' host, which is empty for the embedded engine.
        {"/var/lib/db.fdb", "dflt", 9999, "/var/lib/db.fdb", ""},
        {"dbs/main.fdb", "dflt", 9999, "dbs/main.fdb", ""},  // relative: no host in its first folder
        {"./dbs/main.fdb", "dflt", 9999, "./dbs/main.fdb", ""},
        {"qbgreek", "dflt", 9999, "qbgreek", ""},
        {"  srv:/db.fdb  ", "srv", 9999, "/db.fdb", ""},
        // Ports that are none.
        {"srv/70000:/db.fdb", "srv", 70000, "/db.fdb", "not from 1 to 65535"},
        {"srv/x:C:\\a.fdb", "srv", 9999, "C:\\a.fdb", "not a number"},
        {"", "dflt", 9999, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const DatabaseLocation l = ParseDatabaseLocation(c.location, "dflt", 9999);
        EXPECT_EQ(l.host, QString::fromUtf8(c.host));
        EXPECT_EQ(l.port, c.port);
        EXPECT_EQ(l.path, QString::fromUtf8(c.path));
        if (*c.error == 0)
            EXPECT_TRUE(l.error.isEmpty()) << l.error.toStdString();
        else
            EXPECT_TRUE(l.error.contains(QString::fromUtf8(c.error))) << l.error.toStdString();
    }
    EXPECT_EQ(ParseDatabaseLocation("/var/lib/db.fdb", "", 3050).host, QString());
    for (const auto& [path, alias] : {std::pair{"qbgreek", true}, {"main.fdb", false}, {"dbs/main", false}, {"", false}})
        EXPECT_EQ(LooksLikeAlias(path), alias) << path;
}

}  // namespace
}  // namespace qb
