#include "app/headless_runner.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <thread>

#include "app/connector_settings.h"
#include "app/sync_cycle.h"
#include "bridge/bridge_eidwn.h"
#include "bridge/shop_passes.h"
#include "calc/calculations.h"
#include "data/tdbs.h"

namespace qb {
namespace {

std::atomic<bool> stop_signal{false};

// SIGTERM and SIGINT are blocked in every thread (the database engine's too,
// which are started later and inherit the mask) and taken by one thread of our
// own: no system call of the engine is ever interrupted by them, and the cycle
// ends after the order in hand.
void catch_stop_signals()
{
    static sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTERM);
    sigaddset(&stop_set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_set, nullptr);
    std::thread([] {
        int signal = 0;
        sigwait(&stop_set, &signal);
        stop_signal = true;
    }).detach();
}

void out(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Everything a cycle needs, started the way the program starts.
struct Connector {
    ConsoleNotifier notifier;
    std::unique_ptr<Tdbs> dbs;
    std::unique_ptr<Calculations> calc;
    std::unique_ptr<Tbridge_eidwn> bridge;
    ConnectorSettings settings;
    std::unique_ptr<SyncCycle> cycle;
    bool log_to_stderr = false;

    // Returns false (and says why on standard error) when start-up failed.
    bool start(const QStringList& arguments)
    {
        try {
            StartOptions options;
            options.arguments = arguments;
            options.home = home_option(arguments);
            options.notifier = &notifier;
            options.log_to_stderr = log_to_stderr;
            dbs = std::make_unique<Tdbs>(options);
            // The calculations' handlers are in place before any row is read.
            calc = std::make_unique<Calculations>(*dbs);
            dbs->DataModuleCreate();
            if (dbs->terminate_pending()) {
                std::fprintf(stderr, "quillbay: the ERP user's login failed\n");
                return false;
            }
            settings.load(*dbs);
            bridge = std::make_unique<Tbridge_eidwn>(*dbs);
            attach_shop_passes(*bridge, *dbs, *calc);
            bridge->FormCreate();
            bridge->FormActivate();
            // The bridge closes itself half a second after its activation; that
            // must not happen in the middle of the first cycle.
            while (bridge->close_timer_active())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            cycle = std::make_unique<SyncCycle>(*dbs, *bridge, *calc, settings);
            cycle->stop_requested = [] { return stop_signal.load(); };
            return true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quillbay: start-up failed: %s\n", e.what());
            return false;
        }
    }
};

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
    out(QStringLiteral("failed: %1").arg(r.failed.size()));
    for (const CycleReport::Failure& f : r.failed)
        out(QStringLiteral("  order %1: %2").arg(f.orderid, f.error));
    for (const QString& d : r.documents)
        out(QStringLiteral("  document %1").arg(d));
    if (!r.fatal.isEmpty())
        out(QStringLiteral("the cycle ended early: %1").arg(r.fatal));
}

}  // namespace

QString home_option(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--home"));
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

int run_once(const QStringList& arguments)
{
    Connector connector;
    if (!connector.start(arguments))
        return 2;
    const CycleReport report = connector.cycle->get_documents();
    print_report(report);
    const bool records_failed = report.customers_failed > 0 || report.products_failed > 0;
    return report.failed.isEmpty() && report.fatal.isEmpty() && !report.shop_unreachable && !records_failed ? 0 : 1;
}

int run_headless(const QStringList& arguments)
{
    catch_stop_signals();
    Connector connector;
    connector.log_to_stderr = true;  // journalctl shows what the service did
    if (!connector.start(arguments))
        return 2;
    const ConnectorSettings::Timer timer = connector.settings.timer_rule();
    if (!timer.enabled) {
        std::fprintf(stderr, "quillbay: docs_time in quillbay.ini is 0: automatic synchronisation is off; "
                             "set it to the seconds between cycles (30 to 1800)\n");
        return 2;
    }
    bool failed = false;
    QTimer cycle_timer;
    cycle_timer.setInterval(timer.interval_ms);
    auto run_cycle = [&] {
        cycle_timer.stop();  // no tick while the cycle runs
        const CycleReport report = connector.cycle->get_documents();
        print_report(report);
        failed = failed || !report.failed.isEmpty();
        if (!stop_signal)
            cycle_timer.start();  // after a failure too: synchronisation never switches itself off
    };
    QObject::connect(&cycle_timer, &QTimer::timeout, run_cycle);
    QTimer watch;
    watch.setInterval(200);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stop_signal && !connector.cycle->running())
            QCoreApplication::quit();
    });
    out(QStringLiteral("quillbay: a cycle every %1 s; SIGTERM or Ctrl-C ends it").arg(timer.interval_ms / 1000));
    QTimer::singleShot(0, run_cycle);
    watch.start();
    QCoreApplication::exec();
    return failed ? 1 : 0;
}

}  // namespace qb
