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
// An order's lines are loaded before its unit of work starts (the unit only
// writes, and a conflict retry writes again from the same lines). An order whose
// lines could not be loaded, or for which the shop lists no product lines, gets
// no document: it waits for a later cycle.

#include <functional>
#include <QString>
#include <QStringList>

#include "bridge/pass_support.h"

namespace qb {

class Tdbs;
class Tbridge_eidwn;
class Calculations;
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
};

class SyncCycle {
public:
    SyncCycle(Tdbs& dbs, Tbridge_eidwn& bridge, Calculations& calc, const ConnectorSettings& settings);

    // One cycle; refuses (ran = false) while another one runs.
    CycleReport get_documents();
    bool running() const { return running_; }

    // The progress bar: position and maximum (maximum 0: hidden).
    std::function<void(int position, int maximum)> progress;
    // Pending window events, every tenth order.
    std::function<void()> process_events;
    // Asked between orders: true ends the cycle after the order in hand.
    std::function<bool()> stop_requested;

private:
    enum class Outcome { Imported, Reimported, Skipped, Waiting, Failed };
    void walk_orders(CycleReport& report);
    Outcome import_order(CycleReport& report);
    void choose_document_type(const QString& comment);
    bool find_document(const QVariant& type, const QString& sxetika);
    Outcome wait_for_lines(const QString& orderid, const QString& reason);
    void write_lines();
    void store_totals();
    void confirm_to_shop();
    void write_stock_figures();

    Tdbs& dbs_;
    Tbridge_eidwn& bridge_;
    Calculations& calc_;
    const ConnectorSettings& settings_;
    bool running_ = false;
    ColumnWidths widths_;
};

// The confirmation URL of a document: the markers filled (any letter case),
// then the order id (the reference without the prefix) appended.
QString confirmation_url(const QString& confirmorder, const QString& shipping_title, const QString& doc_type,
                         const QString& sxetika, const QString& internetvarconnect);

}  // namespace qb
