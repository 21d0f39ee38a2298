#pragma once
// The order-review window: a view over the exchange engine. The order grid
// (orderlistgrid) and the line grid (orderlines) show the engine's netdb and
// netgrammes; the buttons call the engine's commands; the wait panel shows what
// the engine is doing. No exchange work happens here: without this window the
// engine runs the same (the headless runner uses it so).
//
// It is shown modally once at start-up, where the engine reads its
// configuration and closes it half a second later, and on the operator's
// request for review, without that closing and with a download pass.

#include <functional>

#include <QDialog>
#include <QTableView>

#include "bridge/bridge_eidwn.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;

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
};

// "Αναζήτηση στις γραμμές": searches downwards only.
class FindDialog : public QDialog {
public:
    explicit FindDialog(QWidget* parent);
    QLineEdit* find_text = nullptr;
    QPushButton* find_button = nullptr;
    std::function<void(const QString& text)> on_find;
};

class BridgeWindow : public QDialog, public BridgeView {
public:
    BridgeWindow(Tbridge_eidwn& bridge, Tdbs& dbs, QWidget* parent = nullptr);
    ~BridgeWindow() override;

    // The start-up showing: modal; the engine reads its configuration and closes it 500 ms later.
    void show_at_startup();
    // The operator's showing: not modal, no closing timer, a download pass so
    // the grid holds the shop's current orders. A window already shown is brought to the front.
    void open_for_review();

    // ---- the commands (button clicks) ----
    void BitBtn1Click();       // "Ολοκλήρωση"
    void BitBtn3Click();       // "Ακύρωση"
    void BitBtn4Click();       // "Επαναφορά"
    void BitBtn2Click();       // "Εισαγωγή"
    void print_buttonClick();  // "Εκτύπωση"
    void Action1Execute();     // Ctrl+F: the find dialog
    void FindDialog1Find(const QString& text);
    // Grid events.
    void orderlistgridCellClick(int row);
    void orderlistgridTitleClick(int column);

    // Tests show the preview's document through this instead of the modal preview.
    std::function<void(OrdersPrintPreview& preview)> preview_shown;

    // ---- components, named as the engine's documents name them ----
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* print_button = nullptr;
    QPushButton* BitBtn2 = nullptr;
    OrderGrid* orderlistgrid = nullptr;
    QSplitter* Splitter2 = nullptr;
    QTableView* orderlines = nullptr;
    WaitPanel* pw = nullptr;
    QProgressBar* pb = nullptr;
    FindDialog* FindDialog1 = nullptr;
    QAction* Action1 = nullptr;
    QAction* exit_action = nullptr;
    DatasetTableModel* orders_model() const { return orders_model_; }

    // ---- BridgeView ----
    void show_wait(const QString& caption, int position, int maximum) override;
    void set_progress(int position) override;
    void hide_wait() override;
    void process_events() override;
    void set_import_enabled(bool enabled) override;
    void closed(bool ok) override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void FormActivate();
    void apply_look();
    void size_columns(QTableView* grid);
    void lay_out_buttons();
    void place_right_buttons();
    void selection_to_engine();
    void selection_from_engine();
    void paint_selection();
    void report_error(const std::exception& error, const QString& activity);
    template <typename Work> void guarded(const QString& activity, Work work);

    Tbridge_eidwn& bridge_;
    Tdbs& dbs_;
    DatasetTableModel* orders_model_ = nullptr;
    DatasetTableModel* lines_model_ = nullptr;
    bool syncing_selection_ = false;
    QString sorted_field_;
    struct Wait {
        QString caption;
        int position = 0;
        int maximum = 0;
    };
    QList<Wait> waits_;  // nested waits: a page load inside a command with a progress bar
    bool focus_guard_connected_ = false;
};

}  // namespace qb
