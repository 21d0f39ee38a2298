#pragma once
// A database location as Firebird reads it: "host:path", "host/port:path",
// "host:alias", "host/port:alias", "[IPv6]/port:path", "inet://host:port/path",
// a Windows path on a server ("srv/3051:C:\data\db.fdb", or "C:\data\db.fdb" with
// the host from the settings), or a local file or alias for the embedded engine.
// A single letter before the colon is a drive, never a host.

#include <QString>

namespace qb {

struct DatabaseLocation {
    QString host;   // empty: the embedded engine opens path (a file or an alias)
    int port = 0;   // with a host: the server's port
    QString path;   // a file path or an alias, as the server or engine takes it
    QString error;  // why the location cannot be used (a port out of range); empty otherwise
};

// default_host ([DB] host) serves a location that names no host of its own;
// default_port ([DB] port) a host named without a port.
DatabaseLocation ParseDatabaseLocation(const QString& location, const QString& default_host, int default_port);

// A local file as the program opens it: a relative path is the program
// folder's (ending with "/") when the file is there, else it stays as it is
// (Firebird's own rule, or an alias).
QString LocalDatabasePath(const QString& path, const QString& program_folder);

// True when a location without a host is a name, not a path: the engine looks
// it up in its aliases (databases.conf).
bool LooksLikeAlias(const QString& path);

}  // namespace qb
