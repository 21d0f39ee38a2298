#pragma once
// Where the tests find network things: a loopback port nothing listens on, and
// the Firebird server that scripts/test starts (QB_FB_SERVER = host/port,
// QB_FB_PASSWORD = SYSDBA's password).

#include <optional>

#include <QString>

#include "data/fb/fb.h"

namespace qb::test {

// A free loopback port: bound by the system, then let go, so nothing listens there.
int unused_port();

// The server's connection settings for a database file in folder, or none when
// no server is configured (a test then skips). The folder is opened to the
// server's own user, which writes the database there.
std::optional<fb::ConnectParams> server_params(const QString& folder, const QString& file);
// "host/port" of the server, empty when there is none.
QString server_location();

}  // namespace qb::test
