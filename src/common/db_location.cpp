#include "common/db_location.h"

#include "common/text_tools.h"

namespace qb {

QString DbServerHost(const QString& location, const QString& default_host)
{
    QString host = default_host;
    if (FieldCount(location, ':') > 2)
        host = ExtractField(location, 1, ':');
    if (location.contains('/'))
        host = ExtractField(location, 1, '/');
    return host;
}

int DbServerPort(const QString& location, int default_port)
{
    if (FieldCount(location, ':') < 2)
        return default_port;
    const QString first = ExtractField(location, 1, ':');
    const qsizetype slash = first.indexOf('/');
    if (slash < 0)
        return default_port;
    QString digits;
    for (qsizetype i = slash + 1; i < first.size() && first[i].isDigit(); ++i)
        digits += first[i];
    bool ok = false;
    const int port = digits.toInt(&ok);
    return ok ? port : default_port;
}

QString DbFilePath(const QString& location)
{
    if (FieldCount(location, ':') > 2)
        return ExtractField(location, 2, ':') + ':' + ExtractField(location, 3, ':');
    return location;
}

}  // namespace qb
