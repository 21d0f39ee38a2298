#include "bridge/ui/order_review_window.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTextDocument>
#include <QVBoxLayout>

#include "bridge/ui/order_columns.h"
#include "bridge/ui/dataset_model.h"
#include "bridge/ui/order_report.h"
#include "bridge/ui/plain_reason.h"
#include "bridge/ui/window_routines.h"
#include "common/ini_file.h"
#include "common/text_tools.h"
#include "data/data_module.h"

// The default print template compiled into the program (a static library's
// resources are registered by hand, outside any namespace).
static void register_built_in_templates()
{
    Q_INIT_RESOURCE(quillbay_templates);
}

namespace qb {
namespace {

// A flag raised for the length of a scope.
struct RaisedFlag {
    bool& flag;
    explicit RaisedFlag(bool& f) : flag(f) { flag = true; }
    ~RaisedFlag() { flag = false; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;
};

const char* const caption =
    QT_TRANSLATE_NOOP("qb::OrderReviewWindow", "Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο");
const QString report_template = QStringLiteral("sales_eshop_orders_list.html");

constexpr int panel_height = 32, button_top = 4, button_height = 25, command_width = 109;

// The ERP keeps colours as 0x00BBGGRR.
QColor colour_of(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// One message for the orders whose command the shop did not take (no answer,
// an HTTP error), grouped by reason; empty when it took them all.
QString refused_orders_text(const QString& command, const std::vector<CommandAnswer>& answers)
{
    std::vector<std::pair<QString, QStringList>> by_reason;
    for (const CommandAnswer& a : answers) {
        if (a.loaded)
            continue;
        const QString reason = a.error.isEmpty() ? OrderReviewWindow::tr("χωρίς απάντηση") : a.error;
        auto it = std::find_if(by_reason.begin(), by_reason.end(), [&](const auto& r) { return r.first == reason; });
        if (it == by_reason.end())
            by_reason.push_back({reason, {a.orderid}});
        else
            it->second << a.orderid;
    }
    if (by_reason.empty())
        return QString();
    QStringList lines{OrderReviewWindow::tr("Το κατάστημα δεν δέχτηκε την εντολή «%1»:").arg(command)};
    for (const auto& [reason, orders] : by_reason) {
        const QString ids = orders.join(QStringLiteral(", "));  // empty for the reset
        lines << (ids.isEmpty() ? reason : ids + QStringLiteral(": ") + reason);
    }
    return lines.join(QLatin1Char('\n'));
}

// The order numbers of a question: all of them up to ten, else the first eight and how many more.
QString order_numbers(const QStringList& ids)
{
    constexpr qsizetype all_up_to = 10, shown = 8;
    if (ids.size() <= all_up_to)
        return ids.join(QStringLiteral(", "));
    return OrderReviewWindow::tr("%1 και άλλες %2")
        .arg(ids.mid(0, shown).join(QStringLiteral(", ")))
        .arg(ids.size() - shown);
}

// A text about one order or several: the first with the order's number, the
// second with the numbers of all of them.
QString about_orders(const QStringList& ids, const QString& one, const QString& several)
{
    return ids.size() == 1 ? one.arg(ids.front()) : several.arg(order_numbers(ids));
}

}  // namespace

// ---- the order grid and the find dialog ------------------------------------------------

void OrderGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The range is taken before the click opens the order, so its anchor is the previous click's row.
    const bool shift = event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (shift && at.isValid() && before_shift_release)
        before_shift_release(at.row());
    QTableView::mouseReleaseEvent(event);
    if (shift && at.isValid() && after_shift_release)
        after_shift_release();
}

void OrderGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && key_released)
        key_released();
}

