#pragma once
// The web-shop exchange engine. It holds the exchange configuration, loads the
// shop's pages, cuts their text into records, and gives what it read as values:
// the order list of a download pass, an order's lines, the shop's answers to
// order commands. It also keeps the online orders (netdb) and their lines
// (netgrammes) as tables, which the order-review window shows; selection,
// sorting direction and search position are the window's. One instance lives
// for the whole run, next to the data module.
//
// Everything runs on the user-interface thread. Every page wait processes
// pending events through the view (ExchangeView::process_events), so timers and
// clicks run in the middle of a pass: whoever calls the engine holds its guard
// (engine_guard.h), so that no other engine call runs inside it.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include "bridge/bridge_config.h"
#include "bridge/engine_guard.h"
#include "bridge/online_order.h"
#include "bridge/order_list.h"
#include "bridge/url_encode.h"
#include "bridge/page_fetcher.h"
#include "bridge/pass_support.h"
#include "data/dataset.h"
#include "data/log_codes.h"

namespace qb {

class DataModule;

// What the engine shows while it works. The window draws it; without a window
// nothing is shown and pending events are still processed.
class ExchangeView {
public:
    virtual ~ExchangeView() = default;
    // The wait panel with its caption, and a progress bar when maximum > 0.
    virtual void show_wait(const QString& /*caption*/, int /*position*/, int /*maximum*/) {}
    virtual void set_progress(int /*position*/) {}
    virtual void hide_wait() {}
    // Runs pending events (timers, clicks, repaints).
    virtual void process_events();
};

// The record work of one page of customers or products (steps 2 and 3 of a
// download pass), which comes with those passes. A pass without a record
// handler is skipped whole: its page is neither read nor confirmed.
// A record that throws fails alone (RecordError names its code, field and
// value): it is logged with the page and its line number, the other records go
// on, and the page is not confirmed, so that the shop sends it again.
struct RecordPass {
    std::function<void()> begin;                       // before the first record
    std::function<bool(const QString& record)> record; // one line from line 2 on; false: skipped (no code)
    std::function<void()> end;                         // after the last record, before the confirmation
    bool progress_on_skipped = false;  // a skipped record moves the progress bar too
    LogCode failure_code = LogCode::order_failed;  // location code of the log lines of failed records
    QString kind;                                  // what a record is, for the log: "customer", "item"
    int fields_read = 0;  // fields a record has (a line 1 with fewer is no header of fields)
};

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
// and the customer who ordered, each as field name -> display text. The order
// also carries its totals as its document gets them: "total_net", "total_vat",
// "total_gross" (all lines, charges included) and "total_charges" (the gross of
// its charge lines: shipping, payment method, discount).
struct PrintedOrder {
    QList<QPair<QString, QString>> order;
    QList<QList<QPair<QString, QString>>> lines;
    QList<QPair<QString, QString>> customer;  // empty when the customer is not in the database
};

// What one pass of customer or product records did.
struct RecordPassCount {
    int taken = 0;   // records stored
    int failed = 0;  // records that failed or were rejected: the page is not confirmed
    // The first of them with why (at most max_refused: a page of junk stays small).
    QList<RecordProblem> refused;
    static constexpr int max_refused = 100;
    void refuse(RecordProblem problem)
    {
        ++failed;
        if (refused.size() < max_refused)
            refused.append(std::move(problem));
    }
};

// One download pass: customers, products, the order list.
struct DownloadResult {
    RecordPassCount customers;
    RecordPassCount products;
    OrderList orders;
    QString shop_error;  // how the last page of the pass that failed did ("step: reason"); empty when all loaded
    // What ended the pass early (a lost database); the counts hold what was stored until then.
    std::exception_ptr failure;
    // Rethrows what ended the pass early, for callers that stop there.
    void rethrow_failure() const
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

// An order's lines as the shop gave them.
struct OrderLines {
    bool failed = false;  // the page could not be loaded or read whole
    QString error;        // why, when failed
    QString page;         // where they came from, keys masked
    std::optional<RecordProblem> problem;  // a line of the order failed or was rejected: no import
    int product_lines = 0;                 // the lines the shop listed, charge lines not counted
    std::vector<OnlineOrderLine> lines;    // with the charge lines of list mode
};

// How the shop answered an order command (complete, cancel, reset).
struct CommandAnswer {
    QString orderid;  // empty for the reset
    bool loaded = false;
    QString error;    // why the page failed; empty when it loaded
};

class ShopExchange {
public:
    // fetcher: how pages are loaded (QtNetwork when none is given); view: may be null.
    explicit ShopExchange(DataModule& dbs, std::unique_ptr<PageFetcher> fetcher = nullptr, ExchangeView* view = nullptr);
    ~ShopExchange();
    ShopExchange(const ShopExchange&) = delete;
    ShopExchange& operator=(const ShopExchange&) = delete;

