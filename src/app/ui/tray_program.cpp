#include "app/ui/tray_program.h"

#include <QApplication>
#include <QDialog>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <optional>
#include <utility>

#include "app/connector.h"
#include "app/ui/connection_dialog.h"
#include "app/ui/gui_notifier.h"
#include "app/ui/main_window.h"
#include "app/ui/splash.h"
#include "app/ui/translation.h"
#include "bridge/shop_exchange.h"
#include "bridge/ui/order_review_window.h"
#include "bridge/ui/window_routines.h"
#include "common/program_folders.h"
#include "common/stop_signals.h"
#include "data/database.h"
#include "common/system_services.h"

static void load_icons()
{
    Q_INIT_RESOURCE(quillbay_icons);
}

namespace qb {

void catch_tray_stop_signals()
{
    // A desktop that logs out sends SIGTERM: end as "Exit" does.
    catch_stop_signals([] {
        // A statement waiting for a row another user holds ends now; the cycle
        // sees the signal after the order in hand.
        Database::cancel_waits();
        if (!qApp)
            return;
        QMetaObject::invokeMethod(qApp, [] {
            // The connection dialog of a start that has not succeeded: the start ends.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                dialog && dialog->objectName() == QLatin1String("connection_dialog")) {
                dialog->reject();
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* main_window = dynamic_cast<MainWindow*>(w)) {
                    main_window->exit_program();
                    return;
                }
            QApplication::quit();
        }, Qt::QueuedConnection);
    });
}

int run_tray_program(StartOptions options)
{
    load_icons();
    // Windows take their texts when they are made: the language comes first.
    install_translation();
    QApplication::setQuitOnLastWindowClosed(false);  // the program lives on in the tray

    auto splash = std::make_unique<Splash>();
    splash->setFont(window_font());
    splash->show_drawn();

    // The main window's creation arms the single-instance guard; a second copy
    // ends here, before it touches the database the first one holds.
    MainWindow main_window(QSystemTrayIcon::isSystemTrayAvailable());
    if (main_window.already_running())
        return 0;

    GuiNotifier notifier;
    notifier.set_splash(splash.get());
    options.notifier = &notifier;
    // A database that cannot be opened is no reason to end: the connection
    // dialog says why and takes the settings, and the start is tried again.
    // What start-up says is held until it is known whether it succeeded.
    std::unique_ptr<Connector> opened;
    bool set_up_at_start = false;  // the connection dialog was saved before the program could start
    const QString program_folder = program_folders(ProgramFilePath(), options.home).cur;
    notifier.ending_held = true;
    for (;;) {
        notifier.quiet = true;
        notifier.said.clear();
        auto connector = std::make_unique<Connector>(options);
        try {
            connector->open();
            opened = std::move(connector);
            break;
        } catch (const std::exception& e) {
            notifier.set_splash(nullptr);
            splash.reset();
            notifier.quiet = false;
            const QStringList said = notifier.said;
            const QString help = connector->data().start_up_help_page();
            const bool settings_help = connector->data().database_not_opened() && help.isEmpty();
            const std::optional<int> end = connector->data().end_requested();
            connector.reset();  // the program folder is free again
            if (!settings_help) {
                // Nothing a setting mends (the folder in use, the client library missing): said, then the end.
                for (const QString& text : said)
                    notifier.warning(text);
                if (said.isEmpty())
                    notifier.warning(QString::fromUtf8(e.what()));
                if (!help.isEmpty())
                    LaunchWithArgs(help, {});  // a page that says what to install
                return end.value_or(exit_startup_failed);
            }
            QStringList problem;
            for (QString text : said)
                problem << text.remove(DataModule::closing_sentence()).trimmed();
            ConnectionDialog dialog(program_folder, problem.join(QStringLiteral("\n\n")));
            fit_on_screen(dialog);
            if (dialog.exec() != QDialog::Accepted)
                return exit_startup_failed;
            set_up_at_start = true;
        }
    }
    notifier.set_splash(nullptr);
    splash.reset();
    notifier.quiet = false;
    notifier.ending_held = false;
    // What start-up said on the way (a company that does not exist ...), now that it stands.
    const QStringList said = std::exchange(notifier.said, {});
    for (const QString& text : said)
        notifier.information(text);
    Connector& connector = *opened;

    notifier.set_parent_window(&main_window);
    // One order-review window for the run: the engine draws its waits on it
    // even while it is hidden.
    std::unique_ptr<OrderReviewWindow> orders_window;
    auto window = [&]() -> OrderReviewWindow& {
        if (!orders_window || !FormOfClassOpen(orders_window.get())) {
            orders_window = std::make_unique<OrderReviewWindow>(connector.exchange(), connector.data());
            // What the engine waits for shows on the main window too, the review window hidden or not.
            orders_window->on_wait = [&main_window](const QString& caption, int position, int maximum) {
                main_window.show_activity(caption, position, maximum);
            };
        }
        return *orders_window;
    };
    main_window.show_bridge_once = [&] { window().show_at_startup(); };
    main_window.show_orders_window = [&] { window().open_for_review(); };
    main_window.setting_up = set_up_at_start;
    main_window.attach(connector, notifier);
    main_window.show();
    // Desktops without a window manager never activate a window: the first
    // activation's work must not depend on it.
    QTimer::singleShot(0, &main_window, [&main_window] {
        if (main_window.activation_count == 0)
            main_window.first_activation();
    });
    if (connector.data().terminate_pending())
        QTimer::singleShot(0, &main_window, [&main_window] { main_window.exit_program(); });
    const int status = QApplication::exec();
    orders_window.reset();
    main_window.detach();  // the connector goes first
    // The ERP's on-screen keyboard ends with the program where its settings say so.
    if (connector.data().auto_keyboard())
        KillProcessesNamed(QStringLiteral("osk.exe"));
    return status;
}

}  // namespace qb
