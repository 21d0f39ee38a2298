#pragma once
// The main window: the connector's settings, the synchronisation timer, "Sync
// now" and the tray icon. It is shown for about a second at start and then lives
// in the tray; its close button only hides it, "Exit" in the tray menu ends the
// program. Its first activation loads the settings and starts the exchange
// engine, once per run.

#include <array>
#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>

#include "app/connector.h"
#include "app/connector_settings.h"
#include "app/sync_cycle.h"
#include "common/single_instance.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace qb {

class DataModule;
class GuiNotifier;
class ConnectionDialog;
class HistoryWindow;
class SpinEdit;

class MainWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(qb::MainWindow)

public:
    // Creation arms the single-instance guard: already_running() tells whether
    // another copy holds it. tray_available is false on desktops without a tray.
    explicit MainWindow(bool tray_available);
    ~MainWindow() override;

    bool already_running() const { return !guard_.held(); }
    // The connector the window drives, once it has opened.
    void attach(Connector& connector, GuiNotifier& notifier);
    // Lets go of the connector, which goes before the window.
    void detach();
    // What the first activation runs after the settings and the exchange
    // configuration are read (the order-review window's start-up showing).
    std::function<void()> show_bridge_once;
    // Opens the order-review window (the tray menu's "Παραγγελίες e-shop" and the button beside "Sync now").
    std::function<void()> show_orders_window;
    // The program was just set up (the connection dialog at start-up, or at the
    // first activation for want of a shop): the window stays up after start,
    // saying the next step, until the operator puts it away.
    bool setting_up = false;

    // ---- handlers ----
    void first_activation();
    void tray_icon_clicked();
    void show_window();
    void open_orders_window();
    void open_history_window();
    // "Σύνδεση": where the database and the shop are. problem: why it opened by itself.
    void open_connection_dialog(const QString& problem = QString());
    void exit_program();
    void put_away_after_start();
    void save_settings();
    void interval_changed();
    void timer_tick();
    void sync_now();
    // What the engine waits for now ("Λήψη παραγγελιών…") and, for a page of
    // customers or products, how far it is (maximum 0: no count), on the status
    // line and in the tray's tooltip while it lasts; empty: both as they were.
    void show_activity(const QString& caption, int position = 0, int maximum = 0);

    // ---- state tests and the tray read ----
    int activation_count = 0;
    bool closing() const { return close_action_free_; }
    // A control shows something the settings file does not hold yet.
    bool unsaved_edits() const;
    // An engine call runs (a cycle, the review window's pass or command).
    bool engine_busy() const;
    const CycleReport& last_report() const { return last_report_; }
    const ConnectorSettings& settings() const { return connector_->settings(); }
    QString tray_tooltip() const;
    QSystemTrayIcon* tray_icon() const { return tray_icon_; }
    QTimer* timer() const { return sync_timer_; }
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
    QPushButton* sync_button = nullptr;  // "Sync now"
    QPushButton* save_button = nullptr;  // save
    QPushButton* orders_button = nullptr;  // the order-review window
    QPushButton* history_button = nullptr;  // "Ιστορικό"
    QPushButton* connection_button = nullptr;  // "Σύνδεση"
    QLabel* status_line = nullptr;  // what the last cycle did, or what keeps it from doing anything
    QLabel* interval_label = nullptr;  // "Sync every", "Sync:" while off
    QLabel* seconds_label = nullptr;   // hidden while off
    QProgressBar* progress_bar = nullptr;
    QMenu* tray_menu = nullptr;
    QAction* orders_action = nullptr;  // "Παραγγελίες e-shop"
    QAction* history_action = nullptr;  // "Ιστορικό"
    QAction* connection_action = nullptr;  // "Σύνδεση…"
    // What keeps the cycles from their work (no shop, shop unreachable, database
    // lost), said once as a tray message; empty when nothing does.
    const QString& trouble() const { return trouble_; }
    QAction* maximize_action = nullptr;  // "Maximize"
    QAction* exit_action = nullptr;  // "Exit"

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
    ConnectorSettings& settings() { return connector_->settings(); }
    // What waited for the engine: "Exit", a timer tick, the order-review window.
    void run_what_waited();
    template <typename Work> void guarded(const QString& activity, Work work);

    SingleInstanceLock guard_;
    bool tray_available_;
    bool close_action_free_ = false;
    bool exit_when_free_ = false;
    bool tick_waiting_ = false;
    bool orders_window_waiting_ = false;
    bool minimize_started_ = false;
    Connector* connector_ = nullptr;
    DataModule* dbs_ = nullptr;
    GuiNotifier* notifier_ = nullptr;
    int guard_listener_ = 0;
    CycleReport last_report_;
    QDateTime last_cycle_;

    QTimer* sync_timer_ = nullptr;
    QTimer* put_away_timer_ = nullptr;
    QTimer* animation_timer_ = nullptr;
    int animation_frame_ = 0;
    QSystemTrayIcon* tray_icon_ = nullptr;
    std::unique_ptr<HistoryWindow> history_window_;
    std::unique_ptr<ConnectionDialog> connection_dialog_;
    QString trouble_;
    QString last_failure_message_;
    std::pair<QString, QString> status_before_activity_;  // the status line's text and tooltip
    bool showing_activity_ = false;  // the tray message of the last cycle with failed orders
    // details: the recorded text behind the trouble, shown under "Λεπτομέρειες" in the status line's tooltip.
    void tell_trouble(const QString& trouble, const QString& details = QString());
    QString next_step() const;
    QStringList control_texts() const;
    void ask_to_save_edits();
    QStringList saved_controls_;  // as loaded or last saved
    ConnectorSettings saved_settings_;
    void show_status(const QString& text);

public:
    HistoryWindow* history_window() const { return history_window_.get(); }
    ConnectionDialog* connection_dialog() const { return connection_dialog_.get(); }
};

}  // namespace qb
