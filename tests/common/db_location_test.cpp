#include "common/db_location.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(DbLocation, HostPortAndPath)
{
    struct Case {
        const char* location;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"server/3050:C:\\data\\2019\\db.fdb", "server", 3050, "C:\\data\\2019\\db.fdb"},
        {"server:C:\\db.fdb", "server", 9999, "C:\\db.fdb"},
        {"C:\\db.fdb", "dflt", 9999, "C:\\db.fdb"},
        {"srv/3051:C:\\data\\main.fdb", "srv", 3051, "C:\\data\\main.fdb"},
        {"srv/x:C:\\a.fdb", "srv", 9999, "C:\\a.fdb"},
        {"/var/lib/db.fdb", "", 9999, "/var/lib/db.fdb"},
        {"", "dflt", 9999, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(DbServerHost(c.location, "dflt"), QString::fromUtf8(c.host));
        EXPECT_EQ(DbServerPort(c.location, 9999), c.port);
        EXPECT_EQ(DbFilePath(c.location), QString::fromUtf8(c.path));
    }
}

}  // namespace
}  // namespace qb