    void set_view(ExchangeView* view);
    // Admits one engine call at a time: the cycle, the review window's pass,
    // its commands and its closing never run inside each other.
    EngineGuard& guard() { return guard_; }

    // ---- configuration ----------------------------------------------------------------
    const BridgeConfig& config() const { return config_; }
    BridgeConfig& edit_config() { return config_; }  // tests and benches point it elsewhere
    const DisplayFormats& display_formats() const { return display_formats_; }
    // The whole configuration and the display formats, once per run: the cycle
    // and the review window use the same one, and a change to the files takes
    // effect at the next start. A setting that cannot be converted raises
    // ConversionError and leaves the rest unread.
    void read_configuration();
    // The items table read afresh and the VAT rates open, for a review.
    void prepare_tables();
    // The order tables close; every pass reopens them when it needs them.
    void close_tables();
    OrderCommands order_commands() const;
    // The text a grid or a printed form shows for a field of netdb or netgrammes.
    QString display_text(const Dataset& table, int row, int field) const;
    // The record work of the customers and products pages (shop_passes.h).
    void set_record_passes(RecordPass customers, RecordPass products);
    // Codes the customer pass merged away: "old code|code kept in its place".
    void set_merged_codes(const QStringList& lines) { id_map_ = lines; }
    const QStringList& merged_codes() const { return id_map_; }

    // ---- pages ------------------------------------------------------------------------
    // A URL to the shop from configured text and values (url_encode.h), values
    // in the bytes of "urlcharset".
    ShopUrl shop_url() const { return ShopUrl(config_.urlcharset.toLatin1()); }
    static constexpr int wait_rounds = 101;
    void set_wait_round_ms(int ms) { wait_round_ms_ = ms; }  // tests shorten the wait
    // Asked while a page loads: true gives the load up (SIGTERM, Exit), and the
    // page counts as failed, so the order in hand is left for the next cycle.
    void set_stop_requested(std::function<bool()> stop) { fetcher_->give_up = std::move(stop); }
    // Loads url (encoded already, as shop_url() encodes) and waits for it, as
    // long as a page may take; step names the work in log lines. The page,
    // however the load ended.
    PageResult load(const QString& url, const QString& step);
    // Loads the urls (encoded already) side by side and waits for them all, as long
    // as one load may take; each that fails or times out is logged, step naming
    // the work. The pages come in the order of urls.
    std::vector<PageResult> load_together(const QStringList& urls, const QString& step);
    // A load (encoded already) that runs while the caller works on, given as long
    // as a page may take; see PageFetcher. Its result is taken with
    // take_background(), which logs a failure with step naming the work.
    PageFetcher::BackgroundLoad start_background(const QString& url) const
    {
        return fetcher_->start_background(url, wait_rounds * wait_round_ms_);
    }
    std::optional<PageResult> take_background(PageFetcher::BackgroundLoad load, const QString& url, const QString& step);
    void idle_background(int ms) const { fetcher_->idle_background(ms); }
    void stop_background() const { fetcher_->stop_background(); }
    bool giving_up() const { return fetcher_->give_up && fetcher_->give_up(); }
    // The lines pages of these orders start loading now, beside the work, where
    // each order has a page of its own; opening such an order later takes its
    // page from there. drop_pages_ahead() forgets the ones not used.
    void fetch_lines_ahead(const QStringList& orderids);
    bool lines_fetched_ahead() const
    {
        return config_.dirtype == 1 && !config_.selectedorder.isEmpty() && config_.one_order && fetcher_->loads_beside();
    }
    void drop_pages_ahead();
    // The page fetch: caption, the empty page, the URL; returns the page text after
    // the entity replacements (a failed load gives an empty text).
    QString fetch_page(const QString& caption, const QString& url, bool encode);
    // The same, cut into the page's lines.
    // A page without its end mark (pageend, when set), or, with record_fields,
    // one that ends inside a line shorter than a record, is a page cut short:
    // a failed page, no lines.
    QStringList fetch_lines(const QString& caption, const QString& url, bool encode, int record_fields = 0);
    // The normalisation of every text field from the shop.
    QString normalise_shop_text(const QString& text) const;

    // One download pass: customers, products, the order list. The orders also
    // fill netdb (and, in list mode, netgrammes) for the review window.
    DownloadResult download_pass();

    // A line of the disk log from the exchange: user, "e-shop", detail, code.
    void log_line(const QString& detail, LogCode code);
    // The same, once per run for one detail: a shop keeps listing what it sent.
    void warn_once(const QString& detail, LogCode code);

    // ---- orders -----------------------------------------------------------------------
    Dataset netdb;
    Dataset netgrammes;

    // The customer code in an order file name, by grabtype.
    QString customer_code_of_file(const QString& file_name) const;
    struct Customer {
        QString code;
        QString name;  // empty when the customer was found nowhere
    };
    // A shop's customer code as the ERP knows it, through the merged codes when needed.
    Customer resolve_customer(const QString& code);

