/*
 * Builds and runs the order-review dialog over the exchange engine. Two grids, backed by
 * DatasetTableModel over the engine's netdb and netgrammes, sit beside a command panel, a wait
 * panel with a progress bar, and a find dialog. Clicks, key releases and shortcuts call engine
 * commands through guarded(). On success it refits the order grid's columns; on an exception it
 * unwinds every nested wait, then logs and shows the error. The engine reports back through the
 * BridgeView overrides: show_wait and hide_wait keep a stack of waits. The selection is copied
 * both ways between the grid's selection model and the engine's selected_orders, and
 * syncing_selection_ stops the copy from echoing.
 */
#include "bridge/ui/bridge_window.h"

#include <utility>

#include <QAction>
#include <QApplication>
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
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/ui/main_window.h"
#include "bridge/order_tables.h"
#include "bridge/ui/dataset_model.h"
#include "bridge/ui/order_report.h"
#include "bridge/ui/window_routines.h"
#include "data/tdbs.h"

namespace qb {
namespace {

const QString caption = QStringLiteral("Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο");
const QString report_template = QStringLiteral("sales_eshop_orders_list.html");
// Written as the last field of the log line when the print template cannot be opened or fails its
// trial render.
constexpr int log_report_failed = 881;

// Pixel measures of the top panel: every command button is command_width by button_height, placed
// button_top below the panel's top edge.
constexpr int panel_height = 32, button_top = 4, button_height = 25, command_width = 109;

// The ERP keeps colours as 0x00BBGGRR.
QColor colour_of(int value)
{
    // Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33; the top byte is dropped.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

// ---- the order grid and the find dialog ------------------------------------------------

void OrderGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The range is taken before the click opens the order, so its anchor is the previous click's row.
    const bool shift = event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier);
    // The row is taken under the release point, not the press point; a release outside any cell
    // gives an invalid index and no callbacks.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (shift && at.isValid() && before_shift_release)
        before_shift_release(at.row());
    // The base handler emits clicked, which opens the order through orderlistgridCellClick and may
    // replace the engine's selection; after_shift_release then puts back the range saved just
    // before.
    QTableView::mouseReleaseEvent(event);
    if (shift && at.isValid() && after_shift_release)
        after_shift_release();
}

void OrderGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    // Auto-repeated releases are skipped, so holding an arrow key opens an order once, when the
    // key is finally let go, not on every repeated step.
    if (!event->isAutoRepeat() && key_released)
        key_released();
}

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Αναζήτηση"));
    auto* label = new QLabel(QStringLiteral("Εύρεση:"), this);
    find_text = new QLineEdit(this);
    find_text->setObjectName(QStringLiteral("find_text"));
    label->setBuddy(find_text);
    find_button = new QPushButton(QStringLiteral("Εύρεση επόμενου"), this);
    find_button->setObjectName(QStringLiteral("find_button"));
    // As the default button it also runs on Enter in the text field.
    find_button->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Κλείσιμο"), this);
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
        // An empty text does nothing; the dialog stays open after a search, so pressing the button
        // again searches on from the last hit.
        if (on_find && !find_text->text().isEmpty())
            on_find(find_text->text());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    resize(420, 90);
}

// ---- the window -----------------------------------------------------------------------------

BridgeWindow::BridgeWindow(Tbridge_eidwn& bridge, Tdbs& dbs, QWidget* parent)
    : QDialog(parent), bridge_(bridge), dbs_(dbs)
{
    setObjectName(QStringLiteral("bridge_eidwn"));
    setWindowTitle(caption);
    // Qt::Window makes the dialog a top-level window, which adds the minimise and maximise buttons
    // a plain dialog lacks.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    build();
    resize(960, 560);
    // Centred on the primary screen's free area; with no screen the window system places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // From here the engine calls this window as its view; the destructor clears it, so the engine
    // does not reach a destroyed window.
    bridge_.set_view(this);
}

BridgeWindow::~BridgeWindow()
{
    bridge_.set_view(nullptr);
}

