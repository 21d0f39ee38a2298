#pragma once
// The web-shop exchange engine: what the bridge window owns, without the window.
// It holds the exchange configuration, loads the shop's pages, cuts their text
// into records, and keeps the online orders (netdb) and their lines
// (netgrammes) for the synchronisation cycle and the order-review window. One
// instance lives for the whole run, next to the data module.
//
// Everything runs on the user-interface thread. Every page wait processes
// pending events through the view (BridgeView::process_events), so timers and
// clicks run in the middle of a pass, as they always did.

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include "bridge/bridge_config.h"
#include "bridge/page_fetcher.h"
#include "bridge/pass_support.h"
#include "data/dataset.h"

class QTimer;

namespace qb {

class Tdbs;

// What the engine shows while it works. The window draws it; without a window
// nothing is shown and pending events are still processed.
class BridgeView {
public:
    virtual ~BridgeView() = default;
    // The wait panel with its caption, and a progress bar when maximum > 0.
    virtual void show_wait(const QString& /*caption*/, int /*position*/, int /*maximum*/) {}
    virtual void set_progress(int /*position*/) {}
    virtual void hide_wait() {}
    // Runs pending events (timers, clicks, repaints).
    virtual void process_events();
    // The "Εισαγωγή" button.
    virtual void set_import_enabled(bool /*enabled*/) {}
    // The engine has closed its tables: the window hides, with the result OK after an import.
    virtual void closed(bool /*ok*/) {}
};

// The record work of one page of customers or products (steps 2 and 3 of a
// download pass), which comes with those passes. A pass without a record
// handler is skipped whole: its page is neither read nor confirmed.
// A record that throws fails alone (RecordError names its code, field and
// value): it is logged with the page and its line number, the other records go
// on, and the page is not confirmed, so that the shop sends it again.
struct RecordPass {
    std::function<void()> begin;                       // before the first record
    std::function<bool(const QString& record)> record; // one line from line 2 on; false: not counted
    std::function<void()> end;                         // after the last record, before the confirmation
    int taken = 0;  // records the last pass stored; the record handler counts them
    int failed = 0; // records of the last pass that failed or were rejected
    int failure_code = 0;  // location code of their log lines
    QString kind;          // what a record is, for the log: "customer", "item"
};

// Why one record of a shop page cannot be taken over. The record fails alone.
class RecordError : public std::runtime_error {
public:
    RecordError(const QString& field, const QString& value, const QString& reason)
        : std::runtime_error(reason.toStdString()), field(field), value(value) {}
    QString key;    // the order id, customer or item code, when known
    QString field;  // the page field or the column, empty when unknown
    QString value;
    QString page;   // the page the record is on, when known
    int line = 0;   // the record's line on that page
};

// A record of a shop page that was left out, and why.
struct RecordProblem {
    QString page;     // the page's address, keys masked
    int line = 0;     // the record's line on the page, from 1
    QString kind;     // "order", "customer", "item"
    QString key;      // its order id or code
    QString field;
    QString value;
    QString reason;
    // The log's detail: page, line, record, field, value cut to 80 characters, reason.
    QString text() const;
};

// Location codes of the log lines about shop pages and records.
inline constexpr int log_order_failed = 4401;
inline constexpr int log_customer_failed = 4411;
inline constexpr int log_item_failed = 4412;
inline constexpr int log_record_rejected = 4413;
inline constexpr int log_unreadable_date = 4414;
inline constexpr int log_order_id_skipped = 4415;
inline constexpr int log_order_waiting = 4416;
inline constexpr int log_shop_unreachable = 4417;

// Which order commands the configuration offers: a window shows a button for each.
struct OrderCommands {
    bool reset = false;     // "Επαναφορά", when deletetmp is set
    bool cancel = false;    // "Ακύρωση", when cancelorder is set
    bool complete = false;  // "Ολοκλήρωση", when confirmorder is set
};

// Display formats of the number fields, from the data module's decimal places.
struct DisplayFormats {
    QString shipcost, paycost, discount;  // netdb
    QString quantity, price, vat, line_discount;  // netgrammes
    // The format of a field of netdb or netgrammes; empty for fields shown as they are.
    QString of(const QString& table, const QString& field) const;
};
// A number in a display format such as "0.00": the decimals the format gives,
// the regional decimal separator.
QString FormatDisplayNumber(const QString& format, double value);

// An order as a printed form sees it: every field of the order, its own lines
// and the customer who ordered, each as field name -> display text.
struct PrintedOrder {
    QList<QPair<QString, QString>> order;
    QList<QList<QPair<QString, QString>>> lines;
    QList<QPair<QString, QString>> customer;  // empty when the customer is not in the database
};

class Tbridge_eidwn {
public:
    // fetcher: how pages are loaded (QtNetwork when none is given); view: may be null.
    explicit Tbridge_eidwn(Tdbs& dbs, std::unique_ptr<PageFetcher> fetcher = nullptr, BridgeView* view = nullptr);
    ~Tbridge_eidwn();
    Tbridge_eidwn(const Tbridge_eidwn&) = delete;
    Tbridge_eidwn& operator=(const Tbridge_eidwn&) = delete;

