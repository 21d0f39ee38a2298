#pragma once
// What one synchronisation cycle did: the counts of its summary, each order it
// worked on with what became of it, the records the shop's pages were refused
// for, and what still waits in the outbox. The headless runner prints it, the
// tray program shows it, and the history keeps it (history.h).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "bridge/record_problem.h"

namespace qb {

struct CycleReport {
    int customers = 0;     // customers taken over from the shop's page
    int products = 0;      // stock items taken over from the shop's page
    int listed = 0;        // orders in the order list
    int imported = 0;      // new documents
    int reimported = 0;    // imported again over their document (modify_old)
    int skipped = 0;       // already a document, modify_old off; or no order id, or one not all digits
    int waiting = 0;       // left for a later cycle: their lines could not be loaded, or the shop listed none
    int held = 0;          // orders, or their stock figures, that waited for a row a user of the ERP held: a later cycle
    int interrupted = 0;   // orders, or their stock figures, whose work the program's stop cancelled: the next run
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
    bool no_document_type = false;  // no document type is chosen: the orders wait

    // When and how the cycle ran: "tray", "once" or "headless".
    QString mode;
    QDateTime started, ended;
    // Each order of the list the cycle came to, in the list's order.
    struct Order {
        QString orderid;
        QString result;  // one of the results below
        QString document;  // "type series number" of the document written
        QString reason;    // why it waits, failed or was skipped
        QString field, value;  // of a failure, when it names them
        QString confirmation;  // "delivered", "waiting in the outbox: why"; empty when none was due
    };
    static constexpr const char* imported_result = "imported";
    static constexpr const char* reimported_result = "imported again";
    static constexpr const char* skipped_result = "skipped";
    static constexpr const char* waiting_result = "waiting";
    static constexpr const char* failed_result = "failed";
    QList<Order> orders;
    QList<RecordProblem> customers_refused, products_refused;
    // What waits in the outbox for the shop when the cycle ends, and why.
    struct Waiting {
        QString kind;  // "confirmation", "stock figure"
        QString key;   // the reference or the item code
        QString reason;
    };
    QList<Waiting> outbox;

    // Something failed or was left for later that the operator should look at:
    // the rule of exit status 1.
    bool failures() const
    {
        return !failed.isEmpty() || !fatal.isEmpty() || !shop_error.isEmpty() || shop_unreachable
               || customers_failed > 0 || products_failed > 0 || outbox_waiting > 0 || !outbox_unusable.isEmpty()
               || connection_lost || held > 0 || interrupted > 0 || no_document_type;
    }
    // One line: when, the mode, the counts, and what ended it early.
    QString summary() const
    {
        QString text = QStringLiteral("%1 %2: customers %3, products %4, orders listed %5, imported %6, waiting %7, "
                                      "failed %8, sent %9, in the outbox %10")
                           .arg(started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), mode)
                           .arg(customers)
                           .arg(products)
                           .arg(listed)
                           .arg(imported + reimported)
                           .arg(waiting)
                           .arg(failed.size())
                           .arg(delivered)
                           .arg(outbox_waiting);
        if (customers_failed + products_failed > 0)
            text += QStringLiteral(", records refused %1").arg(customers_failed + products_failed);
        if (held > 0)
            text += QStringLiteral(", held by a user of the ERP %1").arg(held);
        if (interrupted > 0)
            text += QStringLiteral(", stopped in the middle %1").arg(interrupted);
        if (!fatal.isEmpty())
            text += QStringLiteral("; ended early: ") + fatal;
        else if (!outbox_unusable.isEmpty())
            text += QStringLiteral("; the outbox cannot be used");
        else if (no_document_type)
            text += QStringLiteral("; no document type is chosen");
        else if (shop_unreachable || !shop_error.isEmpty())
            text += QStringLiteral("; the shop could not be reached");
        return text;
    }
};

}  // namespace qb