QItemSelectionModel::SelectionFlags OrderGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool moves = key->key() != Qt::Key_Space && key->key() != Qt::Key_Select;
        if (moves && (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QTableView::selectionCommand(index, event);
}

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(tr("Αναζήτηση"));
    auto* label = new QLabel(tr("Εύρεση:"), this);
    find_text = new QLineEdit(this);
    find_text->setObjectName(QStringLiteral("find_text"));
    label->setBuddy(find_text);
    find_button = new QPushButton(tr("Εύρεση επόμενου"), this);
    find_button->setObjectName(QStringLiteral("find_button"));
    find_button->setDefault(true);
    auto* cancel = new QPushButton(tr("Κλείσιμο"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(find_text, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(find_button);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(row, 1);
    all->addLayout(buttons);
    connect(find_button, &QPushButton::clicked, this, [this] {
        if (on_find && !find_text->text().isEmpty())
            on_find(find_text->text());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    resize(420, 90);
}

// ---- the window -----------------------------------------------------------------------------

OrderReviewWindow::OrderReviewWindow(ShopExchange& bridge, DataModule& dbs, QWidget* parent)
    : QDialog(parent), bridge_(bridge), dbs_(dbs)
{
    setObjectName(QStringLiteral("bridge_eidwn"));
    setWindowTitle(tr(caption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    build();
    resize(960, 560);
    fit_on_screen(*this);  // a small screen, or a large scale, takes it whole
    bridge_.set_view(this);
    close_timer_ = new QTimer(this);
    close_timer_->setSingleShot(true);
    close_timer_->setInterval(500);
    connect(close_timer_, &QTimer::timeout, this, [this] {
        if (isVisible())
            done(QDialog::Rejected);
    });
    // While another engine call runs (a cycle), no command of this window can start.
    guard_listener_ = bridge_.guard().on_change([this](bool busy) {
        // The window's own calls show their wait panel instead.
        if (busy && own_call_)
            return;
        button_panel->setEnabled(!busy);
        splitter->setEnabled(!busy);
        if (!busy && close_waiting_)
            QTimer::singleShot(0, this, [this] {
                if (const std::optional<int> result = std::exchange(close_waiting_, std::nullopt))
                    done(*result);
            });
    });
}

OrderReviewWindow::~OrderReviewWindow()
{
    // QDialog's destructor hides the window and moves the focus: this window's
    // part is gone by then, and must hear nothing of it.
    disconnect(focus_watch_);
    bridge_.guard().forget(guard_listener_);
    bridge_.set_view(nullptr);
}

void OrderReviewWindow::build()
{
    button_panel = new QWidget(this);
    button_panel->setObjectName(QStringLiteral("Panel1"));
    button_panel->setFixedHeight(panel_height);
    auto command = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, button_panel);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(4, button_top, command_width, button_height);
        // Enter in the grid presses nothing: no command runs without its own click.
        b->setAutoDefault(false);
        return b;
    };
    reset_button = command("BitBtn4", tr("Επαναφορά"));
    cancel_button = command("BitBtn3", tr("Ακύρωση"));
    complete_button = command("BitBtn1", tr("Ολοκλήρωση"));
    import_button = command("BitBtn2", tr("Εισαγωγή"));
    import_button->setEnabled(false);
    print_button = new QPushButton(button_panel);
    print_button->setObjectName(QStringLiteral("print_button"));
    print_button->setIcon(QIcon(QStringLiteral(":/icons/print.png")));
    print_button->setToolTip(tr("Εκτύπωση"));
    print_button->setAutoDefault(false);
    connect(complete_button, &QPushButton::clicked, this, [this] { complete_selected(); });
    connect(cancel_button, &QPushButton::clicked, this, [this] { cancel_selected(); });
    connect(reset_button, &QPushButton::clicked, this, [this] { reset_orders(); });
    connect(import_button, &QPushButton::clicked, this, [this] { import_selected(); });
    connect(print_button, &QPushButton::clicked, this, [this] { print_selected(); });

    order_grid = new OrderGrid(this);
    order_grid->setObjectName(QStringLiteral("orderlistgrid"));
    orders_model_ = new DatasetTableModel(bridge_.netdb, bridge_, netdb_columns(), this);
    order_grid->setModel(orders_model_);
    order_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    order_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    order_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    order_grid->setWordWrap(false);
    order_grid->horizontalHeader()->setSectionsClickable(true);
    order_grid->horizontalHeader()->setHighlightSections(false);

    line_grid = new QTableView(this);
    line_grid->setObjectName(QStringLiteral("orderlines"));
    lines_model_ = new DatasetTableModel(bridge_.netgrammes, bridge_, netgrammes_columns(), this);
    line_grid->setModel(lines_model_);
    line_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    line_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    line_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    line_grid->setWordWrap(false);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter2"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(order_grid);
    splitter->addWidget(line_grid);
    order_grid->setMinimumWidth(3);
    line_grid->setMinimumWidth(3);
    splitter->setStretchFactor(1, 1);
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        try {
            // Kept for the next run.
            dbs_.ini_value(dbs_.cur + QStringLiteral("bridge.ini"), BridgeConfig::section, BridgeConfig::custwidth_key,
                           QString::number(order_grid->width()), IniMode::write);
            bridge_.edit_config().custwidth = order_grid->width();
        } catch (const std::exception& e) {
            report_error(&dbs_, &dbs_.notifier(), e, QStringLiteral("Splitter2Moved"));
        }
    });

    no_orders_label = new QLabel(tr("Το κατάστημα δεν έχει παραγγελίες αυτή τη στιγμή."), this);
    no_orders_label->setObjectName(QStringLiteral("no_orders"));
    no_orders_label->setContentsMargins(8, 6, 8, 6);
    no_orders_label->hide();

    line_problem = new QLabel(this);
    line_problem->setObjectName(QStringLiteral("line_problem"));
    line_problem->setContentsMargins(8, 6, 8, 6);
    line_problem->setWordWrap(true);
    line_problem->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    line_problem->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(button_panel);
    layout->addWidget(no_orders_label);
    layout->addWidget(line_problem);
    layout->addWidget(splitter, 1);

    wait_panel = new WaitPanel(this);
    wait_panel->setObjectName(QStringLiteral("pw"));
    wait_panel->setCaption(tr("Παρακαλώ περιμένετε"));
    wait_panel->hide();
    progress_bar = new QProgressBar(wait_panel);
    progress_bar->setObjectName(QStringLiteral("pb"));
    // While the wait panel shows it keeps the focus: keys must not reach the grids mid-pass.
    focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (wait_panel->isVisible() && now && now != wait_panel && isAncestorOf(now))
            wait_panel->setFocus();
    });

    find_dialog = new FindDialog(this);
    find_dialog->on_find = [this](const QString& text) { find_next(text); };
    find_action = new QAction(tr("Αναζήτηση στις γραμμές"), this);
    find_action->setObjectName(QStringLiteral("Action1"));
    find_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find_action, &QAction::triggered, this, [this] { open_find_dialog(); });
    addAction(find_action);
    exit_action = new QAction(this);
    exit_action->setObjectName(QStringLiteral("exit_action"));
    exit_action->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(exit_action, &QAction::triggered, this, [this] {
        find_dialog->close();
        close();
    });
    addAction(exit_action);

    // Grid events.
    connect(order_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { order_clicked(index.row()); });
    order_grid->key_released = [this] {
        const QModelIndex current = order_grid->currentIndex();
        if (current.isValid())
            open_row(current.row());
    };
    auto range = std::make_shared<QSet<Dataset::Bookmark>>();
    order_grid->before_shift_release = [this, range](int row) {
        // From the anchor down: a click above the anchor selects the anchor alone.
        range->clear();
        const Dataset& netdb = bridge_.netdb;
        int anchor = -1;
        for (int r = 0; r < netdb.record_count() && anchor < 0; ++r)
            if (netdb.row_bookmark(r) == range_anchor_)
                anchor = r;
        if (anchor < 0) {
            *range = selected_;
            return;
        }
        for (int r = anchor; r == anchor || r <= row; ++r)
            range->insert(netdb.row_bookmark(r));
    };
    order_grid->after_shift_release = [this, range] {
        selected_ = *range;
        show_selection();
    };
    connect(order_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { title_clicked(column); });
    connect(order_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selection_from_grid(); });
    orders_model_->after_reset = [this] {
        show_selection();
        size_columns(order_grid);
    };
    lines_model_->after_reset = [this] { size_columns(line_grid); };
    orders_model_->current_moved = [this](int row) {
        if (row >= 0 && row < orders_model_->rowCount())
            order_grid->selectionModel()->setCurrentIndex(orders_model_->index(row, 0), QItemSelectionModel::NoUpdate);
    };
    // The arrow follows its column when the grid scrolls or a column is resized.
    auto replace_glyph = [this] {
        if (!sorted_field_.isEmpty() && sort_glyph() && sort_glyph()->parentWidget() == order_grid->horizontalHeader())
            ShowSortGlyph(order_grid, sorted_field_, sort_word_);
    };
    connect(order_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, replace_glyph);
    connect(order_grid->horizontalHeader(), &QHeaderView::sectionResized, this, replace_glyph);

    // Tab goes from the orders to their lines, then along the buttons as they stand
    // (rows are chosen whole, so Tab has nothing to do inside a grid).
    order_grid->setTabKeyNavigation(false);
    line_grid->setTabKeyNavigation(false);
    const QList<QWidget*> order{order_grid, line_grid, reset_button, cancel_button, complete_button, print_button,
                                import_button};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// ---- showing, activation, closing -------------------------------------------------------