    void set_view(BridgeView* view);

    // ---- configuration and life cycle ----------------------------------------
    BridgeConfig config;
    bool only_once = false;  // cleared by the main window before it shows the bridge
    DisplayFormats display_formats;

    // Creation: "vatincluded" and the default unit.
    void FormCreate();
    // First activation: the whole configuration, once per showing; closes itself
    // 500 ms later. A setting that cannot be converted raises ConversionError and
    // leaves the rest unread.
    void FormActivate();
    // Closing: the tables close; every pass reopens them when it needs them.
    void FormClose();
    OrderCommands order_commands() const;
    // The order grid was resized: its width is stored for the next run.
    void store_order_grid_width(int order_grid_width);
    bool close_timer_active() const;
    // The review showing stays open: no closing half a second after activation.
    void stop_close_timer();
    // The text a grid or a printed form shows for a field of netdb or netgrammes.
    QString display_text(const Dataset& table, int row, int field) const;

    // ---- pages ------------------------------------------------------------------
    static constexpr int wait_rounds = 101;
    int wait_round_ms = 200;  // tests shorten it
    bool ieloaded = false;
    QStringList page_lines;  // the lines of the last record page

    // Starts loading url, encoded first when encode is set; step names the work
    // in log lines.
    void navigate(const QString& url, bool encode = true, const QString& step = QString());
    // Waits for the load to end: true when it did, false after wait_rounds rounds.
    bool wait_ie();
    // Loads the urls (encoded first) side by side and waits for them all, as long
    // as wait_ie() waits for one; each that fails or times out is logged, step
    // naming the work. The pages come in the order of urls.
    std::vector<PageResult> load_together(const QStringList& urls, const QString& step);
    // The page of the last load, with how it ended.
    const PageResult& last_page() const { return fetcher_->page(); }
    // Loads that failed or timed out so far, and how the last of them failed
    // ("step: reason"): a shop that could not be reached is not a shop without orders.
    int failed_loads = 0;
    QString last_failure;
    // The page fetch: caption, the empty page, the URL; returns the page text after
    // the entity replacements (a failed load gives an empty text).
    QString fetch_page(const QString& caption, const QString& url, bool encode);
    // The same, with the text cut into page_lines's lines.
    void fetch_lines(const QString& caption, const QString& url, bool encode);
    // The normalisation of every text field from the shop.
    QString if_kefalaia(const QString& text) const;

    // One download pass: customers, products, the order list.
    void load_data_from_net();
    RecordPass customers_pass;
    RecordPass products_pass;

    // ---- what the last pass could not read -------------------------------------------
    // A page that failed (no answer in time, an HTTP or network error, cut short)
    // is not an empty page: nothing may be imported or confirmed on its account.
    bool order_list_failed = false;  // the order list could not be loaded
    bool order_list_read = false;    // the order list was loaded and read in this pass
    bool all_lines_failed = false;   // list mode: the lines page of all orders could not be loaded
    QList<RecordProblem> order_problems;  // orders of the list that failed, not listed
    int skipped_order_ids = 0;           // records whose order id is not all digits
    // Lines of an order that failed or were rejected: that order is not imported.
    QHash<QString, RecordProblem> line_problems;
    // The order list's page, keys masked, and why it failed.
    QString order_list_page;
    QString order_list_error;

    // A line of the disk log from the exchange: user, "e-shop", detail, code.
    void log_line(const QString& detail, int code);
    // The same, once per run for one detail: a shop keeps listing what it sent.
    void warn_once(const QString& detail, int code);

