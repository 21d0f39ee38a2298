#include "app/ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/connection_dialog.h"
#include "app/ui/gui_notifier.h"
#include "app/ui/history_window.h"
#include "app/ui/spin_edit.h"
#include "app/connector.h"
#include "app/cycle_progress.h"
#include "app/history.h"
#include "bridge/shop_exchange.h"
#include "bridge/ui/plain_reason.h"
#include "bridge/ui/window_routines.h"
#include "common/ini_file.h"
#include "common/stop_signals.h"
#include "common/system_services.h"
#include "data/data_module.h"

namespace qb {

namespace {

const QString hint = QStringLiteral("Velmoor - quillbay");
// The trouble of a program without a shop page; compared with what is shown.
QString no_shop_trouble()
{
    return MainWindow::tr("Δεν έχει οριστεί σελίδα του καταστήματος");
}

// Geometry of the settings rows: a right-aligned label column, then the edits.
constexpr int label_left = 8, label_width = 144;
constexpr int edit_left = 160, text_width = 121, id_width = 25, row_height = 21;
constexpr int slash_left = edit_left + text_width, slash_width = 14;
constexpr int id_left = slash_left + slash_width;
constexpr int band_left = 4, band_right = id_left + id_width + 4;

QIcon tray_frame(int frame)
{
    return QIcon(frame == 0 ? QStringLiteral(":/icons/quillbay-32.png") : QStringLiteral(":/icons/busy-%1.png").arg(frame));
}

}  // namespace

MainWindow::MainWindow(bool tray_available)
    : guard_(SingleInstanceLock::title_of(ProgramFilePath())), tray_available_(tray_available)
{
    setObjectName(QStringLiteral("quillbay"));
    setWindowTitle(hint);
    setWindowIcon(tray_frame(0));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(window_font());
    setFixedSize(384, 384);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (already_running()) {
        // A second copy: the running one shows its window; nothing more is built, the program ends.
        guard_.ask_holder_to_show();
        return;
    }
    // A later copy's request to show the window (the running program is what it wanted).
    auto* requests = new QFileSystemWatcher(QStringList{guard_.show_requests()}, this);
    connect(requests, &QFileSystemWatcher::fileChanged, this, [this, requests](const QString& file) {
        if (!requests->files().contains(file) && QFileInfo::exists(file))
            requests->addPath(file);  // a file written anew is watched anew
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();  // the start-up's connection dialog, a question
        } else if (connector_) {
            tray_icon_clicked();
        }
    });

    build_controls();
    add_layout_twins(*this);
    // Whole where the screen has room for it; else as much as there is, the form
    // scrolling up and down, the window wider by the scroll bar where it can be.
    const QSize designed = size();
    setMinimumSize(0, 0);
    fit_on_screen(*this);
    if (height() < designed.height()) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(designed.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2, height());
        fit_on_screen(*this);
    }
    setFixedSize(size());

    sync_timer_ = new QTimer(this);
    sync_timer_->setObjectName(QStringLiteral("docs_timer"));
    connect(sync_timer_, &QTimer::timeout, this, [this] { timer_tick(); });
    put_away_timer_ = new QTimer(this);
    put_away_timer_->setObjectName(QStringLiteral("minimize_timer"));
    put_away_timer_->setInterval(1000);
    put_away_timer_->setSingleShot(true);
    connect(put_away_timer_, &QTimer::timeout, this, [this] { put_away_after_start(); });
    animation_timer_ = new QTimer(this);
    animation_timer_->setInterval(150);
    connect(animation_timer_, &QTimer::timeout, this, [this] {
        animation_frame_ = animation_frame_ % 4 + 1;
        tray_icon_->setIcon(tray_frame(animation_frame_));
    });
    build_tray();
}

