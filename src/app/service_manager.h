#pragma once
// What a service tells systemd (sd_notify): ready once the database is open,
// a one-line status after every cycle (shown by "systemctl status"), a
// watchdog ping after every cycle and while idle, and that it is stopping.
// Outside systemd (no NOTIFY_SOCKET) every call does nothing.

#include <chrono>

#include <QString>

namespace qb {

class ServiceManager {
public:
    ServiceManager();
    // The unit asks for pings (WatchdogSec): how often to send them, half its
    // time; zero when it does not.
    std::chrono::milliseconds ping_interval() const { return ping_interval_; }

    void ready(const QString& status) const;
    void status(const QString& status) const;
    // Where a running cycle is: the status alone, no watchdog ping (from any thread).
    void progress(const QString& status) const;
    void ping() const;
    void stopping(const QString& status) const;

private:
    void notify(const QString& message) const;
    std::chrono::milliseconds ping_interval_{0};
};

}  // namespace qb