    // ---- orders ---------------------------------------------------------------------
    Dataset netdb;
    Dataset netgrammes;
    QStringList id_map;     // "old code|code kept in its place", left by the customer pass
    QStringList import_lines;  // the import's list-file lines, then its summary

    // The lines page: per order (one_order, for the current order) or all at once.
    void load_grammes();
    // The customer code in an order file name, by grabtype.
    QString kwdikos(const QString& file_name) const;
    struct Customer {
        QString code;
        QString name;  // empty when the customer was found nowhere
    };
    // A shop's customer code as the ERP knows it, through id_map when needed.
    Customer resolve_customer(const QString& code);

    // Opens the current order: its lines into netgrammes, plus the charge lines in list mode.
    void open_selected();
    // After open_selected: its lines could not be loaded (the page failed).
    bool lines_failed = false;
    // After open_selected: the lines the shop listed, charge lines not counted.
    int product_lines = 0;
    // After open_selected: the page its lines came from.
    QString lines_page;
    // Writes the selected orders' lines to the list file and closes with OK.
    void insert_doc();
    bool import_enabled = false;
    bool modal_result_ok = false;

    // ---- sorting and selection of the order list ----------------------------
    QString order_way_part;  // direction word of the next title click
    // A title click: sorts netdb by field and returns the arrow to show
    // ("sort_img_down" or "sort_img_up").
    QString sort_orders_by(const QString& field);
    Dataset::Bookmark startofclick = 0;  // the row the last click landed on
    QSet<Dataset::Bookmark> selected_orders;
    void select_order(Dataset::Bookmark row, bool selected = true);
    bool order_selected(Dataset::Bookmark row) const { return selected_orders.contains(row); }
    // A Shift click: the rows from startofclick down to the current one become the selection.
    void select_range_to_current();
    // The rows of the selected orders, in the order of the table.
    std::vector<int> selected_rows();

    // ---- order commands, search, printing ----------------------------------------
    // "Ολοκλήρωση" and "Ακύρωση": each selected order's URL loaded on the shop;
    // one order reloads the list, several close the window.
    void complete_orders();
    void cancel_orders();
    // "Επαναφορά": asks first; the shop's reset page, every item's shop flag cleared, the list reloaded.
    void reset_orders();
    // The search over the order list: one press of the find dialog.
    int FSelPos = 0;
    bool found_word = false;
    void start_search();
    // True when a row was found (now current and opened); otherwise message
    // says that the search ran past the last row, and the next press starts over.
    bool search_orders(const QString& text, QString* message);
    // The print: keeps only the selected orders in netdb and gives each with its
    // own lines and its customer. Empty when no order is selected.
    QString prevcustid;
    std::vector<PrintedOrder> prepare_print();

private:
    void run_order_command(const std::function<QString()>& url_of_current_order, const QString& step);
    void close_now(bool ok);
    void log_failed_load();
    bool log_failed_load(const PageResult& page, const QString& url, const QString& step);
    bool page_failed() const;
    QString page_error() const;
    // Why the record at index has more fields than the header line; empty when it has not.
    QString rejected(const QStringList& lines, qsizetype index, const QString& page, const QString& what);
    void set_date(Dataset& table, const char* field, const QString& text, const QString& orderid);
    void load_lines(const QStringList& lines, qsizetype end, bool empty_vat_is_zero, const QString& page,
                    const QString& only_order);
    void count_product_lines();
    void check_customer_code(const QString& field, const QString& code);
    const PageResult& load_page(const QString& caption, const QString& url, bool encode);
    void run_record_pass(RecordPass& pass, const QString& url, const QString& caption, bool encode,
                         const QString& confirm_url, const QString& confirm_caption);
    void load_orders();
    void load_folder_orders();
    void load_list_orders();
    void append_order_line(const QString& line, bool empty_vat_is_zero, const QString& orderid, RecordProblem& problem);
    void add_charge_lines();
    QString display_name();  // of the current row of the customers query
    void add_list_line(bool last_without_separator);
    void open_tables();
    BridgeConfig::Reader settings_reader();

    Tdbs& dbs_;
    std::unique_ptr<PageFetcher> fetcher_;
    BridgeView* view_;
    std::unique_ptr<QTimer> close_timer_;
    QString load_url_;   // what the current load is, for its log line
    QString load_step_;
    bool load_reported_ = true;
    ColumnWidths widths_;
    QSet<QString> warned_;  // warnings given in this run: a shop that keeps listing a record is told once
};

}  // namespace qb