void MainWindow::build_controls()
{
    // The controls stand on a form of the designed size; on a screen too small
    // for it (a large scale on a laptop) the window shrinks and the form scrolls.
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    form->setFixedSize(size());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("form_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    auto band = [&](const char* name, QColor colour, int top, int bottom) {
        auto* b = new QWidget(form);
        b->setObjectName(QLatin1String(name));
        b->setAutoFillBackground(true);
        QPalette p = b->palette();
        p.setColor(QPalette::Window, colour);
        b->setPalette(p);
        b->setGeometry(band_left, top, band_right - band_left, bottom - top);
    };
    band("payment_band", QColor(255, 225, 239), 38, 134);
    band("document_band", QColor(211, 231, 211), 134, 182);
    band("shipping_band", QColor(255, 255, 217), 182, 230);

    auto label = [&](const QString& text, int top) {
        auto* l = new QLabel(text, form);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(label_left, top, label_width, row_height);
        return l;
    };
    auto edit = [&](const QString& name, int left, int top, int width) {
        auto* e = new QLineEdit(form);
        e->setObjectName(name);
        e->setGeometry(left, top, width, row_height);
        return e;
    };
    auto pair = [&](const QString& text_name, const QString& id_name, int top, QLineEdit*& text, QLineEdit*& id) {
        text = edit(text_name, edit_left, top, text_width);
        auto* slash = new QLabel(QStringLiteral("/"), form);
        slash->setAlignment(Qt::AlignCenter);
        slash->setGeometry(slash_left, top, slash_width, row_height);
        id = edit(id_name, id_left, top, id_width);
    };

    label(tr("Customers type ID"), 16);
    customers_id = edit(QStringLiteral("customers_id"), edit_left, 16, id_left + id_width - edit_left);
    save_button = new QPushButton(form);
    save_button->setObjectName(QStringLiteral("BitBtn3"));
    save_button->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    save_button->setToolTip(tr("Αποθήκευση"));
    save_button->setGeometry(width() - 8 - 27, 14, 27, 25);
    connect(save_button, &QPushButton::clicked, this, [this] { save_settings(); });

    for (int i = 0; i < 4; ++i) {
        const int top = 40 + 24 * i;
        label(tr("Payment text / ID"), top);
        pair(QStringLiteral("payment_text%1").arg(i + 1), QStringLiteral("payment_id%1").arg(i + 1), top, payment_text[i],
             payment_id[i]);
    }
    label(tr("Document / ID"), 136);
    pair(QStringLiteral("document_text1"), QStringLiteral("document_id1"), 136, document_text1, document_id1);
    label(tr("Document / ID"), 160);
    pair(QStringLiteral("document_text2"), QStringLiteral("document_id2"), 160, document_text2, document_id2);
    label(tr("Shipping / ID"), 184);
    pair(QStringLiteral("shipping_text1"), QStringLiteral("shipping_id1"), 184, shipping_text1, shipping_id1);
    label(tr("Shipping / ID"), 208);
    pair(QStringLiteral("shipping_text2"), QStringLiteral("shipping_id2"), 208, shipping_text2, shipping_id2);

    interval_label = label(tr("Sync every"), 232);
    docs_time = new SpinEdit(form);
    docs_time->setObjectName(QStringLiteral("docs_time"));
    docs_time->setToolTip(tr("Seconds (30 to 1800); 0: no automatic synchronisation"));
    docs_time->setGeometry(edit_left, 232, 84, row_height);
    docs_time->on_change = [this] { interval_changed(); };
    seconds_label = new QLabel(tr("seconds"), form);
    seconds_label->setGeometry(edit_left + 90, 232, 80, row_height);

    label(tr("Empty shipping address"), 260);
    empty_shipping = new QCheckBox(form);
    empty_shipping->setObjectName(QStringLiteral("empty_shipping"));
    empty_shipping->setGeometry(edit_left, 260, 20, row_height);
    label(tr("Modify old documents"), 284);
    modify_old = new QCheckBox(form);
    modify_old->setObjectName(QStringLiteral("modify_old"));
    modify_old->setGeometry(edit_left, 284, 20, row_height);

    sync_button = new QPushButton(tr("&Sync now"), form);
    sync_button->setObjectName(QStringLiteral("BitBtn1"));
    sync_button->setGeometry(edit_left, 312, 100, 25);
    connect(sync_button, &QPushButton::clicked, this, [this] { sync_now(); });
    orders_button = new QPushButton(tr("&Παραγγελίες"), form);
    orders_button->setObjectName(QStringLiteral("orders_button"));
    orders_button->setToolTip(tr("Παραγγελίες e-shop"));
    orders_button->setGeometry(264, 312, 112, 25);
    connect(orders_button, &QPushButton::clicked, this, [this] { open_orders_window(); });
    history_button = new QPushButton(tr("&Ιστορικό"), form);
    history_button->setObjectName(QStringLiteral("history_button"));
    history_button->setToolTip(tr("Τι έκανε κάθε συγχρονισμός"));
    history_button->setGeometry(label_left, 312, 104, 25);
    connect(history_button, &QPushButton::clicked, this, [this] { open_history_window(); });

    status_line = new QLabel(form);
    status_line->setObjectName(QStringLiteral("status_line"));
    status_line->setGeometry(label_left, 344, width() - 2 * label_left, row_height);
    connection_button = new QPushButton(tr("Σύ&νδεση"), form);
    connection_button->setObjectName(QStringLiteral("connection_button"));
    connection_button->setToolTip(tr("Η βάση δεδομένων και το κατάστημα"));
    connection_button->setGeometry(264, 270, 112, 25);  // beside the switches, below the bands
    connect(connection_button, &QPushButton::clicked, this, [this] { open_connection_dialog(); });

    progress_bar = new QProgressBar(form);
    progress_bar->setObjectName(QStringLiteral("pb"));
    progress_bar->setTextVisible(false);
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    progress_bar->setGeometry(0, height() - 13, width(), 13);

    QList<QWidget*> order{customers_id, save_button};
    for (int i = 0; i < 4; ++i)
        order << payment_text[i] << payment_id[i];
    order << document_text1 << document_id1 << document_text2 << document_id2 << shipping_text1 << shipping_id1
          << shipping_text2 << shipping_id2 << docs_time << empty_shipping << modify_old << sync_button << orders_button
          << history_button << connection_button;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button that has the focus; in a setting it saves, as the
    // settings' own button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button->isEnabled()) {
            button->click();
            return;
        }
        if (!button && save_button->isEnabled()) {
            save_button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::build_tray()
{
    tray_menu = new QMenu(this);
    tray_menu->setObjectName(QStringLiteral("PopupMenu1"));
    orders_action = tray_menu->addAction(tr("&Παραγγελίες e-shop"), this, [this] { open_orders_window(); });
    orders_action->setObjectName(QStringLiteral("N6"));
    maximize_action = tray_menu->addAction(tr("&Maximize"), this, [this] { show_window(); });
    maximize_action->setObjectName(QStringLiteral("N5"));
    history_action = tray_menu->addAction(tr("&Ιστορικό"), this, [this] { open_history_window(); });
    history_action->setObjectName(QStringLiteral("history_action"));
    connection_action = tray_menu->addAction(tr("&Σύνδεση…"), this, [this] { open_connection_dialog(); });
    connection_action->setObjectName(QStringLiteral("connection_action"));
    exit_action = tray_menu->addAction(tr("E&xit"), this, [this] { exit_program(); });
    exit_action->setObjectName(QStringLiteral("N4"));
    // No shortcut shown: Alt+F4 on the window only puts it away, as its close button does.

    tray_icon_ = new QSystemTrayIcon(tray_frame(0), this);
    tray_icon_->setObjectName(QStringLiteral("TrayIcon"));
    tray_icon_->setToolTip(hint);
    tray_icon_->setContextMenu(tray_menu);
    connect(tray_icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            tray_icon_clicked();
    });
    if (tray_available_)
        tray_icon_->show();
}

