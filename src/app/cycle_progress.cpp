/*
 * Keeps the cycle's progress in one CycleProgress guarded by a mutex. listed() and order() update
 * it from the cycle's thread. A watch thread started in the constructor polls the database's
 * running statement every 250 ms, notes what a long statement waits for, logs each such statement
 * once, and on every change writes the progress as compact JSON to the file and calls told. read()
 * parses that file from another process and drops it unless the writer still runs. The destructor
 * stops and joins the thread, then removes the file.
 */
#include "app/cycle_progress.h"

#include <cerrno>
#include <csignal>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/file_tools.h"
#include "data/database.h"

namespace qb {
namespace {

QString time_of(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("HH:mm:ss"));
}

bool process_runs(qint64 pid)
{
    // Signal 0 sends nothing and only checks. EPERM means the process exists but may not be
    // signalled.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

constexpr auto look_every = std::chrono::milliseconds(250);

}  // namespace

QString CycleProgress::text() const
{
    QString text = QStringLiteral("cycle since %1: ").arg(time_of(started));
    if (listed == 0)
        text += QStringLiteral("the shop's pages");
    else if (order.isEmpty())
        text += QStringLiteral("%1 of %2 orders done").arg(done).arg(listed);
    else
        text += QStringLiteral("order %1, %2 of %3 orders done").arg(order).arg(done).arg(listed);
    if (!waits_for.isEmpty())
        text += QStringLiteral("; waits for %1 since %2 (a user of the ERP may hold it)")
                    .arg(waits_for, time_of(waiting_since));
    return text;
}

CycleWatch::CycleWatch(QString file, const Database& database, Log log, Told told)
    : file_(std::move(file)), database_(database), log_(std::move(log)), told_(std::move(told))
{
    now_.started = QDateTime::currentDateTime();
    now_.process = QCoreApplication::applicationPid();
    // thread_ is the last member, so every field the thread reads is built before it starts.
    thread_ = std::thread([this] { watch(); });
}

CycleWatch::~CycleWatch()
{
    {
        const std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // The file is removed after the join, so no later publish can write it again.
    QFile::remove(file_);
}

void CycleWatch::listed(int orders)
{
    const std::lock_guard lock(lock_);
    now_.listed = orders;
}

void CycleWatch::order(const QString& orderid, int done)
{
    const std::lock_guard lock(lock_);
    now_.order = orderid;
    now_.done = done;
}

void CycleWatch::watch()
{
    CycleProgress told;
    // The running statement's serial is compared against this, so each long statement is logged
    // only once.
    quint64 said = 0;  // the statement whose wait was logged
    std::unique_lock lock(lock_);
    while (!stopping_) {
        // What the cycle's thread waits for, when a statement of it runs long.
        const std::optional<Database::RunningStatement> running = database_.running_statement();
        const auto ran = running ? std::chrono::steady_clock::now() - running->started : std::chrono::seconds(0);
        if (running && ran >= long_wait) {
            // Set only when empty, so waiting_since stays fixed while the same wait goes on.
            if (now_.waits_for.isEmpty()) {
                now_.waits_for = Database::rows_of(running->component);
                // Back-dated by the time already run. A statement that has run for 4 s counts as
                // waiting since now minus 4000 ms.
                now_.waiting_since = QDateTime::currentDateTime().addMSecs(
                    -std::chrono::duration_cast<std::chrono::milliseconds>(ran).count());
            }
            if (said != running->serial) {
                said = running->serial;
                const QString line = (now_.order.isEmpty() ? QStringLiteral("the cycle")
                                                           : QStringLiteral("order %1").arg(now_.order))
                                     + QStringLiteral(" waits for %1: a statement has waited %2 s (a user of the ERP "
                                                      "may hold it; settings.ini [DB] locktimeout bounds the wait)")
                                           .arg(now_.waits_for)
                                           .arg(std::chrono::duration_cast<std::chrono::seconds>(ran).count());
                // The lock is released while logging, so listed() and order() are not blocked by a
                // slow log.
                lock.unlock();
                log_(line);
                lock.lock();
                // The loop skips the wait, so the change is published on the next pass.
                continue;
            }
        } else {
            now_.waits_for.clear();
            now_.waiting_since = QDateTime();
        }
        // Compared with the last published copy, so an unchanged state writes nothing.
        if (!(now_ == told)) {
            told = now_;
            lock.unlock();
            publish(told);
            lock.lock();
            continue;
        }
        // notify_all from the destructor ends this wait early.
        wake_.wait_for(lock, look_every);
    }
}

void CycleWatch::publish(const CycleProgress& now)
{
    const QJsonObject o{{QStringLiteral("started"), now.started.toString(Qt::ISODate)},
                        {QStringLiteral("process"), now.process},
                        {QStringLiteral("listed"), now.listed},
                        {QStringLiteral("done"), now.done},
                        {QStringLiteral("order"), now.order},
                        {QStringLiteral("waits_for"), now.waits_for},
                        {QStringLiteral("waiting_since"), now.waiting_since.toString(Qt::ISODate)}};
    try {
        WriteFileAtomically(file_, QJsonDocument(o).toJson(QJsonDocument::Compact));
    } catch (const std::exception&) {
        // Only --status reads it; the cycle goes on without.
    }
    if (told_)
        told_(now);
}

std::optional<CycleProgress> CycleWatch::read(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An unreadable document gives an empty object, which leaves started invalid and so returns
    // nullopt below.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    CycleProgress now;
    now.started = QDateTime::fromString(o.value(QStringLiteral("started")).toString(), Qt::ISODate);
    now.process = o.value(QStringLiteral("process")).toInteger();
    now.listed = o.value(QStringLiteral("listed")).toInt();
    now.done = o.value(QStringLiteral("done")).toInt();
    now.order = o.value(QStringLiteral("order")).toString();
    now.waits_for = o.value(QStringLiteral("waits_for")).toString();
    now.waiting_since = QDateTime::fromString(o.value(QStringLiteral("waiting_since")).toString(), Qt::ISODate);
    if (!now.started.isValid() || !process_runs(now.process))
        return std::nullopt;  // a run that ended without taking it away
    return now;
}

}  // namespace qb