template <typename Work>
bool OrderReviewWindow::own_engine_call(Work&& work)
{
    const RaisedFlag own{own_call_};
    return bridge_.guard().run(std::forward<Work>(work));
}

void OrderReviewWindow::show_at_startup()
{
    // The start-up showing does its work without appearing: an empty window that
    // flashes for half a second would tell the operator nothing. The engine stays
    // taken for that half second, as while the window was up.
    own_engine_call([this] {
        const RaisedFlag showing{startup_showing_};
        configured_ = false;
        QEventLoop wait;
        connect(close_timer_, &QTimer::timeout, &wait, &QEventLoop::quit);
        activate();
        if (close_timer_->isActive())
            wait.exec();
    });
}

bool OrderReviewWindow::open_for_review()
{
    if (isVisible()) {
        showNormal();
        raise();
        activateWindow();
        return true;
    }
    return own_engine_call([this] {
        configured_ = false;
        setModal(false);
        show();
        raise();
        activateWindow();
        QApplication::processEvents();
        try {
            reload();
        } catch (const std::exception& e) {
            report_error(&dbs_, &dbs_.notifier(), e, QStringLiteral("load_data_from_net"));
        }
        size_columns(order_grid);
    });
}

bool OrderReviewWindow::close_timer_active() const
{
    return close_timer_->isActive();
}

void OrderReviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activate();
}

void OrderReviewWindow::activate()
{
    if (configured_)
        return;
    configured_ = true;
    // The configuration was read at start; the tables are read afresh.
    try {
        bridge_.prepare_tables();
    } catch (const std::exception& e) {
        report_error(&dbs_, &dbs_.notifier(), e, QStringLiteral("FormActivate"));
    }
    apply_look();
    lay_out_buttons();
    const int width = bridge_.config().custwidth > 0 ? bridge_.config().custwidth : 120;
    splitter->setSizes({width, std::max(splitter->width() - width, 3)});
    // The start-up showing only reads the configuration.
    if (startup_showing_)
        close_timer_->start();
}

void OrderReviewWindow::apply_look()
{
    const Look& look = dbs_.look();
    QFont font = window_font(look.font_name);
    if (look.font_size > 0)
        font.setPointSize(look.font_size);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour_of(look.background));
    setPalette(p);
    setAutoFillBackground(true);

    size_columns(order_grid);
    size_columns(line_grid);
    place_right_buttons();
}

// The designed widths, widened so that titles (and, in the order grid, the sort
// arrow beside the title) and values up to a limit show whole.
void OrderReviewWindow::size_columns(QTableView* grid)
{
    constexpr int widest_fit = 360;
    const int extra = grid == order_grid ? 24 + 12 : 16;
    auto* model = static_cast<DatasetTableModel*>(grid->model());
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid->font()).height() + 6);
    for (int c = 0; c < model->columnCount(); ++c) {
        const int designed = model->columns().at(c).width;
        const int title = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + extra;
        int values = 0;
        for (int r = 0; r < model->rowCount() && values < widest_fit; ++r)
            values = std::max(values, grid->fontMetrics().horizontalAdvance(model->index(r, c).data().toString()) + 12);
        values = std::min(values, widest_fit);
        grid->setColumnWidth(c, std::max({designed > 0 ? designed : 64, title, values}));
    }
    if (grid != order_grid)
        return;
    // However narrow the stored width, the order grid shows its row numbers and
    // its first column (the order number) whole.
    int first = 0;
    for (int c = 0; c < model->columnCount() && first == 0; ++c)
        if (!grid->isColumnHidden(c))
            first = grid->columnWidth(c);
    grid->setMinimumWidth(grid->verticalHeader()->sizeHint().width() + first + 2 * grid->frameWidth());
}

void OrderReviewWindow::lay_out_buttons()
{
    // The offered commands packed from the left, a hidden button where the next one would stand.
    const OrderCommands offered = bridge_.order_commands();
    int left = 4;
    for (const auto& [button, shown] : {std::pair{reset_button, offered.reset}, std::pair{cancel_button, offered.cancel},
                                        std::pair{complete_button, offered.complete}}) {
        button->setVisible(shown);
        button->move(left, button_top);
        if (shown)
            left += command_width;
    }
}