void BridgeWindow::build()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(panel_height);
    auto command = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, Panel1);
        b->setObjectName(QLatin1String(name));
        // Every command starts at x = 4; lay_out_buttons and place_right_buttons move them to
        // their real places.
        b->setGeometry(4, button_top, command_width, button_height);
        return b;
    };
    BitBtn4 = command("BitBtn4", QStringLiteral("Επαναφορά"));
    BitBtn3 = command("BitBtn3", QStringLiteral("Ακύρωση"));
    BitBtn1 = command("BitBtn1", QStringLiteral("Ολοκλήρωση"));
    BitBtn2 = command("BitBtn2", QStringLiteral("Εισαγωγή"));
    // Import stays off until the engine calls set_import_enabled.
    BitBtn2->setEnabled(false);
    print_button = new QPushButton(Panel1);
    print_button->setObjectName(QStringLiteral("print_button"));
    print_button->setIcon(QIcon(QStringLiteral(":/icons/print.png")));
    print_button->setToolTip(QStringLiteral("Εκτύπωση"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(print_button, &QPushButton::clicked, this, [this] { print_buttonClick(); });

    orderlistgrid = new OrderGrid(this);
    orderlistgrid->setObjectName(QStringLiteral("orderlistgrid"));
    orders_model_ = new DatasetTableModel(bridge_.netdb, bridge_, netdb_columns(), this);
    orderlistgrid->setModel(orders_model_);
    orderlistgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl and Shift clicks can pick several orders; each change is copied into the engine by
    // selection_to_engine.
    orderlistgrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    orderlistgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    orderlistgrid->setWordWrap(false);
    orderlistgrid->horizontalHeader()->setSectionsClickable(true);
    orderlistgrid->horizontalHeader()->setHighlightSections(false);

    orderlines = new QTableView(this);
    orderlines->setObjectName(QStringLiteral("orderlines"));
    lines_model_ = new DatasetTableModel(bridge_.netgrammes, bridge_, netgrammes_columns(), this);
    orderlines->setModel(lines_model_);
    orderlines->setSelectionBehavior(QAbstractItemView::SelectRows);
    orderlines->setSelectionMode(QAbstractItemView::SingleSelection);
    orderlines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    orderlines->setWordWrap(false);

    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(3);
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(orderlistgrid);
    Splitter2->addWidget(orderlines);
    // With collapsing off and a 3-pixel minimum, neither grid can be dragged shut.
    orderlistgrid->setMinimumWidth(3);
    orderlines->setMinimumWidth(3);
    // Extra width from resizing the window goes to the line grid; the order grid keeps its width.
    Splitter2->setStretchFactor(1, 1);
    connect(Splitter2, &QSplitter::splitterMoved, this,
            [this] { guarded(QStringLiteral("Splitter2Moved"), [this] { bridge_.store_order_grid_width(orderlistgrid->width()); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Splitter2, 1);

    pw = new WaitPanel(this);
    pw->setObjectName(QStringLiteral("pw"));
    pw->setCaption(QStringLiteral("Παρακαλώ περιμένετε"));
    pw->hide();
    // As a child of pw the bar shows and hides with the wait panel.
    pb = new QProgressBar(pw);
    pb->setObjectName(QStringLiteral("pb"));
    // While the wait panel shows it keeps the focus: keys must not reach the grids mid-pass.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only widgets inside this window are sent back to pw, so other windows keep their focus.
        if (pw->isVisible() && now && now != pw && isAncestorOf(now))
            pw->setFocus();
    });

    FindDialog1 = new FindDialog(this);
    FindDialog1->on_find = [this](const QString& text) { FindDialog1Find(text); };
    Action1 = new QAction(QStringLiteral("Αναζήτηση στις γραμμές"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(Action1, &QAction::triggered, this, [this] { Action1Execute(); });
    addAction(Action1);
    exit_action = new QAction(this);
    exit_action->setObjectName(QStringLiteral("exit_action"));
    exit_action->setShortcut(QKeySequence(Qt::Key_Escape));
    // The find dialog is closed first so it does not stay open after the window.
    connect(exit_action, &QAction::triggered, this, [this] {
        FindDialog1->close();
        close();
    });
    addAction(exit_action);

    // Grid events.
    connect(orderlistgrid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { orderlistgridCellClick(index.row()); });
    // Opening the current row on key release makes arrow-key moves show the lines of the order
    // reached.
    orderlistgrid->key_released = [this] {
        const QModelIndex current = orderlistgrid->currentIndex();
        if (current.isValid())
            guarded(QStringLiteral("open_selected"), [&] {
                bridge_.netdb.move_to(current.row());
                bridge_.open_selected();
            });
    };
    // Shared by both Shift callbacks: one saves the engine's range selection before the click is
    // handled, the other restores it afterwards.
    auto range = std::make_shared<QSet<Dataset::Bookmark>>();
    orderlistgrid->before_shift_release = [this, range](int row) {
        bridge_.netdb.move_to(row);
        bridge_.select_range_to_current();
        *range = bridge_.selected_orders;
    };
    orderlistgrid->after_shift_release = [this, range] {
        bridge_.selected_orders = *range;
        selection_from_engine();
    };
    connect(orderlistgrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { orderlistgridTitleClick(column); });
    connect(orderlistgrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selection_to_engine(); });
    // After each full reset the grid's selection is rebuilt from the engine and the columns are
    // fitted to the new rows.
    orders_model_->after_reset = [this] {
        selection_from_engine();
        size_columns(orderlistgrid);
    };
    lines_model_->after_reset = [this] { size_columns(orderlines); };
    // The engine moving its current record moves the grid's current index without touching the
    // selection; rows outside the model are ignored.
    orders_model_->current_moved = [this](int row) {
        if (row >= 0 && row < orders_model_->rowCount())
            orderlistgrid->selectionModel()->setCurrentIndex(orders_model_->index(row, 0), QItemSelectionModel::NoUpdate);
    };
    // The arrow follows its column when the grid scrolls or a column is resized.
    auto replace_glyph = [this] {
        // Redrawn only after a sort has been chosen and while the arrow still sits on this grid's
        // header.
        if (!sorted_field_.isEmpty() && sort_glyph() && sort_glyph()->parentWidget() == orderlistgrid->horizontalHeader())
            ShowSortGlyph(orderlistgrid, sorted_field_, bridge_.order_way_part);
    };
    connect(orderlistgrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, replace_glyph);
    connect(orderlistgrid->horizontalHeader(), &QHeaderView::sectionResized, this, replace_glyph);
}

// ---- showing, activation, closing -------------------------------------------------------

void BridgeWindow::show_at_startup()
{
    // only_once is cleared first so the FormActivate run by showEvent does the engine's
    // activation; exec blocks until the window closes.
    bridge_.only_once = false;
    exec();
}

void BridgeWindow::open_for_review()
{
    // A window already showing is restored if minimised and brought forward, with no new download.
    if (isVisible()) {
        showNormal();
        raise();
        activateWindow();
        return;
    }
    bridge_.only_once = false;
    // Non-modal, so the rest of the application stays usable during review.
    setModal(false);
    show();
    raise();
    activateWindow();
    // Stopping the engine's close timer keeps the review window from closing as the start-up
    // showing does.
    bridge_.stop_close_timer();
    // Lets the window paint before the download, which runs without returning to the event loop.
    QApplication::processEvents();
    guarded(QStringLiteral("load_data_from_net"), [this] { bridge_.load_data_from_net(); });
}

void BridgeWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void BridgeWindow::FormActivate()
{
    // While the engine's only_once flag is set, a further show does not repeat activation or
    // layout.
    if (bridge_.only_once)
        return;
    // A setting that cannot be read ends the engine's activation; the window stays open and says why.
    guarded(QStringLiteral("FormActivate"), [this] { bridge_.FormActivate(); });
    apply_look();
    lay_out_buttons();
    // A stored width of 0 or less falls back to 120. With a 900-pixel splitter, custwidth 200
    // gives {200, 700} and custwidth 0 gives {120, 780}; the line grid never gets less than 3.
    const int width = bridge_.config.custwidth > 0 ? bridge_.config.custwidth : 120;
    Splitter2->setSizes({width, std::max(Splitter2->width() - width, 3)});
}

void BridgeWindow::apply_look()
{
    // A font size of 0 or less keeps the size window_font chose.
    QFont font = window_font(dbs_.font_.name);
    if (dbs_.font_.size > 0)
        font.setPointSize(dbs_.font_.size);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour_of(dbs_.bgcolor));
    setPalette(p);
    // Without auto-fill the Window colour set in the palette would not be painted behind the
    // widgets.
    setAutoFillBackground(true);

    size_columns(orderlistgrid);
    size_columns(orderlines);
    place_right_buttons();
}

// The designed widths, widened so that titles (and, in the order grid, the sort
// arrow beside the title) and values up to a limit show whole.
void BridgeWindow::size_columns(QTableView* grid)
{
    constexpr int widest_fit = 360;
    // The order grid's titles get 36 pixels of room, enough for the margin and the sort arrow; the
    // line grid's titles get 16.
    const int extra = grid == orderlistgrid ? 24 + 12 : 16;
    auto* model = static_cast<DatasetTableModel*>(grid->model());
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    // Row height follows the grid font: its height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid->font()).height() + 6);
    for (int c = 0; c < model->columnCount(); ++c) {
        const int designed = model->columns().at(c).width;
        const int title = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + extra;
        int values = 0;
        // The scan stops once a value reaches widest_fit, so large datasets are not measured row
        // by row beyond that point.
        for (int r = 0; r < model->rowCount() && values < widest_fit; ++r)
            values = std::max(values, grid->fontMetrics().horizontalAdvance(model->index(r, c).data().toString()) + 12);
        values = std::min(values, widest_fit);
        // Example: designed width 0 counts as 64, a title measuring 50 becomes 86, and the widest
        // value gives 120, so the column gets 120.
        grid->setColumnWidth(c, std::max({designed > 0 ? designed : 64, title, values}));
    }
}

void BridgeWindow::lay_out_buttons()
{
    // The offered commands packed from the left, a hidden button where the next one would stand.
    const OrderCommands offered = bridge_.order_commands();
    int left = 4;
    // Example: with reset hidden and the other two shown, BitBtn4 stays hidden at 4, BitBtn3 goes
    // to 4 and BitBtn1 to 113.
    for (const auto& [button, shown] : {std::pair{BitBtn4, offered.reset}, std::pair{BitBtn3, offered.cancel},
                                        std::pair{BitBtn1, offered.complete}}) {
        button->setVisible(shown);
        button->move(left, button_top);
        if (shown)
            left += command_width;
    }
}

void BridgeWindow::place_right_buttons()
{
    // With a 960-pixel panel, import sits at x = 847 and the square print button at 818.
    BitBtn2->setGeometry(Panel1->width() - 4 - command_width, button_top, command_width, button_height);
    print_button->setGeometry(BitBtn2->x() - 4 - button_height, button_top, button_height, button_height);
}

void BridgeWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The panel's fixed width follows the window so that place_right_buttons measures from the new
    // width.
    Panel1->setFixedWidth(width());
    place_right_buttons();
    // The wait panel is re-laid out for the new size, keeping the bar's value and the newest
    // wait's maximum.
    if (pw->isVisible() && !waits_.isEmpty()) {
        const Wait& w = waits_.last();
        BusyPanel(pw, this, pb, false, pb->value(), w.maximum, 0);
    }
}

void BridgeWindow::done(int result)
{
    FindDialog1->close();
    // The engine's FormClose runs only after the dialog has hidden and set its result.
    QDialog::done(result);
    bridge_.FormClose();
}

void BridgeWindow::closed(bool ok)
{
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// ---- what the engine shows ----------------------------------------------------------------

void BridgeWindow::show_wait(const QString& text, int position, int maximum)
{
    // Each call pushes one wait; hide_wait pops one, so nested calls must pair up.
    waits_.append({text, position, maximum});
    // A page load inside a counted step keeps that step's progress bar.
    int bar_position = position, bar_maximum = maximum;
    // Walks from the newest wait back to the first with a maximum above 0. Example: outer step 3
    // of 10, inner page load with maximum 0, and the bar stays at 3 of 10.
    for (qsizetype i = waits_.size() - 1; bar_maximum <= 0 && i >= 0; --i)
        if (waits_[i].maximum > 0) {
            bar_position = waits_[i].position;
            bar_maximum = waits_[i].maximum;
        }
    pw->setCaption(text.isEmpty() ? QStringLiteral("Παρακαλώ περιμένετε") : text);
    // The panel and both grids are disabled for as long as any wait is on the stack.
    Panel1->setEnabled(false);
    Splitter2->setEnabled(false);
    BusyPanel(pw, this, pb, true, bar_position, bar_maximum, 0);
}

void BridgeWindow::set_progress(int position)
{
    // The position is stored in the newest counted wait, so ending an inner page load later
    // redraws the bar at its latest value.
    for (qsizetype i = waits_.size() - 1; i >= 0; --i)
        if (waits_[i].maximum > 0) {
            waits_[i].position = position;
            break;
        }
    pb->setValue(position);
    // Painted at once because the engine's long passes do not return to the event loop between
    // steps.
    pb->repaint();
}

void BridgeWindow::hide_wait()
{
    if (!waits_.isEmpty())
        waits_.removeLast();
    // The last wait gone: the panel hides and the controls come back.
    if (waits_.isEmpty()) {
        BusyPanel(pw, this, pb, false, 0, 0, 1);
        Panel1->setEnabled(true);
        Splitter2->setEnabled(true);
        return;
    }
    // The outer wait is taken off and pushed again by show_wait, which redraws its caption and
    // bar; the stack keeps the same depth.
    const Wait outer = waits_.takeLast();
    show_wait(outer.caption, outer.position, outer.maximum);
}

void BridgeWindow::process_events()
{
    QApplication::processEvents();
}

void BridgeWindow::set_import_enabled(bool enabled)
{
    BitBtn2->setEnabled(enabled);
}

// ---- selection --------------------------------------------------------------------------------

void BridgeWindow::selection_to_engine()
{
    // Changes made by selection_from_engine are ignored; otherwise they would clear and rewrite
    // the engine's set from itself.
    if (syncing_selection_)
        return;
    // The engine's set is rebuilt from scratch on each change, holding bookmarks rather than row
    // numbers.
    bridge_.selected_orders.clear();
    const QModelIndexList rows = orderlistgrid->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        bridge_.select_order(bridge_.netdb.row_bookmark(index.row()));
    paint_selection();
}

void BridgeWindow::selection_from_engine()
{
    syncing_selection_ = true;
    QItemSelection selection;
    const int last = orders_model_->columnCount() - 1;
    // Each row's bookmark is checked against the engine; a selected row is selected across every
    // column.
    for (int row = 0; row < orders_model_->rowCount(); ++row)
        if (bridge_.order_selected(bridge_.netdb.row_bookmark(row)))
            selection.select(orders_model_->index(row, 0), orders_model_->index(row, last));
    // ClearAndSelect replaces the grid's whole selection with the engine's.
    orderlistgrid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing_selection_ = false;
    paint_selection();
}

// Several selected orders stand out in the data module's selection colour.
void BridgeWindow::paint_selection()
{
    QPalette p = orderlistgrid->palette();
    const QPalette standard = QApplication::palette(orderlistgrid);
    // One selected row keeps the style's highlight; two or more use the data module's wcolors[10]
    // with black text, in both active and inactive groups.
    const bool several = orderlistgrid->selectionModel()->selectedRows().size() > 1;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, several ? colour_of(dbs_.wcolors[10]) : standard.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText,
                   several ? QColor(Qt::black) : standard.color(group, QPalette::HighlightedText));
    }
    orderlistgrid->setPalette(p);
}