void MainWindow::attach(Connector& connector, GuiNotifier& notifier)
{
    connector_ = &connector;
    dbs_ = &connector.data();
    notifier_ = &notifier;
    setFont(window_font(dbs_->look().font_name));
    SyncCycle& cycle = connector.cycle();
    cycle.progress = [this](int position, int maximum) {
        progress_bar->setRange(0, maximum > 0 ? maximum : 1);
        progress_bar->setValue(maximum > 0 ? position : 0);
        progress_bar->repaint();
    };
    cycle.process_events = [] { QApplication::processEvents(); };
    // Told on the cycle's watch thread: shown when the window's thread is free
    // again, while that cycle still runs.
    cycle.on_progress = [this](const CycleProgress& now) {
        QMetaObject::invokeMethod(this, [this, text = now.text()] {
            if (engine_busy())
                tray_icon_->setToolTip(hint + QStringLiteral("\n") + text);
        }, Qt::QueuedConnection);
    };
    cycle.stop_requested = [this] { return exit_when_free_ || stop_signalled(); };
    connector.exchange().set_stop_requested([this] { return exit_when_free_ || stop_signalled(); });
    // While the engine works (a cycle, the review window's pass or a command of
    // it), nothing else that uses it can be asked for; what was asked waits.
    EngineGuard& guard = connector.exchange().guard();
    guard_listener_ = guard.on_change([this](bool busy) {
        sync_button->setEnabled(!busy);
        orders_button->setEnabled(!busy);
        orders_action->setEnabled(!busy);
        if (!busy)
            QTimer::singleShot(0, this, [this] { run_what_waited(); });
    });
    if (!tray_available_)
        dbs_->log_event(QStringLiteral("quillbay"),
                        QStringLiteral("no system tray on this desktop: the window is minimised instead of hidden"),
                        LogCode::no_system_tray);
}