void OrderReviewWindow::place_right_buttons()
{
    import_button->setGeometry(button_panel->width() - 4 - command_width, button_top, command_width, button_height);
    print_button->setGeometry(import_button->x() - 4 - button_height, button_top, button_height, button_height);
}

void OrderReviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    button_panel->setFixedWidth(width());
    place_right_buttons();
    if (wait_panel->isVisible() && !waits_.isEmpty()) {
        const Wait& w = waits_.last();
        BusyPanel(wait_panel, this, progress_bar, false, progress_bar->value(), w.maximum, 0);
    }
}

void OrderReviewWindow::done(int result)
{
    if (bridge_.guard().busy() && !startup_showing_) {
        close_waiting_ = result;
        return;
    }
    close_timer_->stop();
    find_dialog->close();
    QDialog::done(result);
    bridge_.close_tables();
}

// ---- what the engine shows ----------------------------------------------------------------

void OrderReviewWindow::show_wait(const QString& text, int position, int maximum)
{
    waits_.append({text, position, maximum});
    // A page load inside a counted step keeps that step's progress bar.
    int bar_position = position, bar_maximum = maximum;
    for (qsizetype i = waits_.size() - 1; bar_maximum <= 0 && i >= 0; --i)
        if (waits_[i].maximum > 0) {
            bar_position = waits_[i].position;
            bar_maximum = waits_[i].maximum;
        }
    // The engine's captions are marked for translation where it makes them.
    wait_panel->setCaption(text.isEmpty() ? tr("Παρακαλώ περιμένετε")
                                          : QCoreApplication::translate("qb::ExchangeView", text.toUtf8().constData()));
    if (on_wait)
        on_wait(wait_panel->caption(), bar_position, bar_maximum);
    button_panel->setEnabled(false);
    splitter->setEnabled(false);
    BusyPanel(wait_panel, this, progress_bar, true, bar_position, bar_maximum, 0);
}

void OrderReviewWindow::set_progress(int position)
{
    for (qsizetype i = waits_.size() - 1; i >= 0; --i)
        if (waits_[i].maximum > 0) {
            waits_[i].position = position;
            break;
        }
    progress_bar->setValue(position);
    progress_bar->repaint();
    if (on_wait)
        on_wait(wait_panel->caption(), position, progress_bar->maximum());
}

void OrderReviewWindow::hide_wait()
{
    if (!waits_.isEmpty())
        waits_.removeLast();
    if (waits_.isEmpty()) {
        if (on_wait)
            on_wait(QString(), 0, 0);
        BusyPanel(wait_panel, this, progress_bar, false, 0, 0, 1);
        button_panel->setEnabled(true);
        splitter->setEnabled(true);
        return;
    }
    const Wait outer = waits_.takeLast();
    show_wait(outer.caption, outer.position, outer.maximum);
}

void OrderReviewWindow::process_events()
{
    QApplication::processEvents();
}

// ---- selection --------------------------------------------------------------------------------

void OrderReviewWindow::selection_from_grid()
{
    if (syncing_selection_)
        return;
    selected_.clear();
    const QModelIndexList rows = order_grid->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        selected_.insert(bridge_.netdb.row_bookmark(index.row()));
    paint_selection();
}

void OrderReviewWindow::show_selection()
{
    syncing_selection_ = true;
    QItemSelection selection;
    const int last = orders_model_->columnCount() - 1;
    for (int row = 0; row < orders_model_->rowCount(); ++row)
        if (selected_.contains(bridge_.netdb.row_bookmark(row)))
            selection.select(orders_model_->index(row, 0), orders_model_->index(row, last));
    order_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing_selection_ = false;
    paint_selection();
}

// Over an empty list there is nothing to complete, cancel or import.
void OrderReviewWindow::enable_commands()
{
    complete_button->setEnabled(!no_orders_);
    cancel_button->setEnabled(!no_orders_);
    if (no_orders_)
        import_button->setEnabled(false);
}

QStringList OrderReviewWindow::selected_orderids() const
{
    QStringList orderids;
    const int id = bridge_.netdb.field_index(QStringLiteral("orderid"));
    for (const int row : selected_rows())
        orderids << bridge_.netdb.row_value(row, id).toString();
    return orderids;
}

