#include "common/db_location.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qb {
namespace {

// A port is a number from 1 to 65535; a service name ("gds_db") stands for the default.
int port_of(const QString& text, int default_port, QString& error)
{
    if (text.isEmpty())
        return default_port;
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok) {
        if (text == QLatin1String("gds_db"))
            return 3050;
        error = QStringLiteral("the port \"%1\" is not a number").arg(text);
        return default_port;
    }
    if (port < 1 || port > 65535)
        error = QStringLiteral("the port %1 is not from 1 to 65535").arg(port);
    return port;
}

}  // namespace

DatabaseLocation ParseDatabaseLocation(const QString& text, const QString& default_host, int default_port)
{
    const QString location = text.trimmed();
    DatabaseLocation result;
    // inet://host[:port]/path and its IPv4/IPv6 forms.
    static const QRegularExpression url(QStringLiteral(R"(^inet[46]?://(\[[^\]]+\]|[^/:\[\]]+)(?::(\w+))?/(.+)$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = url.match(location); m.hasMatch()) {
        result.host = m.captured(1);
        result.port = port_of(m.captured(2), default_port, result.error);
        result.path = m.captured(3);
        return result;
    }
    // A Windows path names no host: the settings' host serves it.
    static const QRegularExpression drive(QStringLiteral(R"(^[A-Za-z]:[\\/])"));
    // host[/port]:path, where the host is two characters at least or an IPv6 address in brackets.
    static const QRegularExpression server(QStringLiteral(R"(^(\[[0-9A-Fa-f:.%\w]+\]|[^/:\\\[\]]{2,})(?:/(\w*))?:(.+)$)"));
    if (!drive.match(location).hasMatch()) {
        if (const auto m = server.match(location); m.hasMatch()) {
            result.host = m.captured(1);
            result.port = port_of(m.captured(2), default_port, result.error);
            result.path = m.captured(3);
            return result;
        }
    }
    result.host = default_host.trimmed();
    result.port = default_port;
    result.path = location;
    return result;
}

QString LocalDatabasePath(const QString& path, const QString& program_folder)
{
    if (QFileInfo(path).isRelative() && QFileInfo(program_folder + path).isFile())
        return QFileInfo(program_folder + path).absoluteFilePath();
    return path;
}

bool LooksLikeAlias(const QString& path)
{
    return !path.isEmpty() && !path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\'))
           && !path.contains(QLatin1Char('.')) && !path.contains(QLatin1Char(':'));
}

}  // namespace qb