// ---- the commands -------------------------------------------------------------------------------

void BridgeWindow::report_error(const std::exception& error, const QString& activity)
{
    const QString text = QString::fromUtf8(error.what());
    // One '|'-separated log line: user, exception class, then activity and message, and a fixed
    // closing field.
    dbs_.log(dbs_.user_ + QLatin1Char('|') + exception_class_name(error) + QLatin1Char('|') + activity
             + QStringLiteral(": ") + text + QStringLiteral("|1104"));
    dbs_.notifier().warning(text);
}

// Runs work; any std::exception it throws is caught here, so none of the command handlers lets one
// escape into Qt's event loop.
template <typename Work>
void BridgeWindow::guarded(const QString& activity, Work work)
{
    try {
        work();
        // Rows a pass appended one by one: the columns fit them now.
        size_columns(orderlistgrid);
    } catch (const std::exception& e) {
        // A failure half-way leaves no wait panel behind.
        while (!waits_.isEmpty())
            hide_wait();
        report_error(e, activity);
    }
}

void BridgeWindow::orderlistgridCellClick(int row)
{
    guarded(QStringLiteral("open_selected"), [&] {
        bridge_.netdb.move_to(row);
        // The clicked record's bookmark is stored in the engine before the order is opened.
        bridge_.startofclick = bridge_.netdb.bookmark();
        bridge_.open_selected();
    });
}