std::vector<int> OrderReviewWindow::selected_rows() const
{
    std::vector<int> rows;
    const Dataset& netdb = bridge_.netdb;
    if (!netdb.active())
        return rows;
    for (int row = 0; row < netdb.record_count(); ++row)
        if (selected_.contains(netdb.row_bookmark(row)))
            rows.push_back(row);
    return rows;
}

// Selected orders, one or several, in the ERP's highlight colour where it keeps
// one (the fixed colours without a style), else the desktop's; never in the
// red the ERP keeps for warnings, which read as orders in trouble.
void OrderReviewWindow::paint_selection()
{
    QPalette p = order_grid->palette();
    const QPalette standard = QApplication::palette(order_grid);
    const int erp_highlight = dbs_.look().colours[6];
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight,
                   erp_highlight != 0 ? colour_of(erp_highlight) : standard.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText,
                   erp_highlight != 0 ? QColor(Qt::white) : standard.color(group, QPalette::HighlightedText));
    }
    order_grid->setPalette(p);
}

// ---- the commands -------------------------------------------------------------------------------

template <typename Work>
void OrderReviewWindow::engine_call(const QString& activity, Work work)
{
    own_engine_call([&] {
        try {
            work();
            // Rows a pass appended one by one: the columns fit them now.
            size_columns(order_grid);
        } catch (const std::exception& e) {
            // A failure half-way leaves no wait panel behind.
            while (!waits_.isEmpty())
                hide_wait();
            report_error(&dbs_, &dbs_.notifier(), e, activity);
        }
    });
}

void OrderReviewWindow::reload()
{
    selected_.clear();
    line_problem->hide();
    const DownloadResult result = bridge_.download_pass();
    // The list as the shop gives it: an empty one is no orders, with nothing to act on.
    no_orders_ = result.orders.read && !result.orders.failed && result.orders.orders.empty();
    no_orders_label->setVisible(no_orders_);
    enable_commands();
    // Without an order list there is nothing to review: the window closes itself.
    if (bridge_.config().orderlist.isEmpty())
        close_timer_->start();
    result.rethrow_failure();
}

void OrderReviewWindow::open_row(int row)
{
    engine_call(QStringLiteral("open_selected"), [&] {
        show_order(row);
        import_button->setEnabled(bridge_.netdb.active() && bridge_.netdb.record_count() > 0);
    });
}

void OrderReviewWindow::show_order(int row)
{
    const OrderLines lines = bridge_.open_order_at(row);
    const QString orderid = bridge_.netdb.active() ? bridge_.netdb.as_string(QStringLiteral("orderid")) : QString();
    QString said, details;
    if (lines.failed) {
        const PlainReason why = PlainReasons::of(lines.error);
        said = tr("Οι γραμμές της παραγγελίας %1 δεν διαβάστηκαν: %2").arg(orderid, why.text);
        details = lines.page + QStringLiteral(": ") + lines.error;
    } else if (lines.problem) {
        const RecordProblem& p = *lines.problem;
        const PlainReason why = PlainReasons::of(p.reason, p.field, p.value);
        said = tr("Μια γραμμή της παραγγελίας %2 δεν διαβάζεται (γραμμή %1 της σελίδας): %3 Η παραγγελία δεν "
                  "εισάγεται ώσπου να διορθωθεί στο κατάστημα.")
                   .arg(p.line)
                   .arg(orderid, why.text);
        details = p.text();
    }
    line_problem->setText(said);
    line_problem->setToolTip(details.isEmpty() ? QString() : tr("Λεπτομέρειες: %1").arg(details));
    line_problem->setVisible(!said.isEmpty());
}

void OrderReviewWindow::order_clicked(int row)
{
    if (row < 0 || row >= bridge_.netdb.record_count())
        return;
    range_anchor_ = bridge_.netdb.row_bookmark(row);
    // A Ctrl click that took the order out of the selection shows the lines of
    // the first order still selected: the lines shown are always of an order the commands act on.
    if (!selected_.contains(range_anchor_) && !selected_.isEmpty()) {
        const int first = selected_rows().front();
        order_grid->selectionModel()->setCurrentIndex(orders_model_->index(first, 0), QItemSelectionModel::NoUpdate);
        row = first;
    }
    open_row(row);
}

