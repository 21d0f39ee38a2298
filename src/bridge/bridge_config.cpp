#include "bridge/bridge_config.h"

#include <climits>

#include "common/errors.h"

namespace qb {

bool SettingToBool(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw ConversionError(QStringLiteral("not a valid boolean value"), text);
}

int SettingToInt(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    bool ok = !t.isEmpty() && !t.startsWith(QLatin1Char('-')) && !t.startsWith(QLatin1Char('+'));
    const qlonglong value = ok ? t.toLongLong(&ok, base) : 0;
    const qlonglong signed_value = negative ? -value : value;
    if (!ok || signed_value < INT_MIN || signed_value > INT_MAX)
        throw ConversionError(QStringLiteral("not a valid integer value"), text);
    return static_cast<int>(signed_value);
}

}  // namespace qb