void BridgeWindow::orderlistgridTitleClick(int column)
{
    const QString field = orders_model_->field_of(column);
    // Columns with no dataset field do not sort.
    if (field.isEmpty())
        return;
    guarded(QStringLiteral("sort"), [&] {
        bridge_.sort_orders_by(field);
        sorted_field_ = field;
        // The arrow direction is read from the engine after the sort has run.
        ShowSortGlyph(orderlistgrid, field, bridge_.order_way_part);
    });
}

void BridgeWindow::BitBtn1Click()
{
    guarded(QStringLiteral("confirmorder"), [this] { bridge_.complete_orders(); });
}

void BridgeWindow::BitBtn3Click()
{
    guarded(QStringLiteral("cancelorder"), [this] { bridge_.cancel_orders(); });
}

void BridgeWindow::BitBtn4Click()
{
    guarded(QStringLiteral("deletetmp"), [this] { bridge_.reset_orders(); });
}

void BridgeWindow::BitBtn2Click()
{
    // Nothing is imported while the order dataset is closed or empty.
    if (!bridge_.netdb.active() || bridge_.netdb.record_count() == 0)
        return;
    bool imported = false;
    guarded(QStringLiteral("insert_doc"), [&] {
        bridge_.insert_doc();
        // Set only when insert_doc returns normally, so a thrown failure shows the error and no
        // success message.
        imported = true;
    });
    if (imported)
        dbs_.notifier().information(QStringLiteral("Η εισαγωγή ολοκληρώθηκε.\n") + bridge_.import_lines.join(QLatin1Char('\n')));
}