void OrderReviewWindow::title_clicked(int column)
{
    const QString field = orders_model_->field_of(column);
    if (field.isEmpty())
        return;
    engine_call(QStringLiteral("sort"), [&] {
        // The first click sorts with an empty direction word (ascending), the
        // next with "asc", then "desc", and so on.
        bridge_.sort_orders(field, sort_word_ != QLatin1String("desc"));
        sort_word_ = sort_word_ == QLatin1String("asc") ? QStringLiteral("desc") : QStringLiteral("asc");
        sorted_field_ = field;
        ShowSortGlyph(order_grid, field, sort_word_);
    });
}

// "Ολοκλήρωση" and "Ακύρωση": the command on every selected order; one order
// reloads the list, several close the window.
void OrderReviewWindow::run_on_selected(const QString& activity, const QString& command, const QStringList& orderids,
                                        const QString& question, const OrderCommand& run)
{
    if (orderids.isEmpty() || !dbs_.notifier().question(question))
        return;
    QString refused;
    bool ran = false;
    engine_call(activity, [&] {
        refused = refused_orders_text(command, run(orderids));
        ran = true;
        // The list as the shop has it now: the orders it did not take stay in it.
        if (orderids.size() < 2 || !refused.isEmpty())
            reload();
    });
    if (!refused.isEmpty())
        dbs_.notifier().warning(tr("%1\nΟι παραγγελίες αυτές μένουν στη λίστα.").arg(refused));
    else if (ran && orderids.size() > 1)
        done(QDialog::Rejected);
}

void OrderReviewWindow::complete_selected()
{
    const QStringList orderids = selected_orderids();
    if (orderids.isEmpty() || IsBlank(bridge_.config().confirmorder))
        return;
    // An order the ERP holds no document for leaves the shop's list unimported once completed: said first.
    QStringList without;
    try {
        without = bridge_.orders_without_document(orderids);
    } catch (const std::exception& e) {
        report_error(&dbs_, &dbs_.notifier(), e, QStringLiteral("confirmorder"));
        return;
    }
    QString question = about_orders(orderids, tr("Ολοκλήρωση της παραγγελίας %1;"), tr("Ολοκλήρωση των παραγγελιών %1;"));
    if (!without.isEmpty())
        question = about_orders(without,
                                tr("Η παραγγελία %1 δεν έχει εισαχθεί: δεν υπάρχει παραστατικό της. Μετά την "
                                   "ολοκλήρωση φεύγει από τη λίστα του καταστήματος χωρίς να εισαχθεί."),
                                tr("Οι παραγγελίες %1 δεν έχουν εισαχθεί: δεν υπάρχουν παραστατικά τους. Μετά την "
                                   "ολοκλήρωση φεύγουν από τη λίστα του καταστήματος χωρίς να εισαχθούν."))
                   + QStringLiteral("\n\n") + question;
    run_on_selected(QStringLiteral("confirmorder"), tr("Ολοκλήρωση"), orderids, question,
                    [this](const QStringList& orderids) { return bridge_.complete_orders(orderids); });
}

void OrderReviewWindow::cancel_selected()
{
    const QStringList orderids = selected_orderids();
    if (IsBlank(bridge_.config().cancelorder))
        return;
    run_on_selected(QStringLiteral("cancelorder"), tr("Ακύρωση"), orderids,
                    about_orders(orderids, tr("Ακύρωση της παραγγελίας %1;"), tr("Ακύρωση των παραγγελιών %1;")),
                    [this](const QStringList& orderids) { return bridge_.cancel_orders(orderids); });
}

void OrderReviewWindow::reset_orders()
{
    if (IsBlank(bridge_.config().deletetmp))
        return;
    QStringList listed;
    const Dataset& netdb = bridge_.netdb;
    const int id = netdb.field_index(QStringLiteral("orderid"));
    for (int row = 0; netdb.active() && row < netdb.record_count(); ++row)
        listed << netdb.row_value(row, id).toString();
    const QString question =
        listed.isEmpty()
            ? tr("Επαναφορά των παραγγελιών στο κατάστημα; Η σήμανση καταστήματος σβήνεται από όλα τα είδη.")
            : tr("Επαναφορά των παραγγελιών στο κατάστημα (τώρα στη λίστα: %1); Η σήμανση καταστήματος σβήνεται από "
                 "όλα τα είδη.")
                  .arg(order_numbers(listed));
    if (!dbs_.notifier().question(question))
        return;
    QString refused;
    engine_call(QStringLiteral("deletetmp"), [&] {
        if (const std::optional<CommandAnswer> answer = bridge_.reset_orders()) {
            refused = refused_orders_text(tr("Επαναφορά"), {*answer});
            reload();
        }
    });
    if (!refused.isEmpty())
        dbs_.notifier().warning(refused);
}