bool MainWindow::engine_busy() const
{
    return connector_ && connector_->exchange().guard().busy();
}

void MainWindow::run_what_waited()
{
    if (engine_busy())
        return;  // another call came first; this runs after it
    if (exit_when_free_) {
        exit_program();
        return;
    }
    if (std::exchange(tick_waiting_, false)) {
        timer_tick();
        return;
    }
    if (std::exchange(orders_window_waiting_, false))
        open_orders_window();
}

MainWindow::~MainWindow()
{
    detach();
}

void MainWindow::detach()
{
    if (connector_)
        connector_->exchange().guard().forget(guard_listener_);
    connector_ = nullptr;
    dbs_ = nullptr;
}

// ---- the error report -------------------------------------------------------------

template <typename Work>
void MainWindow::guarded(const QString& activity, Work work)
{
    try {
        work();
    } catch (const std::exception& e) {
        report_error(dbs_, notifier_, e, activity);
    }
}

// ---- activation, closing, the tray ------------------------------------------------

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The second counts from the first showing: the data module's start-up, which
    // runs between creation and showing, must not eat it.
    if (!minimize_started_) {
        minimize_started_ = true;
        put_away_timer_->start();
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        first_activation();
}

void MainWindow::first_activation()
{
    if (++activation_count != 1 || !dbs_)
        return;

    // A failure skips the rest of the first activation for this run; the window lives on.
    guarded(QStringLiteral("FormActivate"), [this] {
        load_settings();
        // The run's exchange configuration, before anything uses the engine.
        connector_->read_exchange_configuration();
        if (show_bridge_once)
            show_bridge_once();
    });
    if (setting_up) {
        put_away_timer_->stop();
        show_status(next_step());
    }
    if (connector_ && !connector_->shop_configured()) {
        // A first start: the window waits beside the dialog for what comes after it.
        setting_up = true;
        put_away_timer_->stop();
        tell_trouble(no_shop_trouble());
        open_connection_dialog(tr("Δεν έχει οριστεί καμία σελίδα του καταστήματος (bridge.ini): γράψτε τη "
                                  "διεύθυνσή του και πατήστε «Συμπλήρωση σελίδων», ή τις σελίδες μία μία."));
    }
}

