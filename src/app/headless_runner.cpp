/*
 * Runs the connector without a desktop in three ways: one cycle whose report is printed, a service
 * loop on Qt's event loop that runs a cycle every docs_time seconds, and a status report read only
 * from the history, outbox and cycle files. Both running modes install stop handlers that set one
 * shared atomic flag and cancel database waits. The cycle and the shop exchange poll that flag, so
 * a stop ends work after the order in hand. start() opens the connector, reads settings and the
 * exchange configuration, and wires the progress view and stop checks before any cycle runs. Exit
 * statuses come from the cycle report, or from start-up when it fails.
 */
#include "app/headless_runner.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>

#include "app/connector.h"
#include "app/cycle_progress.h"
#include "app/history.h"
#include "app/outbox.h"
#include "app/pass_progress.h"
#include "app/service_manager.h"
#include "app/sync_cycle.h"
#include "bridge/shop_exchange.h"
#include "common/program_folders.h"
#include "common/stop_signals.h"
#include "data/database.h"
#include "common/system_services.h"

namespace qb {
namespace {

// The stop handlers set this flag. The cycle, the exchange and the headless watch timer poll it.
// It is atomic so the handler and the code that polls it can share it without extra locking.
std::atomic<bool> stop_signal{false};

// The cycles "--status" shows.
constexpr int status_cycles = 10;

// Each line is flushed at once, so it reaches a pipe or the journal when it is printed rather than
// when the buffer fills.
void out(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Starts the connector for a run without a desktop; false (and why, on standard
// error and in the log) when start-up failed.
bool start(Connector& connector, QString& failure)
{
    // Every failure path ends in one return of this lambda. It keeps the reason for the caller,
    // prints it to standard error, logs it with the start-up code and yields false.
    auto fail = [&](const QString& why) {
        failure = why;
        std::fprintf(stderr, "quillbay: start-up failed: %s\n", qPrintable(why));
        connector.data().log_event(QStringLiteral("start-up"), why, LogCode::start_up_failed);
        return false;
    };
    try {
        connector.open();
        // A refused ERP login does not throw. It shows up as a pending termination on the data
        // module right after open, so it is checked before any settings are read.
        if (connector.data().terminate_pending())
            return fail(QStringLiteral("the ERP user's login failed"));
        // The steps run in a fixed order: open, settings, exchange configuration, then the shop
        // check. The failure message names bridge.ini in the cur folder.
        connector.load_settings();
        connector.read_exchange_configuration();
        if (!connector.shop_configured())
            return fail(QStringLiteral("no shop page is configured: %1 names no orderlist, modifiedcustomers "
                                       "or modifiedproducts in [Bridge]")
                            .arg(connector.data().cur + QStringLiteral("bridge.ini")));
        // A long page of customers or products says how far it is.
        static PassProgress progress([](const QString& line) { out(line); });
        // The view is static because the exchange keeps its address, which must outlive this
        // function. Its constructor runs only on the first call.
        connector.exchange().set_view(&progress);
        // The cycle and the exchange poll the same flag, so a stop reaches both the order loop and
        // a page download.
        connector.cycle().stop_requested = [] { return stop_signal.load(); };
        connector.exchange().set_stop_requested([] { return stop_signal.load(); });
        return true;
    } catch (const std::exception& e) {
        // After an exception the data module may hold a cause and a help page, and each is added
        // only when it is non-empty. For example, cause C and help H give "C: <what()> (see H)",
        // while neither gives what() alone.
        const QString& help = connector.data().start_up_help_page();
        const QString& cause = connector.data().start_up_cause();
        return fail((cause.isEmpty() ? QString() : cause + QStringLiteral(": ")) + QString::fromUtf8(e.what())
                    + (help.isEmpty() ? QString() : QStringLiteral(" (see %1)").arg(help)));
    }
}

// The fixed counts are always printed. Each optional line appears only when its count is positive,
// its flag is set or its text is non-empty, so a quiet cycle prints only the fixed lines.
void print_report(const CycleReport& r)
{
    if (r.shop_unreachable)
        out(QStringLiteral("the shop could not be reached (see the log)"));
    out(QStringLiteral("customers taken over: %1").arg(r.customers));
    if (r.customers_failed > 0)
        out(QStringLiteral("customer records left out: %1 (page not confirmed)").arg(r.customers_failed));
    out(QStringLiteral("products taken over: %1").arg(r.products));
    if (r.products_failed > 0)
        out(QStringLiteral("product records left out: %1 (page not confirmed)").arg(r.products_failed));
    out(QStringLiteral("orders listed: %1").arg(r.listed));
    out(QStringLiteral("imported: %1").arg(r.imported));
    out(QStringLiteral("imported again: %1").arg(r.reimported));
    out(QStringLiteral("skipped (already imported, or no usable id): %1").arg(r.skipped));
    out(QStringLiteral("waiting for their lines: %1").arg(r.waiting));
    if (r.held > 0)
        out(QStringLiteral("waiting for a row a user of the ERP holds: %1 (see the log)").arg(r.held));
    if (r.interrupted > 0)
        out(QStringLiteral("stopped in the middle, for the next run: %1").arg(r.interrupted));
    out(QStringLiteral("failed: %1").arg(r.failed.size()));
    for (const CycleReport::Failure& f : r.failed)
        out(QStringLiteral("  order %1: %2").arg(f.orderid, f.error));
    for (const QString& d : r.documents)
        out(QStringLiteral("  document %1").arg(d));
    out(QStringLiteral("sent to the shop: %1").arg(r.delivered));
    out(QStringLiteral("waiting in the outbox: %1").arg(r.outbox_waiting));
    if (!r.outbox_unusable.isEmpty())
        out(QStringLiteral("the outbox cannot be used, so no order was imported: %1").arg(r.outbox_unusable));
    if (r.no_document_type)
        out(QStringLiteral("no document type is chosen, so no order was imported: choose them in the connection "
                           "dialog or set document_id1 and document_id2 in quillbay.ini"));
    if (r.dropped > 0)
        out(QStringLiteral("confirmations dropped (order never committed): %1").arg(r.dropped));
    if (!r.shop_error.isEmpty())
        out(QStringLiteral("the shop could not be reached: %1").arg(r.shop_error));
    if (r.connection_lost)
        out(QStringLiteral("the database connection was lost"));
    if (!r.fatal.isEmpty())
        out(QStringLiteral("the cycle ended early: %1").arg(r.fatal));
}

// The exit status of one cycle (see headless_runner.h).
int exit_status(const CycleReport& r)
{
    // A lost connection outranks failures: a cycle that lost the database and also failed orders
    // returns exit_connection_lost, not exit_failed.
    if (r.connection_lost)
        return exit_connection_lost;
    return r.failures() ? exit_failed : exit_done;
}

}  // namespace

// The options are taken by value, so setting the notifier here does not touch the caller's copy.
// The notifier lives on this stack for the whole run.
int run_once(StartOptions options)
{
    // As a service stops: a page in hand is given up, the order in hand is the last.
    catch_stop_signals([] {
        stop_signal = true;
        Database::cancel_waits();  // a statement waiting for a held row ends now
    });
    ConsoleNotifier notifier;
    options.notifier = &notifier;
    Connector connector(options);
    QString failure;
    if (!start(connector, failure)) {
        // On a failed start an empty report carries the reason. The printed summary then has the
        // same shape as after a cycle, with zero counts and the "ended early" line.
        CycleReport none;
        none.fatal = QStringLiteral("start-up failed: ") + failure;
        print_report(none);
        return exit_startup_failed;
    }
    // The mode is stored with the cycle in the history, and --status prints it beside each order.
    connector.cycle().mode = QStringLiteral("once");
    const CycleReport report = connector.cycle().get_documents();
    print_report(report);
    return exit_status(report);
}

// stopping() is called on every way out: a failed start, a timer that is switched off, and after
// the event loop ends.
int run_headless(StartOptions options)
{
    // The cycle ends after the order in hand (common/stop_signals).
    catch_stop_signals([] {
        stop_signal = true;
        Database::cancel_waits();  // a statement waiting for a held row ends now
    });
    ConsoleNotifier notifier;
    options.notifier = &notifier;
    options.log_to_stderr = true;  // journalctl shows what the service did
    const ServiceManager service;
    Connector connector(options);
    QString failure;
    if (!start(connector, failure)) {
        service.stopping(QStringLiteral("start-up failed: ") + failure);
        return exit_startup_failed;
    }
    const ConnectorSettings::Timer timer = connector.settings().timer_rule();
    // A docs_time of 0 switches the timer off. A service that would never run a cycle fails at
    // start-up with exit status 2 instead of sitting idle.
    if (!timer.enabled) {
        std::fprintf(stderr, "quillbay: docs_time in quillbay.ini is 0: automatic synchronisation is off; "
                             "set it to the seconds between cycles (30 to 1800)\n");
        service.stopping(QStringLiteral("start-up failed: docs_time is 0 (automatic synchronisation is off)"));
        return exit_startup_failed;
    }
    // ready() is sent only after start-up and the timer check have both passed.
    service.ready(QStringLiteral("the database is open; the first cycle starts"));
    connector.cycle().mode = QStringLiteral("headless");
    // Each progress step of the cycle becomes the service manager's progress text.
    connector.cycle().on_progress = [&service](const CycleProgress& now) { service.progress(now.text()); };
    QTimer cycle_timer;
    cycle_timer.setInterval(timer.interval_ms);
    // The one timer is restarted only after the cycle ends, so cycles never overlap and the
    // interval counts from the end of one cycle. For example, a 60 s interval and a 20 s cycle put
    // the next start 80 s after the previous one.
    auto run_cycle = [&] {
        cycle_timer.stop();  // no tick while the cycle runs
        const CycleReport report = connector.cycle().get_documents();
        print_report(report);
        service.status(QStringLiteral("last cycle ") + report.summary());
        if (report.connection_lost) {
            // A service outlives its database: the next cycle connects again.
            out(QStringLiteral("quillbay: the next cycle connects again in %1 s").arg(timer.interval_ms / 1000));
            connector.data().log_event(QStringLiteral("headless"),
                                       QStringLiteral("the database connection was lost; the next cycle connects again"),
                                       LogCode::connection_lost);
        }
        // Once a stop is asked, the timer stays stopped, so no new cycle starts while the watch
        // timer waits to quit.
        if (!stop_signal)
            cycle_timer.start();  // after a failure too: synchronisation never switches itself off
    };
    QObject::connect(&cycle_timer, &QTimer::timeout, run_cycle);
    // Every 200 ms this checks for a stop. It quits the event loop only when the exchange's guard
    // reports no work in hand, so exec() returns after that work ends.
    QTimer watch;
    watch.setInterval(200);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stop_signal && !connector.exchange().guard().busy())
            QCoreApplication::quit();
    });
    // The watchdog's pings go while the process waits between cycles and while
    // a cycle processes events (page loads, every few orders); a cycle stuck
    // anywhere else misses them, and systemd restarts the service.
    QTimer pings;
    // The watchdog timer is set up only when the service manager gives a positive ping interval.
    // Otherwise no pings are sent.
    if (service.ping_interval().count() > 0) {
        pings.setInterval(service.ping_interval());
        QObject::connect(&pings, &QTimer::timeout, [&] { service.ping(); });
        pings.start();
    }
    out(QStringLiteral("quillbay: a cycle every %1 s; SIGTERM or Ctrl-C ends it").arg(timer.interval_ms / 1000));
    // A zero-delay single shot runs the first cycle as soon as exec() starts the event loop, not
    // after a full interval.
    QTimer::singleShot(0, run_cycle);
    watch.start();
    QCoreApplication::exec();
    service.stopping(QStringLiteral("stopped"));
    return exit_done;  // failed cycles are in the log and the summaries; only start-up ends a service
}

