#pragma once
// One synchronisation cycle: a download pass against the shop, then every online
// order becomes a numbered sales document with its lines, stock movements and
// totals; the shop is told, and the stock figures of the order's items are
// written into the item table and sent back.
//
// Each order's database work is one unit of work: its document, the counter,
// its lines and movements and its totals are committed together before the shop
// is told, or not at all. The document type's row is locked for the unit, so two
// workstations never give one number twice nor import one order twice. An order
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
#include <QString>
#include <QStringList>
#include <QVariant>

#include "app/document_places.h"
#include "bridge/online_order.h"
#include "bridge/order_list.h"
#include "app/outbox.h"
#include "bridge/pass_support.h"

namespace qb {

class DataModule;
class FileError;
class ShopExchange;
struct PageResult;
class Calculations;
class Dataset;
struct ConnectorSettings;

struct CycleReport {
    int customers = 0;     // customers taken over from the shop's page
    int products = 0;      // stock items taken over from the shop's page
    int listed = 0;        // orders in the order list
    int imported = 0;      // new documents
    int reimported = 0;    // imported again over their document (modify_old)
    int skipped = 0;       // already a document, modify_old off; or no order id, or one not all digits
    int waiting = 0;       // left for a later cycle: their lines could not be loaded, or the shop listed none
    int customers_failed = 0;  // customer records left out; their page is not confirmed
    int products_failed = 0;   // item records left out; their page is not confirmed
    bool shop_unreachable = false;  // an order page could not be loaded (the list: nothing was imported)
    struct Failure {
        QString orderid;
        QString error;
    };
    QList<Failure> failed;
    QStringList documents;  // "type series number  order id" of each document written
    QString fatal;          // what ended the cycle early, empty when it ran to the end
    bool ran = false;       // false when a cycle was already running
    bool connection_lost = false;  // the database could not be reached (after one reconnect): the cycle ended there
    QString shop_error;     // how a page of the download pass failed; empty when the shop answered
    int delivered = 0;      // confirmations and stock figures the shop took in this cycle
    int outbox_waiting = 0; // confirmations and stock figures still in the outbox, for the next cycle
    int dropped = 0;        // waiting confirmations of orders whose document was never committed
    QString outbox_unusable;  // why the outbox could not be read or written: the orders wait
};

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

private:
    enum class Outcome { Imported, Reimported, Skipped, Waiting, Failed };
    void run(CycleReport& report);
    void run_passes(CycleReport& report);
    void walk_orders(const OrderList& list, CycleReport& report);
    Outcome import_order(OnlineOrder& order, CycleReport& report);
    // The steps of an order's import, in the order they run.
    QVariant choose_document_type(const QString& comment);
    bool find_document(const QString& sxetika);
    std::optional<Outcome> take_lines(OnlineOrder& order, CycleReport& report);
    Outcome wait_for_lines(const QString& orderid, const QString& reason);
    // The order's document: a new one of the chosen type, or the one imported
    // before (type: the document's own); locks the chosen type's row.
    Outcome start_document(const QVariant& chosen, const QString& sxetika, QVariant& type);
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
    void confirm_to_shop(const QString& reference);
    void write_stock_figures(const QList<Outbox::Item>& items);
    void send_outbox(CycleReport& report);
    void outbox_unusable(CycleReport& report, const FileError& e);
    void send_stock_figures(const QList<Outbox::Entry>& figures);
    Outbox::Answer answer_of(const PageResult& page);
    bool has_document(const QString& reference);
    const DocumentPlaces& document_places();

    DataModule& dbs_;
    ShopExchange& bridge_;
    Calculations& calc_;
    const ConnectorSettings& settings_;
    QString order_list_page_;  // where the orders and the lines in hand come from, for messages
    QString lines_page_;
    ColumnWidths widths_;
    std::unique_ptr<Outbox> outbox_;
    int delivered_ = 0;
    std::optional<DocumentPlaces> places_;  // read by the cycle's first order that needs them
};

// The confirmation URL of a document, encoded: the markers filled (any letter
// case), then the order id (the reference without the prefix) appended;
// values in the bytes of charset.
QString confirmation_url(const QString& confirmorder, const QString& shipping_title, const QString& doc_type,
                         const QString& sxetika, const QString& internetvarconnect, const QByteArray& charset);

}  // namespace qb
