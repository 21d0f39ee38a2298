#include "app/ui/tray_program.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

#include "app/headless_runner.h"
#include "app/ui/gui_notifier.h"
#include "app/ui/main_window.h"
#include "app/ui/splash.h"
#include "bridge/bridge_eidwn.h"
#include "bridge/ui/bridge_window.h"
#include "bridge/ui/window_routines.h"
#include "bridge/shop_passes.h"
#include "calc/calculations.h"
#include "common/stop_signals.h"
#include "data/tdbs.h"

static void load_icons()
{
    Q_INIT_RESOURCE(quillbay_icons);
}

namespace qb {

void catch_tray_stop_signals()
{
    // A desktop that logs out sends SIGTERM: end as "Exit" does.
    catch_stop_signals([] {
        if (!qApp)
            return;
        QMetaObject::invokeMethod(qApp, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* main_window = dynamic_cast<Tquillbay*>(w)) {
                    main_window->N4Click();
                    return;
                }
            QApplication::quit();
        }, Qt::QueuedConnection);
    });
}

int run_tray_program(const QStringList& arguments)
{
    load_icons();
    QApplication::setQuitOnLastWindowClosed(false);  // the program lives on in the tray

    auto splash = std::make_unique<Tsplash>();
    splash->setFont(window_font());
    splash->show_drawn();

    // The main window's creation arms the single-instance guard; a second copy
    // ends here, before it touches the database the first one holds.
    Tquillbay quillbay(QSystemTrayIcon::isSystemTrayAvailable());
    if (quillbay.already_running())
        return 0;

    GuiNotifier notifier;
    notifier.set_splash(splash.get());
    StartOptions options;
    options.arguments = arguments;
    options.home = home_option(arguments);
    options.notifier = &notifier;
    std::unique_ptr<Tdbs> dbs;
    std::unique_ptr<Calculations> calc;
    std::unique_ptr<Tbridge_eidwn> bridge;
    try {
        dbs = std::make_unique<Tdbs>(options);
        calc = std::make_unique<Calculations>(*dbs);  // its handlers before any row is read
        dbs->DataModuleCreate();
        bridge = std::make_unique<Tbridge_eidwn>(*dbs);
        attach_shop_passes(*bridge, *dbs, *calc);
        bridge->FormCreate();
    } catch (const std::exception& e) {
        notifier.set_splash(nullptr);
        splash.reset();
        // The data module has shown why and asked for the end: its message is the last one.
        if (dbs && dbs->end_requested())
            return *dbs->end_requested();
        notifier.warning(QString::fromUtf8(e.what()));
        return exit_startup_failed;
    }
    notifier.set_splash(nullptr);
    splash.reset();

    notifier.set_parent_window(&quillbay);
    // One order-review window for the run: the engine draws its waits on it
    // even while it is hidden.
    std::unique_ptr<BridgeWindow> orders_window;
    auto window = [&]() -> BridgeWindow& {
        if (!orders_window || !FormOfClassOpen(orders_window.get()))
            orders_window = std::make_unique<BridgeWindow>(*bridge, *dbs);
        return *orders_window;
    };
    quillbay.show_bridge_once = [&] { window().show_at_startup(); };
    quillbay.show_orders_window = [&] { window().open_for_review(); };
    quillbay.attach(*dbs, *calc, *bridge, notifier);
    quillbay.show();
    // Desktops without a window manager never activate a window: the first
    // activation's work must not depend on it.
    QTimer::singleShot(0, &quillbay, [&quillbay] {
        if (quillbay.activationCount == 0)
            quillbay.FormActivate();
    });
    if (dbs->terminate_pending())
        QTimer::singleShot(0, &quillbay, [&quillbay] { quillbay.N4Click(); });
    const int status = QApplication::exec();
    orders_window.reset();
    bridge.reset();
    calc.reset();
    dbs.reset();
    return status;
}

}  // namespace qb