namespace {

// What became of one order in a cycle: its result, its document, its reason, its confirmation.
QString order_line(const CycleReport::Order& order)
{
    // The optional parts are appended in a fixed order. For example, result "imported", document
    // "D1", no reason and confirmation "sent" give "imported as D1; confirmation sent".
    QString line = order.result;
    if (!order.document.isEmpty())
        line += QStringLiteral(" as ") + order.document;
    if (!order.reason.isEmpty())
        line += QStringLiteral(": ") + order.reason;
    if (!order.confirmation.isEmpty())
        line += QStringLiteral("; confirmation ") + order.confirmation;
    return line;
}

// The outbox's confirmation of the order, when one waits: its reference ends with the id.
std::optional<Outbox::Entry> waiting_confirmation(const Outbox& outbox, const QString& orderid)
{
    // The key must end with the id, and it must either equal the id or have a non-digit just
    // before it. So id 12 matches "order-12" but not "order-112".
    for (const Outbox::Entry& entry : outbox.entries())
        if (entry.kind == Outbox::Kind::Confirmation && entry.key.endsWith(orderid)
            && (entry.key.size() == orderid.size() || !entry.key.at(entry.key.size() - orderid.size() - 1).isDigit()))
            return entry;
    return std::nullopt;
}

// "quillbay --status ORDER": the order through every cycle of the history that saw it.
int status_of_order(const History& history, const Outbox& outbox, const QString& orderid)
{
    // A history that cannot be read is reported on standard error and treated as empty. The order
    // then ends as "no cycle saw it".
    QList<CycleReport> cycles;
    try {
        cycles = history.read();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillbay: %s\n", e.what());
    }
    QString last;  // the result of the newest cycle that saw it
    out(QStringLiteral("order %1, oldest first (%2):").arg(orderid, history.file()));
    // read() returns newest first. Walking it in reverse prints the oldest first, and last ends up
    // holding the newest cycle's result.
    for (auto cycle = cycles.crbegin(); cycle != cycles.crend(); ++cycle)
        for (const CycleReport::Order& order : cycle->orders)
            if (order.orderid == orderid) {
                out(QStringLiteral("  %1 %2: %3")
                        .arg(cycle->started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), cycle->mode, order_line(order)));
                last = order.result;
            }
    const std::optional<Outbox::Entry> confirmation = waiting_confirmation(outbox, orderid);
    if (confirmation)
        out(QStringLiteral("  its confirmation waits in the outbox (%1)").arg(confirmation->key));
    if (last.isEmpty()) {
        out(QStringLiteral("  no cycle in the history saw it"));
        return exit_no_history;
    }
    // Only imported, imported again and skipped count as done. Even then, a confirmation still
    // waiting in the outbox turns the status into exit_failed.
    const bool done = last == QLatin1String(CycleReport::imported_result)
                      || last == QLatin1String(CycleReport::reimported_result)
                      || last == QLatin1String(CycleReport::skipped_result);
    return done && !confirmation ? exit_done : exit_failed;
}

}  // namespace

