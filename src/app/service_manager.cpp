/*
 * Passes service states to systemd through sd_notify, each message being newline-separated
 * assignments. The constructor reads the watchdog time once, and only status and ping add
 * WATCHDOG=1, each only when that time is set.
 */
#include "app/service_manager.h"

#include <systemd/sd-daemon.h>

namespace qb {
namespace {

// A status is one line: systemd shows what it is given.
QString one_line(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Line breaks are replaced because each line of the message is a separate assignment; the text
    // is then cut to 400 characters.
    return text.left(400);
}

}  // namespace

ServiceManager::ServiceManager()
{
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0)
        ping_interval_ = std::chrono::milliseconds(usec / 2000);
}

void ServiceManager::notify(const QString& message) const
{
    sd_notify(0, message.toUtf8().constData());
}

void ServiceManager::ready(const QString& status) const
{
    notify(QStringLiteral("READY=1\nSTATUS=") + one_line(status));
}

void ServiceManager::status(const QString& status) const
{
    notify(QStringLiteral("STATUS=") + one_line(status) + (ping_interval_.count() > 0 ? QStringLiteral("\nWATCHDOG=1") : QString()));
}

void ServiceManager::progress(const QString& status) const
{
    notify(QStringLiteral("STATUS=") + one_line(status));
}

void ServiceManager::ping() const
{
    if (ping_interval_.count() > 0)
        notify(QStringLiteral("WATCHDOG=1"));
}

void ServiceManager::stopping(const QString& status) const
{
    notify(QStringLiteral("STOPPING=1\nSTATUS=") + one_line(status));
}

}  // namespace qb
