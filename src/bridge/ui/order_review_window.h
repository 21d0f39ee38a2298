#pragma once
// The order-review window: a view over the exchange engine. The order grid
// (order_grid) and the line grid (line_grid) show the engine's netdb and
// netgrammes; the buttons call the engine's commands; the wait panel shows what
// the engine is doing. No exchange work happens here: without this window the
// engine runs the same (the headless runner uses it so).
//
// It is shown modally once at start-up, where the engine reads its
// configuration and closes it half a second later, and on the operator's
// request for review, without that closing and with a download pass.

#include <functional>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QSet>
#include <QTableView>

#include "bridge/shop_exchange.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTimer;

namespace qb {

class DatasetTableModel;
class OrdersPrintPreview;
class WaitPanel;

// The order grid: tells the window about Shift-releases and key releases.
class OrderGrid : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(int row)> before_shift_release;  // the row under the mouse
    std::function<void()> after_shift_release;
    std::function<void()> key_released;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Ctrl with an arrow, Home or End selects the order it moves to: the
    // order whose lines show is always the one the commands act on.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};

// "Αναζήτηση στις γραμμές": searches downwards only.
class FindDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(qb::FindDialog)

public:
    explicit FindDialog(QWidget* parent);
    QLineEdit* find_text = nullptr;
    QPushButton* find_button = nullptr;
    std::function<void(const QString& text)> on_find;
};

class OrderReviewWindow : public QDialog, public ExchangeView {
    Q_DECLARE_TR_FUNCTIONS(qb::OrderReviewWindow)

public:
    OrderReviewWindow(ShopExchange& bridge, DataModule& dbs, QWidget* parent = nullptr);
    ~OrderReviewWindow() override;

    // The start-up showing, without appearing on screen: the engine reads its
    // configuration and tables, and the call ends 500 ms later. Holds the engine meanwhile.
    void show_at_startup();
    // The operator's showing: not modal, no closing timer, a download pass so
    // the grid holds the shop's current orders. A window already shown is
    // brought to the front. False, and nothing shown, while another engine call runs.
    bool open_for_review();

    // ---- the commands (button clicks) ----
    void complete_selected();  // "Ολοκλήρωση"
    void cancel_selected();    // "Ακύρωση"
    void reset_orders();       // "Επαναφορά"
    void import_selected();    // "Εισαγωγή"
    void print_selected();     // "Εκτύπωση"
    void open_find_dialog();   // Ctrl+F
    void find_next(const QString& text);
    // Grid events.
    void order_clicked(int row);
    void title_clicked(int column);

    // The selected orders' rows, in the order of the table.
    std::vector<int> selected_rows() const;
    bool close_timer_active() const;

    // Told the caption of each wait the engine shows (a page loading, a pass)
    // and, for a pass, how far it is (maximum 0: no count), also while the
    // window is hidden; an empty caption when the waits are over.
    std::function<void(const QString& caption, int position, int maximum)> on_wait;

    // Tests show the preview's document through this instead of the modal preview.
    std::function<void(OrdersPrintPreview& preview)> preview_shown;

    // ---- components, named as the engine's documents name them ----
    QWidget* button_panel = nullptr;
    QPushButton* reset_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* complete_button = nullptr;
    QPushButton* print_button = nullptr;
    QPushButton* import_button = nullptr;
    QLabel* no_orders_label = nullptr;  // shown over an empty list the shop gave
    QLabel* line_problem = nullptr;     // why the order shown has no lines, or a line that cannot be read
    OrderGrid* order_grid = nullptr;
    QSplitter* splitter = nullptr;
    QTableView* line_grid = nullptr;
    WaitPanel* wait_panel = nullptr;
    QProgressBar* progress_bar = nullptr;
    FindDialog* find_dialog = nullptr;
    QAction* find_action = nullptr;
    QAction* exit_action = nullptr;
    DatasetTableModel* orders_model() const { return orders_model_; }

    // ---- ExchangeView ----
    void show_wait(const QString& caption, int position, int maximum) override;
    void set_progress(int position) override;
    void hide_wait() override;
    void process_events() override;

    // Closing never runs inside an engine call: asked for meanwhile, the
    // window closes once the call has ended.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMetaObject::Connection focus_watch_;  // the wait panel keeps the focus
    void build();
    void activate();
    void apply_look();
    void size_columns(QTableView* grid);
    void lay_out_buttons();
    void place_right_buttons();
    void selection_from_grid();
    void show_selection();
    void paint_selection();
    void enable_commands();
    void open_row(int row);
    // Opens the order at row (its lines into the line grid) and says what of them cannot be read.
    void show_order(int row);
    // The selected orders' ids in the order of the table.
    QStringList selected_orderids() const;
    // A command on the selected orders (command: its name on the button); the
    // orders the shop did not take stay in the list and one message names them.
    using OrderCommand = std::function<std::vector<CommandAnswer>(const QStringList& orderids)>;
    // It runs once question is answered yes.
    void run_on_selected(const QString& activity, const QString& command, const QStringList& orderids,
                         const QString& question, const OrderCommand& run);
    // Work of this window's as one engine call: false, and not run, while another call runs.
    template <typename Work> bool own_engine_call(Work&& work);
    // A command as one engine call; what it throws is reported and the window goes on.
    template <typename Work> void engine_call(const QString& activity, Work work);
    void reload();  // the download pass after a command

    ShopExchange& bridge_;
    DataModule& dbs_;
    DatasetTableModel* orders_model_ = nullptr;
    DatasetTableModel* lines_model_ = nullptr;
    bool syncing_selection_ = false;
    bool no_orders_ = false;  // the shop gave an empty list
    QSet<Dataset::Bookmark> selected_;    // the selected orders
    Dataset::Bookmark range_anchor_ = 0;  // the row the last click landed on: a Shift click selects from it
    QString sorted_field_;
    QString sort_word_;      // direction word of the next title click: "", "asc", "desc"
    int find_position_ = 0;  // the row the next search starts from
    bool found_word_ = false;
    bool configured_ = false;  // the tables were prepared and the layout set for this showing
    bool startup_showing_ = false;
    QTimer* close_timer_ = nullptr;
    std::optional<int> close_waiting_;  // a close asked for during an engine call
    bool own_call_ = false;             // the engine call in hand is this window's
    int guard_listener_ = 0;
    struct Wait {
        QString caption;
        int position = 0;
        int maximum = 0;
    };
    QList<Wait> waits_;  // nested waits: a page load inside a command with a progress bar
};

}  // namespace qb