int run_status(const StartOptions& options)
{
    // Only files are read, never the database. The personal folder comes from the program folders
    // and the user given in the options, or the current user when none is given.
    const QString cur = program_folders(ProgramFilePath(), options.home).cur;
    const QString personal = PersonalFolder(cur, options.user.isEmpty() ? CurrentUserName() : options.user);
    const History history(HistoryFile(personal));
    Outbox outbox(personal + QStringLiteral("outbox.json"));
    QString outbox_problem;
    try {
        // only_looking reads without tidying, because load writes back only for Reading::tidy. So
        // --status never rewrites the outbox that a running connector may be using.
        outbox.load(Outbox::Reading::only_looking);
    } catch (const std::exception& e) {
        // An unreadable outbox does not end the status. Its message is listed among the waiting
        // items.
        outbox_problem = QString::fromUtf8(e.what());
    }
    // A non-blank first argument, once trimmed, switches to the history of that one order.
    if (!options.erp_arguments.isEmpty() && !options.erp_arguments.first().trimmed().isEmpty())
        return status_of_order(history, outbox, options.erp_arguments.first().trimmed());
    QList<CycleReport> cycles;
    try {
        // Only the newest status_cycles cycles are read.
        cycles = history.read(status_cycles);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillbay: %s\n", e.what());
    }
    // A readable cycle.json means a cycle is under way, and its progress is printed before the
    // history.
    if (const std::optional<CycleProgress> now = CycleWatch::read(personal + QStringLiteral("cycle.json")))
        out(QStringLiteral("a cycle is running: ") + now->text());
    if (cycles.isEmpty()) {
        out(QStringLiteral("no cycle in the history (%1)").arg(history.file()));
        return exit_no_history;
    }
    out(QStringLiteral("last cycles, newest first (%1):").arg(history.file()));
    for (const CycleReport& cycle : cycles)
        out(QStringLiteral("  ") + cycle.summary());

    // Each order of the newest cycle, then what it left for later and what waits in the outbox now.
    const CycleReport& last = cycles.first();
    if (!last.orders.isEmpty())
        out(QStringLiteral("orders of the last cycle:"));
    for (const CycleReport::Order& order : last.orders)
        out(QStringLiteral("  order %1 %2").arg(order.orderid, order_line(order)));
    QStringList waiting;
    // The waiting list holds the latest cycle's waiting and failed orders, then its refused
    // customers and products.
    for (const CycleReport::Order& order : last.orders)
        if (order.result == QLatin1String(CycleReport::waiting_result)
            || order.result == QLatin1String(CycleReport::failed_result))
            waiting << QStringLiteral("  order %1 %2: %3").arg(order.orderid, order.result, order.reason);
    for (const RecordProblem& p : last.customers_refused + last.products_refused)
        waiting << QStringLiteral("  %1 %2 refused: %3").arg(p.kind, p.key, p.reason);
    if (!outbox_problem.isEmpty())
        waiting << QStringLiteral("  the outbox cannot be read: %1").arg(outbox_problem);
    for (const Outbox::Entry& entry : outbox.entries()) {
        // Item figures have no shop URL and no recorded reason. They are listed as work for the
        // next cycle, without the reason lookup.
        if (entry.kind == Outbox::Kind::ItemFigures) {
            waiting << QStringLiteral("  item figures of %1: to be worked out by the next cycle").arg(entry.key);
            continue;
        }
        const QString kind = Outbox::kind_name(entry.kind);
        QString reason = QStringLiteral("waiting");
        // The reason comes from the latest cycle's outbox record with the same kind and key, and a
        // later match overrides an earlier one. With no match the entry shows "waiting".
        for (const CycleReport::Waiting& w : last.outbox)
            if (w.kind == kind && w.key == entry.key)
                reason = w.reason;
        waiting << QStringLiteral("  outbox %1 %2: %3").arg(kind, entry.key, reason);
    }
    out(waiting.isEmpty() ? QStringLiteral("nothing waits") : QStringLiteral("waiting:"));
    for (const QString& line : waiting)
        out(line);
    // The exit status follows only the latest cycle's failures(). Outbox entries and a running
    // cycle are printed but do not change it.
    return last.failures() ? exit_failed : exit_done;
}

}  // namespace qb
