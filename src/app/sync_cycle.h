#pragma once
// One synchronisation cycle: a download pass against the shop, then every online
// order becomes a numbered sales document with its lines, stock movements and
// totals; the shop is told, and the stock figures of the order's items are
// written into the item table and sent back.
//
// Each order's database work is one unit of work: its document, the counter,
// its lines and movements and its totals are committed together before the shop
// is told, or not at all. The document's number is taken from its type's
// counter as the unit's last step, just before the commit, so that the counter
// row is held for a moment only (the ERP's own workstations save documents of
// the same types). Two workstations never give one number twice nor import one
// order twice: the second to take the counter meets the first one's commit as
// a conflict, runs its unit again and finds the document then. An order
// that fails is rolled back, logged and reported, and the cycle goes on with the
// next one; a database that is gone ends the cycle.
//
// The cycle is one engine call (bridge/engine_guard.h): it is refused while the
// order-review window works on the engine, and nothing else runs inside it.
//
// An order is a value from the engine's order list (online_order.h) and its
// steps take their inputs as arguments. Its lines are loaded before its unit of work starts (the
// unit only writes, and a conflict retry writes again from the same lines). An
// order whose lines could not be loaded, or for which the shop lists no product
// lines, gets no document: it waits for a later cycle.
//
// What the shop must hear goes through the outbox (outbox.h): a confirmation is
// queued inside the order's unit of work, before its commit, and sent after it;
// whatever the shop did not take is sent again at the start of the next cycle.

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "app/cycle_report.h"
#include "app/document_places.h"
#include "app/history.h"
#include "bridge/online_order.h"
#include "bridge/order_list.h"
#include "app/outbox.h"
#include "bridge/pass_support.h"

namespace qb {

class CycleWatch;
struct CycleProgress;
class DataModule;
class FileError;
class ShopDeliveries;
class ShopExchange;
struct PageResult;
class Calculations;
class Dataset;
struct ConnectorSettings;

class SyncCycle {
public:
    SyncCycle(DataModule& dbs, ShopExchange& bridge, Calculations& calc, const ConnectorSettings& settings);
    ~SyncCycle();

    // One cycle; refused (ran = false) while the engine runs another call:
    // another cycle, or the order-review window's pass or commands.
    CycleReport get_documents();

    // The progress bar: position and maximum (maximum 0: hidden).
    std::function<void(int position, int maximum)> progress;
    // Pending window events, every tenth order.
    std::function<void()> process_events;
    // Asked between orders: true ends the cycle after the order in hand.
    std::function<bool()> stop_requested;
    // Where the cycle is, after each change while it runs (cycle_progress.h);
    // told on the cycle's watch thread, not the caller's.
    std::function<void(const CycleProgress&)> on_progress;
    // How the program runs, for the history: "tray", "once" or "headless".
    QString mode = QStringLiteral("tray");

private:
    enum class Outcome { Imported, Reimported, Skipped, Waiting, Failed };
    void run(CycleReport& report);
    void run_passes(CycleReport& report);
    void walk_orders(const OrderList& list, CycleReport& report);
    Outcome import_order(OnlineOrder& order, CycleReport& report);
    // The steps of an order's import, in the order they run.
    // The type the order is imported as; named says whether its comment chose it.
    QVariant choose_document_type(const QString& comment, bool& named);
    // The order's document, by reference and, when valid, type.
    bool find_document(const QString& sxetika, const QVariant& type);
    std::optional<Outcome> take_lines(OnlineOrder& order, CycleReport& report);
    Outcome wait_for_lines(const QString& orderid, const QString& reason);
    // The order's document: a new one of the chosen type, or the one imported
    // before (type: the document's own).
    Outcome start_document(const QVariant& chosen, const QVariant& looked_up, const QString& sxetika, QVariant& type);
    void write_header(const OnlineOrder& order, const QVariant& type, const QString& sxetika);
    void check_widths(const Dataset& row, const QString& page, int line);
    QVariant customer_id(const QString& code);
    void choose_methods(const QString& comment);
    void number_document(const QVariant& type);
    void write_lines(const QVariant& document, const std::vector<OnlineOrderLine>& lines);
    void write_line(const QVariant& document, const OnlineOrderLine& line, int position);
    void store_totals(const QVariant& type);
    QString queue_confirmation();
    void add_old_line_items(const QVariant& document, QList<Outbox::Item>& items);
    void complete_order(const OnlineOrder& order, const QString& reference, const QList<Outbox::Item>& items,
                        CycleReport& report);
    void confirm_again(const QString& orderid, CycleReport& report);
    std::function<void(Outbox::Answer)> told_of(const QString& reference, CycleReport& report);
    // Analyses the items and writes their figures; the figures for the shop.
    QList<Outbox::Entry> write_stock_figures(const QList<Outbox::Item>& items);
    void send_outbox(CycleReport& report);
    void outbox_unusable(CycleReport& report, const FileError& e);
    void send_stock_figures(const QList<Outbox::Entry>& figures);
    Outbox::Answer answer_of(const Outbox::Entry& entry, const PageResult& page);
    static QString outbox_key(Outbox::Kind kind, const QString& key);
    QString outbox_reason(Outbox::Kind kind, const QString& key) const;
    void keep_in_history(const CycleReport& report);
    // A document of the reference (and type, when valid), other than other_than when valid.
    bool has_document(const QString& reference, const QVariant& type = QVariant(), const QVariant& other_than = QVariant());
    // The document type an order's comment names, invalid when it names none.
    QVariant named_document_type(const QString& comment) const;
    const DocumentPlaces& document_places();

    DataModule& dbs_;
    ShopExchange& bridge_;
    Calculations& calc_;
    const ConnectorSettings& settings_;
    QString order_list_page_;  // where the orders and the lines in hand come from, for messages
    QString lines_page_;
    ColumnWidths widths_;
    QHash<qint64, QString> shop_codes_;  // the order in hand: item serial -> the code its line gave
    std::unique_ptr<Outbox> outbox_;
    ShopDeliveries* deliveries_ = nullptr;  // of the orders of the walk in hand
    CycleWatch* watch_ = nullptr;           // of the cycle in hand
    History history_;
    QHash<QString, QString> outbox_reasons_;  // why an entry was not taken in this cycle
    CycleReport::Order* order_outcome_ = nullptr;  // of the order in hand
    int delivered_ = 0;
    std::optional<DocumentPlaces> places_;  // read by the cycle's first order that needs them
};

// The confirmation URL of a document, encoded: the markers filled (any letter
// case), then the order id (the reference without the prefix) appended;
// values in the bytes of charset.
QString confirmation_url(const QString& confirmorder, const QString& shipping_title, const QString& doc_type,
                         const QString& sxetika, const QString& internetvarconnect, const QByteArray& charset);

}  // namespace qb
