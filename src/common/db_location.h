#pragma once
// The parts of an ERP database location: "host/port:path", "host:path" or a plain
// path. The rules are the ERP's, written for Windows paths ("srv/3051:C:\data\db.fdb"),
// and kept as they are so that the same settings work on every workstation.

#include <QString>

namespace qb {

QString DbServerHost(const QString& location, const QString& default_host);
int DbServerPort(const QString& location, int default_port);
QString DbFilePath(const QString& location);

}  // namespace qb