void MainWindow::open_connection_dialog(const QString& problem)
{
    if (!dbs_)
        return;
    if (connection_dialog_ && connection_dialog_->isVisible()) {
        connection_dialog_->raise();
        connection_dialog_->activateWindow();
        return;
    }
    // The database's keys are always settings.ini's own; the shop's go where the
    // program keeps its settings (the files or the settings table).
    DataModule* dbs = dbs_;
    const QString settings_ini = dbs_->cur + QStringLiteral("settings.ini");
    connection_dialog_ = std::make_unique<ConnectionDialog>(
        dbs_->cur, problem, this,
        [dbs, settings_ini](const QString& file, const QString& section, const QString& key, const QString& value,
                            IniMode mode) {
            return file == settings_ini ? IniValue(file, section, key, value, mode)
                                        : dbs->ini_value(file, section, key, value, mode);
        });
    connection_dialog_->setWindowModality(Qt::NonModal);
    connect(connection_dialog_.get(), &QDialog::accepted, this, [this] {
        // The shop's pages and the choices of what an order becomes count from
        // now on; the database from the next start.
        guarded(QStringLiteral("connection"), [this] {
            connector_->read_exchange_configuration();
            settings().load(ConnectorSettings::file_in(dbs_->cur));
        });
        settings_to_controls();
        saved_controls_ = control_texts();
        saved_settings_ = settings();
        if (connector_->shop_configured() && trouble_ == no_shop_trouble())
            tell_trouble(QString());
        if (setting_up) {
            show_status(next_step());
            showNormal();
            raise();
            activateWindow();
        }
        if (connection_dialog_->database_changed() && notifier_)
            notifier_->information(tr("Η νέα θέση της βάσης δεδομένων ισχύει από την επόμενη εκκίνηση του "
                                      "προγράμματος."));
    });
    fit_on_screen(*connection_dialog_);
    connection_dialog_->show();
    connection_dialog_->raise();
    connection_dialog_->activateWindow();
}

void MainWindow::show_activity(const QString& caption, int position, int maximum)
{
    if (caption.isEmpty()) {
        if (std::exchange(showing_activity_, false)) {
            status_line->setText(status_before_activity_.first);
            status_line->setToolTip(status_before_activity_.second);
            tray_icon_->setToolTip(tray_tooltip());
        }
        return;
    }
    if (!std::exchange(showing_activity_, true))
        status_before_activity_ = {status_line->text(), status_line->toolTip()};
    QString text = caption + QStringLiteral("…");
    if (maximum > 0) {
        text += QLatin1Char(' ') + tr("%1 από %2").arg(position).arg(maximum);
        tray_icon_->setToolTip(hint + QLatin1Char('\n') + text);
    }
    show_status(text);
}

// One line: a text longer than the window ends in "…", and its tooltip holds it whole.
void MainWindow::show_status(const QString& text)
{
    status_line->setText(status_line->fontMetrics().elidedText(text, Qt::ElideRight, status_line->width()));
    status_line->setToolTip(text);
}

// What the operator does next after setting the program up.
QString MainWindow::next_step() const
{
    QString sync = sync_button->text();
    sync.remove(QLatin1Char('&'));
    if (!sync_timer_->isActive())
        return tr("Έτοιμο. Πατήστε «%1» για τον πρώτο συγχρονισμό, ή ορίστε κάθε πόσα δευτερόλεπτα θα γίνεται.")
            .arg(sync);
    return tr("Έτοιμο. Συγχρονισμός κάθε %1 δευτερόλεπτα· «%2» τον κάνει τώρα.")
        .arg(sync_timer_->interval() / 1000)
        .arg(sync);
}

// The status line (with the time it was said), the tooltip and, once for each
// new trouble, a tray message.
void MainWindow::tell_trouble(const QString& trouble, const QString& details)
{
    const bool news = !trouble.isEmpty() && trouble != trouble_;
    trouble_ = trouble;
    show_status(trouble.isEmpty() ? trouble
                                  : QLocale().toString(QTime::currentTime(), QStringLiteral("HH:mm")) + QLatin1Char(' ')
                                        + trouble);
    if (!details.isEmpty())
        status_line->setToolTip(status_line->toolTip() + QLatin1Char('\n') + tr("Λεπτομέρειες: %1").arg(details));
    tray_icon_->setToolTip(tray_tooltip());
    if (news && tray_available_)
        tray_icon_->showMessage(hint, trouble, QSystemTrayIcon::Warning);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    ask_to_save_edits();  // before the window goes out of sight
    if (close_action_free_) {
        hide();
        event->accept();
        return;
    }
    event->ignore();
    put_away();
}