void OrderReviewWindow::import_selected()
{
    if (!bridge_.netdb.active() || bridge_.netdb.record_count() == 0)
        return;
    QStringList summary;
    bool imported = false;
    // The orders it takes: the selected ones, or the one whose lines show.
    const std::vector<int> rows = selected_rows();
    QStringList orderids = rows.size() > 1 ? selected_orderids() : QStringList{bridge_.netdb.as_string(QStringLiteral("orderid"))};
    const QString customer = bridge_.netdb.as_string(QStringLiteral("custid"));
    engine_call(QStringLiteral("insert_doc"), [&] {
        import_button->setEnabled(false);
        summary = bridge_.import_orders(rows);
        imported = true;
    });
    if (!imported)
        return;
    done(QDialog::Accepted);
    // The orders by number; the summary the calling program reads, as the details.
    const QString said = orderids.size() == 1
                             ? tr("Η παραγγελία %1 του πελάτη %2 γράφτηκε για εισαγωγή.").arg(orderids.front(), customer)
                             : tr("Οι παραγγελίες %1 γράφτηκαν για εισαγωγή.").arg(order_numbers(orderids));
    dbs_.notifier().information(said + QStringLiteral("\n\n")
                                + tr("Λεπτομέρειες: %1").arg(summary.join(QLatin1Char('\n'))));
}

void OrderReviewWindow::open_find_dialog()
{
    find_position_ = 0;
    found_word_ = false;
    find_dialog->show();
    find_dialog->raise();
    find_dialog->activateWindow();
    find_dialog->find_text->setFocus();
    find_dialog->find_text->selectAll();
}

void OrderReviewWindow::find_next(const QString& text)
{
    engine_call(QStringLiteral("search"), [&] {
        const int row = bridge_.find_order(text, find_position_);
        if (row < 0) {
            const QString message = (found_word_ ? tr("Δεν υπάρχουν άλλα αντίγραφα της λέξης \"%1\"")
                                                 : tr("Δεν βρέθηκε η λέξη \"%1\""))
                                        .arg(text);
            // The next press starts from the first row again.
            find_position_ = 0;
            found_word_ = false;
            dbs_.notifier().warning(message);
            return;
        }
        find_position_ = row + 1;
        found_word_ = true;
        show_order(row);
        import_button->setEnabled(true);
        const QModelIndex found = orders_model_->index(row, 0);
        order_grid->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        order_grid->scrollTo(found);
        order_grid->setFocus();
    });
}

void OrderReviewWindow::print_selected()
{
    const std::vector<int> rows = selected_rows();
    if (rows.empty())
        return;
    auto failed = [this](const QString& text) {
        dbs_.log_event(QStringLiteral("e-shop"), text, LogCode::report_failed);
        dbs_.notifier().warning(text);
    };
    // The template first: a form that cannot be used leaves the order list as it is.
    register_built_in_templates();
    const DataModule::FormPath form = dbs_.print_assignments(report_template, windowTitle());
    QFile file(form.path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed(QStringLiteral("Δεν βρέθηκε το πρότυπο εκτύπωσης: ") + form.path);
        return;
    }
    const QString layout = QString::fromUtf8(file.readAll());
    QString error;
    render_orders_report(layout, {}, windowTitle(), &error);
    if (!error.isEmpty()) {
        failed(QStringLiteral("Το πρότυπο εκτύπωσης ") + form.path + QStringLiteral(" έχει λάθος: ") + error);
        return;
    }
    engine_call(QStringLiteral("print"), [&] {
        const std::vector<PrintedOrder> orders = bridge_.prepare_print(rows);
        QTextDocument document;
        document.setDefaultFont(font());
        const QString logo = add_logo(document, dbs_.logo_file());
        document.setHtml(render_orders_report(layout, orders, windowTitle(), nullptr, logo));
        document.setMetaInformation(QTextDocument::DocumentTitle, windowTitle());
        OrdersPrintPreview preview(document, this);
        if (preview_shown)
            preview_shown(preview);
        else
            preview.exec();
        // The full order list again.
        reload();
    });
}

}  // namespace qb
