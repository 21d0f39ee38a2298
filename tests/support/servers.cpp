/*
 * Test helpers for network resources: a loopback port that the system chose and then released, and
 * connection settings for the Firebird server that environment variables name.
 */
#include "support/servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace qb::test {

int unused_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 makes the system choose a port, and getsockname reads that port back
    // before the socket is closed.
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

QString server_location()
{
    return qEnvironmentVariable("QB_FB_SERVER");
}

std::optional<fb::ConnectParams> server_params(const QString& folder, const QString& file)
{
    const QString server = server_location();
    if (server.isEmpty())
        return std::nullopt;
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    fb::ConnectParams params;
    // QB_FB_SERVER is split at the slash, e.g. "localhost/3051" gives host localhost and port
    // 3051. Without a slash the port section is empty and toInt gives 0.
    params.host = server.section('/', 0, 0);
    params.port = server.section('/', 1, 1).toInt();
    params.password = qEnvironmentVariable("QB_FB_PASSWORD");
    params.path = QDir(folder).filePath(file);
    return params;
}

}  // namespace qb::test