void MainWindow::put_away()
{
    setting_up = false;
    if (tray_available_)
        hide();
    else
        showMinimized();
}

void MainWindow::put_away_after_start()
{
    put_away_timer_->stop();
    if (setting_up)
        return;  // stays up until the operator puts it away
    // Not from under a dialog of its own (the first showing of the order review
    // runs modally): a window manager restores the parent when the dialog goes.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        put_away_timer_->start();
        return;
    }
    put_away();
}

void MainWindow::tray_icon_clicked()
{
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::show_window()
{
    showNormal();
    raise();
}

void MainWindow::open_orders_window()
{
    // After the menu has closed: the window's download pass processes events for seconds.
    QTimer::singleShot(0, this, [this] {
        if (engine_busy()) {
            // Not inside the cycle's page wait: the window opens once the cycle has ended.
            orders_window_waiting_ = true;
            return;
        }
        if (connector_ && !connector_->shop_configured()) {
            // Nothing to list: say so, and where to set it.
            tell_trouble(no_shop_trouble());
            open_connection_dialog(tr("Δεν έχει οριστεί η σελίδα της λίστας παραγγελιών του καταστήματος."));
            return;
        }
        if (show_orders_window)
            guarded(QStringLiteral("orders window"), [this] { show_orders_window(); });
    });
}

void MainWindow::exit_program()
{
    if (engine_busy()) {
        // The order in hand finishes its unit of work (a pass of the review
        // window its page); then the program ends (run_what_waited calls back here).
        exit_when_free_ = true;
        return;
    }
    ask_to_save_edits();
    close_action_free_ = true;
    close();
    QApplication::quit();
}

// ---- settings --------------------------------------------------------------------

void MainWindow::load_settings()
{
    try {
        connector_->load_settings();
    } catch (...) {
        settings_to_controls();  // the keys read before the bad one still show
        throw;
    }
    settings_to_controls();
    saved_controls_ = control_texts();
    saved_settings_ = settings();
    interval_changed();
}

void MainWindow::settings_to_controls()
{
    customers_id->setText(settings().customers_id);
    for (int i = 0; i < 4; ++i) {
        payment_text[i]->setText(settings().payment_text[i]);
        payment_id[i]->setText(settings().payment_id[i]);
    }
    document_text1->setText(settings().document_text1);
    document_text2->setText(settings().document_text2);
    document_id1->setText(settings().document_id1);
    document_id2->setText(settings().document_id2);
    shipping_text1->setText(settings().shipping_text1);
    shipping_text2->setText(settings().shipping_text2);
    shipping_id1->setText(settings().shipping_id1);
    shipping_id2->setText(settings().shipping_id2);
    docs_time->setText(settings().docs_time);
    empty_shipping->setChecked(settings().empty_shipping);
    modify_old->setChecked(settings().modify_old);
}

void MainWindow::controls_to_settings()
{
    settings().customers_id = customers_id->text();
    for (int i = 0; i < 4; ++i) {
        settings().payment_text[i] = payment_text[i]->text();
        settings().payment_id[i] = payment_id[i]->text();
    }
    settings().document_text1 = document_text1->text();
    settings().document_text2 = document_text2->text();
    settings().document_id1 = document_id1->text();
    settings().document_id2 = document_id2->text();
    settings().shipping_text1 = shipping_text1->text();
    settings().shipping_text2 = shipping_text2->text();
    settings().shipping_id1 = shipping_id1->text();
    settings().shipping_id2 = shipping_id2->text();
    settings().docs_time = docs_time->setting_text();
    settings().empty_shipping = empty_shipping->isChecked();
    settings().modify_old = modify_old->isChecked();
}

void MainWindow::save_settings()
{
    guarded(QStringLiteral("BitBtn3Click"), [this] {
        controls_to_settings();
        settings().save(ConnectorSettings::file_in(dbs_->cur));
        saved_controls_ = control_texts();
        saved_settings_ = settings();
    });
}

// What the controls show, to tell an edit not saved yet.
QStringList MainWindow::control_texts() const
{
    QStringList texts{customers_id->text(), document_text1->text(), document_text2->text(), document_id1->text(),
                      document_id2->text(), shipping_text1->text(), shipping_text2->text(), shipping_id1->text(),
                      shipping_id2->text(), docs_time->setting_text(),
                      QString::number(empty_shipping->isChecked()), QString::number(modify_old->isChecked())};
    for (int i = 0; i < 4; ++i)
        texts << payment_text[i]->text() << payment_id[i]->text();
    return texts;
}

bool MainWindow::unsaved_edits() const
{
    return dbs_ && !saved_controls_.isEmpty() && control_texts() != saved_controls_;
}

// Edits not saved yet: asked once whether to keep them; kept, they are saved,
// else the controls go back to what the file holds.
void MainWindow::ask_to_save_edits()
{
    if (!unsaved_edits() || !notifier_)
        return;
    if (notifier_->question(tr("Οι αλλαγές στις ρυθμίσεις δεν έχουν αποθηκευτεί.\rΝα αποθηκευτούν;"))) {
        save_settings();
        return;
    }
    settings() = saved_settings_;
    settings_to_controls();
    saved_controls_ = control_texts();
    interval_changed();
}

void MainWindow::interval_changed()
{
    ConnectorSettings rule;
    rule.docs_time = docs_time->setting_text();
    const ConnectorSettings::Timer timer = rule.timer_rule();
    // "Sync every 60 seconds", or "Sync: off".
    interval_label->setText(timer.enabled ? tr("Sync every") : tr("Sync:"));
    seconds_label->setVisible(timer.enabled);
    sync_timer_->setInterval(timer.interval_ms);
    if (timer.enabled)
        sync_timer_->start();  // a new interval restarts the countdown
    else
        sync_timer_->stop();
}

// ---- the cycle -------------------------------------------------------------------

void MainWindow::timer_tick()
{
    run_cycle(true);
}

void MainWindow::sync_now()
{
    run_cycle(false);
}

void MainWindow::run_cycle(bool from_timer)
{
    if (!connector_)
        return;
    if (engine_busy()) {
        // A tick in the middle of another engine call runs after it; a click
        // cannot come (the button is disabled meanwhile).
        if (from_timer)
            tick_waiting_ = true;
        return;
    }
    controls_to_settings();
    set_animation(true);
    if (from_timer)
        sync_timer_->stop();
    CycleReport report;
    guarded(QStringLiteral("get_documents"), [&] { report = connector_->cycle().get_documents(); });
    if (from_timer)
        interval_changed();  // re-armed after every cycle, failures included
    set_animation(false);
    after_cycle(report);
}

bool MainWindow::animating() const
{
    return animation_timer_ && animation_timer_->isActive();
}

void MainWindow::set_animation(bool on)
{
    if (on) {
        animation_frame_ = 0;
        animation_timer_->start();
    } else {
        animation_timer_->stop();
        tray_icon_->setIcon(tray_frame(0));
    }
}

QString MainWindow::tray_tooltip() const
{
    if (!last_cycle_.isValid())
        return trouble_.isEmpty() ? hint : hint + QStringLiteral("\n") + trouble_;
    const CycleReport& r = last_report_;
    QString text = hint + QStringLiteral("\n")
                   + tr("Last sync %1: %2 imported").arg(last_cycle_.toString(QStringLiteral("HH:mm"))).arg(r.imported + r.reimported);
    if (!r.failed.isEmpty())
        text += tr(", %1 failed").arg(r.failed.size());
    if (r.waiting > 0)
        text += tr(", %1 waiting for their lines").arg(r.waiting);
    if (r.shop_unreachable)
        text += tr(", shop not reached");
    if (!r.fatal.isEmpty())
        text += tr(", ended early");
    if (!trouble_.isEmpty())
        text += QStringLiteral("\n") + trouble_;
    return text;
}

void MainWindow::open_history_window()
{
    if (!dbs_)
        return;  // before the connector has opened there is no personal folder yet
    if (!history_window_) {
        const QString log_file = dbs_->disk_log.log_file_name();
        history_window_ = std::make_unique<HistoryWindow>(
            HistoryFile(dbs_->tempcur),
            log_file.isEmpty() ? QString() : QFileInfo(log_file).absolutePath());
    } else {
        history_window_->reload();
    }
    fit_on_screen(*history_window_);
    history_window_->show();
    history_window_->raise();
    history_window_->activateWindow();
}

void MainWindow::after_cycle(const CycleReport& report)
{
    show_activity(QString());
    if (!report.ran)
        return;
    if (history_window_ && history_window_->isVisible())
        history_window_->reload();
    last_report_ = report;
    last_cycle_ = QDateTime::currentDateTime();
    // A cycle that could not do its work says why, in the window, the tooltip
    // and, once, a tray message; one that did says what it did.
    QString trouble, details;
    if (connector_ && !connector_->shop_configured())
        trouble = no_shop_trouble();
    else if (report.connection_lost)
        trouble = tr("Χάθηκε η σύνδεση με τη βάση δεδομένων");
    else if (!report.outbox_unusable.isEmpty())
        trouble = tr("Οι παραγγελίες περιμένουν: %1").arg(report.outbox_unusable);
    else if (report.no_document_type)
        trouble = tr("Οι παραγγελίες περιμένουν: δεν έχει οριστεί παραστατικό. Διαλέξτε τα παραστατικά στη "
                     "«Σύνδεση» και πατήστε Αποθήκευση.");
    else if (report.shop_unreachable || !report.shop_error.isEmpty()) {
        // Said by its kind; what the engine recorded goes under "Λεπτομέρειες".
        const PlainReason why = PlainReasons::of(report.shop_error);
        trouble = report.shop_error.isEmpty() ? tr("Το κατάστημα δεν απάντησε")
                  : why.known                 ? why.text
                                              : tr("Το κατάστημα δεν απάντησε: %1").arg(why.text);
        details = why.details;
    }
    tell_trouble(trouble, details);
    if (trouble.isEmpty())
        show_status(tr("Συγχρονισμός %1: καταχωρήθηκαν %2, αναμονή %3, απέτυχαν %4")
                        .arg(last_cycle_.toString(QStringLiteral("HH:mm")))
                        .arg(report.imported + report.reimported)
                        .arg(report.waiting)
                        .arg(report.failed.size()));
    if (!report.fatal.isEmpty() && dbs_)
        dbs_->log_event(QStringLiteral("get_documents"), QStringLiteral("the cycle ended early: ") + report.fatal,
                        LogCode::cycle_ended_early);
    if ((report.failed.isEmpty() && report.fatal.isEmpty() && !report.shop_unreachable) || !trouble.isEmpty()) {
        last_failure_message_.clear();  // a failure coming back is news again
        return;  // nothing to say, or said above
    }
    // One message a cycle; the log has a line for every order.
    QStringList orders;
    for (const CycleReport::Failure& f : report.failed)
        orders << f.orderid;
    QString text = !report.failed.isEmpty()
                       ? tr("Not imported: order %1 (%2)").arg(orders.join(QStringLiteral(", ")),
                                                                PlainReasons::of(report.failed.first().error).text)
                   : !report.fatal.isEmpty() ? tr("The synchronisation ended early: %1").arg(report.fatal)
                                             : tr("The shop could not be reached; see the log.");
    // Once for each new failure: the same orders failing every cycle are said once.
    if (text == std::exchange(last_failure_message_, text))
        return;
    if (tray_available_)
        tray_icon_->showMessage(hint, text, QSystemTrayIcon::Warning);
}

}  // namespace qb