void BridgeWindow::Action1Execute()
{
    bridge_.start_search();
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
    FindDialog1->find_text->setFocus();
    FindDialog1->find_text->selectAll();
}

void BridgeWindow::FindDialog1Find(const QString& text)
{
    guarded(QStringLiteral("search"), [&] {
        QString message;
        if (bridge_.search_orders(text, &message)) {
            // rec_no counts from 1 here, so record 5 is grid row 4; the hit becomes the only
            // selected row.
            const QModelIndex found = orders_model_->index(bridge_.netdb.rec_no() - 1, 0);
            orderlistgrid->selectionModel()->setCurrentIndex(
                found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            orderlistgrid->scrollTo(found);
            orderlistgrid->setFocus();
        } else {
            dbs_.notifier().warning(message);
        }
    });
}

void BridgeWindow::print_buttonClick()
{
    // With no selected rows nothing is printed.
    if (bridge_.selected_rows().empty())
        return;
    auto failed = [this](const QString& text) {
        dbs_.log(dbs_.user_ + QStringLiteral("|e-shop|") + text + QLatin1Char('|') + QString::number(log_report_failed));
        dbs_.notifier().warning(text);
    };
    // The template first: a form that cannot be used leaves the order list as it is.
    const Tdbs::FormPath form = dbs_.print_assignments(report_template, windowTitle());
    QFile file(form.path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed(QStringLiteral("Δεν βρέθηκε το πρότυπο εκτύπωσης: ") + form.path);
        return;
    }
    const QString layout = QString::fromUtf8(file.readAll());
    QString error;
    // A trial render with no orders checks the layout; the error text is filled only when the
    // layout is faulty.
    render_orders_report(layout, {}, windowTitle(), &error);
    if (!error.isEmpty()) {
        failed(QStringLiteral("Το πρότυπο εκτύπωσης ") + form.path + QStringLiteral(" έχει λάθος: ") + error);
        return;
    }
    guarded(QStringLiteral("print"), [&] {
        const std::vector<PrintedOrder> orders = bridge_.prepare_print();
        QTextDocument document;
        document.setDefaultFont(font());
        // No error text is asked for, since the same layout already passed the trial render.
        document.setHtml(render_orders_report(layout, orders, windowTitle(), nullptr));
        document.setMetaInformation(QTextDocument::DocumentTitle, windowTitle());
        OrdersPrintPreview preview(document, this);
        // When preview_shown is set it receives the preview instead of the modal exec.
        if (preview_shown)
            preview_shown(preview);
        else
            preview.exec();
        // The full order list again.
        bridge_.load_data_from_net();
    });
}

}  // namespace qb
