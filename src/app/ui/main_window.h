#pragma once
// The main window: the connector's settings, the synchronisation timer, "Sync
// now" and the tray icon. It is shown for about a second at start and then lives
// in the tray; its close button only hides it, "Exit" in the tray menu ends the
// program. Its first activation loads the settings and starts the exchange
// engine, once per run.

#include <array>
#include <memory>

#include <QDateTime>
#include <QWidget>

#include "app/connector_settings.h"
#include "app/sync_cycle.h"
#include "common/single_instance.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace qb {

class Calculations;
class GuiNotifier;
class SpinEdit;
class Tbridge_eidwn;
class Tdbs;

class Tquillbay : public QWidget {
public:
    // Creation arms the single-instance guard: already_running() tells whether
    // another copy holds it. tray_available is false on desktops without a tray.
    explicit Tquillbay(bool tray_available);
    ~Tquillbay() override;

    bool already_running() const { return !guard_.held(); }
    // The engine the window drives, once the data module has started.
    void attach(Tdbs& dbs, Calculations& calc, Tbridge_eidwn& bridge, GuiNotifier& notifier);
    // What the first activation runs after the settings (the bridge's start-up
    // showing); the default runs the engine's activation and waits for it to close.
    std::function<void()> show_bridge_once;
    // Opens the order-review window (the tray menu's "Παραγγελίες e-shop" and the button beside "Sync now").
    std::function<void()> show_orders_window;

    // ---- handlers ----
    void FormActivate();
    void TrayIconClick();
    void N5Click();
    void N6Click();
    void N4Click();
    void minimize_timerTimer();
    void BitBtn3Click();
    void docs_timeChange();
    void docs_timerTimer();
    void BitBtn1Click();

    // ---- state tests and the tray read ----
    int activationCount = 0;
    bool closing() const { return close_action_free_; }
    bool cycle_running() const { return cycle_ && cycle_->running(); }
    const CycleReport& last_report() const { return last_report_; }
    const ConnectorSettings& settings() const { return settings_; }
    QString tray_tooltip() const;
    QSystemTrayIcon* tray_icon() const { return TrayIcon; }
    QTimer* timer() const { return docs_timer; }
    bool animating() const;

    // The controls, named as the settings they hold.
    QLineEdit* customers_id = nullptr;
    std::array<QLineEdit*, 4> payment_text{};
    std::array<QLineEdit*, 4> payment_id{};
    QLineEdit *document_text1 = nullptr, *document_text2 = nullptr;
    QLineEdit *document_id1 = nullptr, *document_id2 = nullptr;
    QLineEdit *shipping_text1 = nullptr, *shipping_text2 = nullptr;
    QLineEdit *shipping_id1 = nullptr, *shipping_id2 = nullptr;
    SpinEdit* docs_time = nullptr;
    QCheckBox* empty_shipping = nullptr;
    QCheckBox* modify_old = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "Sync now"
    QPushButton* BitBtn3 = nullptr;  // save
    QPushButton* orders_button = nullptr;  // the order-review window
    QProgressBar* pb = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N6 = nullptr;  // "Παραγγελίες e-shop"
    QAction* N5 = nullptr;  // "Maximize"
    QAction* N4 = nullptr;  // "Exit"

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_controls();
    void build_tray();
    void load_settings();
    void settings_to_controls();
    void controls_to_settings();
    void run_cycle(bool from_timer);
    void after_cycle(const CycleReport& report);
    void set_animation(bool on);
    void put_away();  // hide, or minimise where no tray can bring the window back
    void report_error(const std::exception& error, const QString& activity);
    template <typename Work> void guarded(const QString& activity, Work work);

    SingleInstanceLock guard_;
    bool tray_available_;
    bool close_action_free_ = false;
    bool exit_after_cycle_ = false;
    bool minimize_started_ = false;
    Tdbs* dbs_ = nullptr;
    Calculations* calc_ = nullptr;
    Tbridge_eidwn* bridge_ = nullptr;
    GuiNotifier* notifier_ = nullptr;
    ConnectorSettings settings_;
    std::unique_ptr<SyncCycle> cycle_;
    CycleReport last_report_;
    QDateTime last_cycle_;

    QTimer* docs_timer = nullptr;
    QTimer* minimize_timer = nullptr;
    QTimer* animation_timer_ = nullptr;
    int animation_frame_ = 0;
    QSystemTrayIcon* TrayIcon = nullptr;
};

// The font of the windows: Tahoma 8 where it is installed, else the data
// module's font when installed, else a face that has Greek letters.
QFont window_font(const QString& data_module_font = QString());

}  // namespace qb
