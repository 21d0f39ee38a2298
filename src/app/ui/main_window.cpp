#include "app/ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/ui/gui_notifier.h"
#include "app/ui/spin_edit.h"
#include "bridge/bridge_eidwn.h"
#include "common/system_services.h"
#include "data/tdbs.h"

namespace qb {

namespace {

const QString hint = QStringLiteral("Velmoor - quillbay");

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

QFont window_font(const QString& data_module_font)
{
    const QStringList families = QFontDatabase::families();
    QString family = QStringLiteral("DejaVu Sans");
    if (families.contains(QStringLiteral("Tahoma")))
        family = QStringLiteral("Tahoma");
    else if (!data_module_font.isEmpty() && families.contains(data_module_font)
             && QFontDatabase::writingSystems(data_module_font).contains(QFontDatabase::Greek))
        family = data_module_font;
    QFont font(family);
    font.setPointSize(8);
    return font;
}

Tquillbay::Tquillbay(bool tray_available)
    : guard_(SingleInstanceLock::title_of(ProgramFilePath())), tray_available_(tray_available)
{
    setObjectName(QStringLiteral("quillbay"));
    setWindowTitle(hint);
    setWindowIcon(tray_frame(0));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(window_font());
    setFixedSize(384, 360);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (already_running())
        return;  // a second copy: nothing more is built, the program ends

    build_controls();

    docs_timer = new QTimer(this);
    docs_timer->setObjectName(QStringLiteral("docs_timer"));
    connect(docs_timer, &QTimer::timeout, this, [this] { docs_timerTimer(); });
    minimize_timer = new QTimer(this);
    minimize_timer->setObjectName(QStringLiteral("minimize_timer"));
    minimize_timer->setInterval(1000);
    minimize_timer->setSingleShot(true);
    connect(minimize_timer, &QTimer::timeout, this, [this] { minimize_timerTimer(); });
    animation_timer_ = new QTimer(this);
    animation_timer_->setInterval(150);
    connect(animation_timer_, &QTimer::timeout, this, [this] {
        animation_frame_ = animation_frame_ % 4 + 1;
        TrayIcon->setIcon(tray_frame(animation_frame_));
    });
    build_tray();
}

Tquillbay::~Tquillbay() = default;

void Tquillbay::build_controls()
{
    auto band = [&](const char* name, QColor colour, int top, int bottom) {
        auto* b = new QWidget(this);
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
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(label_left, top, label_width, row_height);
        return l;
    };
    auto edit = [&](const QString& name, int left, int top, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(left, top, width, row_height);
        return e;
    };
    auto pair = [&](const QString& text_name, const QString& id_name, int top, QLineEdit*& text, QLineEdit*& id) {
        text = edit(text_name, edit_left, top, text_width);
        auto* slash = new QLabel(QStringLiteral("/"), this);
        slash->setAlignment(Qt::AlignCenter);
        slash->setGeometry(slash_left, top, slash_width, row_height);
        id = edit(id_name, id_left, top, id_width);
    };

    label(QStringLiteral("Customers type ID"), 16);
    customers_id = edit(QStringLiteral("customers_id"), edit_left, 16, id_left + id_width - edit_left);
    BitBtn3 = new QPushButton(this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn3->setToolTip(QStringLiteral("Αποθήκευση"));
    BitBtn3->setGeometry(width() - 8 - 27, 14, 27, 25);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    for (int i = 0; i < 4; ++i) {
        const int top = 40 + 24 * i;
        label(QStringLiteral("Payment text / ID"), top);
        pair(QStringLiteral("payment_text%1").arg(i + 1), QStringLiteral("payment_id%1").arg(i + 1), top, payment_text[i],
             payment_id[i]);
    }
    label(QStringLiteral("Document / ID"), 136);
    pair(QStringLiteral("document_text1"), QStringLiteral("document_id1"), 136, document_text1, document_id1);
    label(QStringLiteral("Document / ID"), 160);
    pair(QStringLiteral("document_text2"), QStringLiteral("document_id2"), 160, document_text2, document_id2);
    label(QStringLiteral("Shipping / ID"), 184);
    pair(QStringLiteral("shipping_text1"), QStringLiteral("shipping_id1"), 184, shipping_text1, shipping_id1);
    label(QStringLiteral("Shipping / ID"), 208);
    pair(QStringLiteral("shipping_text2"), QStringLiteral("shipping_id2"), 208, shipping_text2, shipping_id2);

    label(QStringLiteral("Sync every"), 232);
    docs_time = new SpinEdit(this);
    docs_time->setObjectName(QStringLiteral("docs_time"));
    docs_time->setToolTip(QStringLiteral("Seconds"));
    docs_time->setGeometry(edit_left, 232, 64, row_height);
    docs_time->on_change = [this] { docs_timeChange(); };
    auto* seconds = new QLabel(QStringLiteral("seconds"), this);
    seconds->setGeometry(edit_left + 70, 232, 80, row_height);

    label(QStringLiteral("Empty shipping address"), 260);
    empty_shipping = new QCheckBox(this);
    empty_shipping->setObjectName(QStringLiteral("empty_shipping"));
    empty_shipping->setGeometry(edit_left, 260, 20, row_height);
    label(QStringLiteral("Modify old documents"), 284);
    modify_old = new QCheckBox(this);
    modify_old->setObjectName(QStringLiteral("modify_old"));
    modify_old->setGeometry(edit_left, 284, 20, row_height);

    BitBtn1 = new QPushButton(QStringLiteral("Sync now"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(edit_left, 312, 100, 25);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    orders_button = new QPushButton(QStringLiteral("Παραγγελίες"), this);
    orders_button->setObjectName(QStringLiteral("orders_button"));
    orders_button->setToolTip(QStringLiteral("Παραγγελίες e-shop"));
    orders_button->setGeometry(264, 312, 112, 25);
    connect(orders_button, &QPushButton::clicked, this, [this] { N6Click(); });

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    pb->setRange(0, 1);
    pb->setValue(0);
    pb->setGeometry(0, height() - 13, width(), 13);

    QList<QWidget*> order{customers_id, BitBtn3};
    for (int i = 0; i < 4; ++i)
        order << payment_text[i] << payment_id[i];
    order << document_text1 << document_id1 << document_text2 << document_id2 << shipping_text1 << shipping_id1
          << shipping_text2 << shipping_id2 << docs_time << empty_shipping << modify_old << BitBtn1 << orders_button;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Tquillbay::build_tray()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N6 = PopupMenu1->addAction(QStringLiteral("Παραγγελίες e-shop"), this, [this] { N6Click(); });
    N6->setObjectName(QStringLiteral("N6"));
    N5 = PopupMenu1->addAction(QStringLiteral("Maximize"), this, [this] { N5Click(); });
    N5->setObjectName(QStringLiteral("N5"));
    N4 = PopupMenu1->addAction(QStringLiteral("Exit"), this, [this] { N4Click(); });
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    TrayIcon = new QSystemTrayIcon(tray_frame(0), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(hint);
    TrayIcon->setContextMenu(PopupMenu1);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            TrayIconClick();
    });
    if (tray_available_)
        TrayIcon->show();
}

void Tquillbay::attach(Tdbs& dbs, Calculations& calc, Tbridge_eidwn& bridge, GuiNotifier& notifier)
{
    dbs_ = &dbs;
    calc_ = &calc;
    bridge_ = &bridge;
    notifier_ = &notifier;
    setFont(window_font(dbs.font_.name));
    cycle_ = std::make_unique<SyncCycle>(dbs, bridge, calc, settings_);
    cycle_->progress = [this](int position, int maximum) {
        pb->setRange(0, maximum > 0 ? maximum : 1);
        pb->setValue(maximum > 0 ? position : 0);
        pb->repaint();
    };
    cycle_->process_events = [] { QApplication::processEvents(); };
    cycle_->stop_requested = [this] { return exit_after_cycle_; };
    if (!show_bridge_once)
        show_bridge_once = [this] {
            bridge_->only_once = false;
            bridge_->FormActivate();
            while (bridge_->close_timer_active())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        };
    if (!tray_available_)
        dbs.log(dbs.user_ + QStringLiteral("|quillbay|no system tray on this desktop: the window is minimised instead of hidden|1103"));
}

// ---- the default error report ---------------------------------------------------

void Tquillbay::report_error(const std::exception& error, const QString& activity)
{
    const QString text = QString::fromUtf8(error.what());
    if (dbs_)
        dbs_->log(dbs_->user_ + QLatin1Char('|') + exception_class_name(error) + QLatin1Char('|') + activity
                  + QStringLiteral(": ") + text + QStringLiteral("|1104"));
    if (notifier_)
        notifier_->warning(text);
}

template <typename Work>
void Tquillbay::guarded(const QString& activity, Work work)
{
    try {
        work();
    } catch (const std::exception& e) {
        report_error(e, activity);
    }
}

// ---- activation, closing, the tray ------------------------------------------------

void Tquillbay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The second counts from the first showing: the data module's start-up, which
    // runs between creation and showing, must not eat it.
    if (!minimize_started_) {
        minimize_started_ = true;
        minimize_timer->start();
    }
}

void Tquillbay::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void Tquillbay::FormActivate()
{
    if (++activationCount != 1 || !dbs_)
        return;
    // A failure skips the rest of the first activation for this run; the window lives on.
    guarded(QStringLiteral("FormActivate"), [this] {
        load_settings();
        if (show_bridge_once)
            show_bridge_once();
    });
}

void Tquillbay::closeEvent(QCloseEvent* event)
{
    if (close_action_free_) {
        hide();
        event->accept();
        return;
    }
    event->ignore();
    put_away();
}

void Tquillbay::put_away()
{
    if (tray_available_)
        hide();
    else
        showMinimized();
}

void Tquillbay::minimize_timerTimer()
{
    minimize_timer->stop();
    // Not from under a dialog of its own (the first showing of the order review
    // runs modally): a window manager restores the parent when the dialog goes.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        minimize_timer->start();
        return;
    }
    put_away();
}

void Tquillbay::TrayIconClick()
{
    showNormal();
    raise();
    activateWindow();
}

void Tquillbay::N5Click()
{
    showNormal();
    raise();
}

void Tquillbay::N6Click()
{
    // After the menu has closed: the window's download pass processes events for seconds.
    QTimer::singleShot(0, this, [this] {
        if (show_orders_window)
            guarded(QStringLiteral("orders window"), [this] { show_orders_window(); });
    });
}

void Tquillbay::N4Click()
{
    if (cycle_running()) {
        // The order in hand finishes its unit of work; the cycle then stops and
        // the program ends (run_cycle calls back here).
        exit_after_cycle_ = true;
        return;
    }
    close_action_free_ = true;
    close();
    QApplication::quit();
}

// ---- settings --------------------------------------------------------------------

void Tquillbay::load_settings()
{
    try {
        settings_.load(*dbs_);
    } catch (...) {
        settings_to_controls();  // the keys read before the bad one still show
        throw;
    }
    settings_to_controls();
    docs_timeChange();
}

void Tquillbay::settings_to_controls()
{
    customers_id->setText(settings_.customers_id);
    for (int i = 0; i < 4; ++i) {
        payment_text[i]->setText(settings_.payment_text[i]);
        payment_id[i]->setText(settings_.payment_id[i]);
    }
    document_text1->setText(settings_.document_text1);
    document_text2->setText(settings_.document_text2);
    document_id1->setText(settings_.document_id1);
    document_id2->setText(settings_.document_id2);
    shipping_text1->setText(settings_.shipping_text1);
    shipping_text2->setText(settings_.shipping_text2);
    shipping_id1->setText(settings_.shipping_id1);
    shipping_id2->setText(settings_.shipping_id2);
    docs_time->setText(settings_.docs_time);
    empty_shipping->setChecked(settings_.empty_shipping);
    modify_old->setChecked(settings_.modify_old);
}

void Tquillbay::controls_to_settings()
{
    settings_.customers_id = customers_id->text();
    for (int i = 0; i < 4; ++i) {
        settings_.payment_text[i] = payment_text[i]->text();
        settings_.payment_id[i] = payment_id[i]->text();
    }
    settings_.document_text1 = document_text1->text();
    settings_.document_text2 = document_text2->text();
    settings_.document_id1 = document_id1->text();
    settings_.document_id2 = document_id2->text();
    settings_.shipping_text1 = shipping_text1->text();
    settings_.shipping_text2 = shipping_text2->text();
    settings_.shipping_id1 = shipping_id1->text();
    settings_.shipping_id2 = shipping_id2->text();
    settings_.docs_time = docs_time->text();
    settings_.empty_shipping = empty_shipping->isChecked();
    settings_.modify_old = modify_old->isChecked();
}

void Tquillbay::BitBtn3Click()
{
    guarded(QStringLiteral("BitBtn3Click"), [this] {
        controls_to_settings();
        settings_.save(ConnectorSettings::file_in(dbs_->cur));
    });
}

void Tquillbay::docs_timeChange()
{
    ConnectorSettings rule;
    rule.docs_time = docs_time->text();
    const ConnectorSettings::Timer timer = rule.timer_rule();
    docs_timer->setInterval(timer.interval_ms);
    if (timer.enabled)
        docs_timer->start();  // a new interval restarts the countdown
    else
        docs_timer->stop();
}

// ---- the cycle -------------------------------------------------------------------

void Tquillbay::docs_timerTimer()
{
    run_cycle(true);
}

void Tquillbay::BitBtn1Click()
{
    run_cycle(false);
}

void Tquillbay::run_cycle(bool from_timer)
{
    if (!cycle_ || cycle_->running())
        return;  // a tick or a click in the middle of a cycle
    // The bridge's start-up showing closes its tables when its half second is up;
    // a cycle started before that would lose them under it. The next tick runs it.
    if (bridge_->close_timer_active())
        return;
    controls_to_settings();
    set_animation(true);
    if (from_timer)
        docs_timer->stop();
    CycleReport report;
    guarded(QStringLiteral("get_documents"), [&] { report = cycle_->get_documents(); });
    if (from_timer)
        docs_timeChange();  // re-armed after every cycle, failures included
    set_animation(false);
    after_cycle(report);
    if (exit_after_cycle_)
        N4Click();
}

bool Tquillbay::animating() const
{
    return animation_timer_ && animation_timer_->isActive();
}

void Tquillbay::set_animation(bool on)
{
    if (on) {
        animation_frame_ = 0;
        animation_timer_->start();
    } else {
        animation_timer_->stop();
        TrayIcon->setIcon(tray_frame(0));
    }
}

QString Tquillbay::tray_tooltip() const
{
    if (!last_cycle_.isValid())
        return hint;
    const CycleReport& r = last_report_;
    QString text = hint + QStringLiteral("\nLast sync %1: %2 imported").arg(last_cycle_.toString(QStringLiteral("HH:mm")))
                              .arg(r.imported + r.reimported);
    if (!r.failed.isEmpty())
        text += QStringLiteral(", %1 failed").arg(r.failed.size());
    if (r.waiting > 0)
        text += QStringLiteral(", %1 waiting for their lines").arg(r.waiting);
    if (r.shop_unreachable)
        text += QStringLiteral(", shop not reached");
    if (!r.fatal.isEmpty())
        text += QStringLiteral(", ended early");
    return text;
}

void Tquillbay::after_cycle(const CycleReport& report)
{
    if (!report.ran)
        return;
    last_report_ = report;
    last_cycle_ = QDateTime::currentDateTime();
    TrayIcon->setToolTip(tray_tooltip());
    if (!report.fatal.isEmpty() && dbs_)
        dbs_->log(dbs_->user_ + QStringLiteral("|get_documents|the cycle ended early: ") + report.fatal
                  + QStringLiteral("|4402"));
    if (report.failed.isEmpty() && report.fatal.isEmpty() && !report.shop_unreachable)
        return;
    // One message a cycle; the log has a line for every order.
    QStringList orders;
    for (const CycleReport::Failure& f : report.failed)
        orders << f.orderid;
    QString text = !report.failed.isEmpty()
                       ? QStringLiteral("Not imported: order %1 (%2)").arg(orders.join(QStringLiteral(", ")),
                                                                         report.failed.first().error)
                   : !report.fatal.isEmpty() ? QStringLiteral("The synchronisation ended early: %1").arg(report.fatal)
                                             : QStringLiteral("The shop could not be reached; see the log.");
    if (tray_available_)
        TrayIcon->showMessage(hint, text, QSystemTrayIcon::Warning);
}

}  // namespace qb