    // Opens an order of netdb (its row becomes current): its lines into netgrammes,
    // plus the charge lines in list mode, and returns them.
    OrderLines open_order_at(int row);
    // The same for an order of the last list, found by its id (and list line).
    OrderLines open_order(const OnlineOrder& order);
    // Writes the orders' lines to the list file and returns its summary lines;
    // the first of them is the file's summary, as the calling program reads it.
    QStringList import_orders(const std::vector<int>& rows);

    // The rows of netdb sorted by a field.
    void sort_orders(const QString& field, bool ascending);
    // The first row from `from` on whose order id, name, comment or customer
    // contains text (folded: a Greek word also finds its Latin look-alike); -1 when none.
    int find_order(const QString& text, int from) const;

    // ---- order commands, printing -------------------------------------------------------
    // "Ολοκλήρωση" and "Ακύρωση": each order's URL loaded on the shop; the
    // answers in the order of the ids.
    std::vector<CommandAnswer> complete_orders(const QStringList& orderids);
    std::vector<CommandAnswer> cancel_orders(const QStringList& orderids);
    // Of the given orders, those the ERP holds no document for (by their
    // reference, the order id after internetvarconnect), in the given order.
    QStringList orders_without_document(const QStringList& orderids);
    // "Επαναφορά": the shop's reset page, and when the shop took it every
    // item's shop flag cleared. The window asks first.
    // None when no reset page is configured.
    std::optional<CommandAnswer> reset_orders();
    // The print: keeps only the given rows in netdb and gives each order with its
    // own lines and its customer.
    std::vector<PrintedOrder> prepare_print(const std::vector<int>& rows);

private:
    CommandAnswer command_answer(const QString& orderid, const QString& url, const PageResult& page);
    std::vector<CommandAnswer> run_order_command(const QStringList& orderids,
                                                 const std::function<QString(const QString& orderid)>& url_of,
                                                 const QString& step);
    void start_load(const QString& url, bool encode, const QString& step);
    bool wait_for_page();
    void log_failed_load();
    bool log_failed_load(const PageResult& page, const QString& url, const QString& step);
    bool page_failed() const;
    QString page_error() const;
    // The page in view, loaded whole, is a failed page all the same: why, in the log.
    void refuse_page(const QString& caption, const QString& reason);
    const PageResult& load_page(const QString& caption, const QString& url, bool encode);
    void run_record_pass(RecordPass& pass, const QString& url, const QString& caption, bool encode,
                         const QString& confirm_url, const QString& confirm_caption, RecordPassCount& count);
    OrderList load_orders();
    OrderList load_folder_orders();
    OrderList load_list_orders();
    void fill_order_table(const OrderList& list);
    void load_order_lines(const QString& only_order);
    void load_lines(const QStringList& lines, qsizetype end, bool empty_vat_is_zero, const QString& page,
                    const QString& only_order);
    void append_order_line(const QString& line, bool empty_vat_is_zero, const QString& orderid, RecordProblem& problem,
                           const OrderListContext& context);
    void add_charge_lines();
    int count_product_lines();
    bool is_charge_line(int row) const;  // of netgrammes: shipping, payment method or discount
    // The totals of the order whose lines netgrammes holds, as display texts.
    QList<QPair<QString, QString>> order_totals();
    void add_list_line(QStringList& list, bool last_without_separator);
    void open_tables();
    OrderListContext order_list_context();

    DataModule& dbs_;
    std::unique_ptr<PageFetcher> fetcher_;
    std::map<QString, PageFetcher::BackgroundLoad> ahead_;  // lines pages loading ahead, by URL
    QString lines_url(const QString& orderid) const;
    ExchangeView* view_;
    EngineGuard guard_;
    BridgeConfig config_;
    DisplayFormats display_formats_;
    RecordPass customers_pass_;
    RecordPass products_pass_;
    int wait_round_ms_ = 200;
    bool page_loaded_ = false;
    QStringList id_map_;
    QString last_failure_;  // how the last page that failed did ("step: reason")
    QString page_refused_;  // why the page in view, loaded whole, does not count: cut short, or no page of records
    QString load_url_;   // what the current load is, for its log line
    QString load_step_;
    bool load_reported_ = true;
    // From the last order list of list mode: whether its lines page failed, and
    // the lines of each order that failed or were rejected.
    QHash<QString, QByteArray> folder_links_;  // folder mode: each order file's link, as the listing wrote it
    bool all_lines_failed_ = false;
    QString all_lines_error_;
    QString all_lines_page_;
    QHash<QString, RecordProblem> line_problems_;
    ColumnWidths widths_;
    QSet<QString> warned_;  // warnings given in this run: a shop that keeps listing a record is told once
};

}  // namespace qb
