#pragma once
// An online order as the cycle imports it: the order as the order list gave it
// and its lines as the shop gave them, as plain values. Every step of the
// import takes what it needs from this value, so no step depends on where the
// order tables' cursors stand, and a unit of work that starts over writes again
// from the same values.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qb {

class Dataset;

struct OnlineOrderLine {
    QString productid;
    QString description;            // description1, the line's text
    std::optional<double> quantity;  // none: the document line takes its default quantity
    double price = 0;                // none reads as 0
    std::optional<double> vat;       // none: the item's own rate
    int line = 0;                    // its line on the shop's page, for messages
};

struct OnlineOrder {
    QString orderid;         // the shop's order id, or the order file's name
    QString custid;          // the customer's code; blank: no customer
    QString name;            // the customer's display name; empty when the ERP does not know the customer
    QString shippingcustid;  // the delivery customer's code; blank: none
    QString shippingname;    // the delivery customer's display name
    QDateTime dateorder;     // invalid when the order has no readable date
    QString comment;         // its texts choose document type, payment and shipping
    double discount = 0;
    double shipcost = 0;
    double paycost = 0;
    QString user, voucher, status;  // shown to the operator; no step of the import reads them
    int list_line = 0;  // its line on the order list, for messages
    // Read separately, once the shop has given them: an order that is already a
    // document is skipped without asking for its lines.
    std::vector<OnlineOrderLine> lines;
};

// The rows netgrammes shows, in their order (its filter keeps one order's lines
// in list mode). Leaves netgrammes after its last row.
std::vector<OnlineOrderLine> read_order_lines(Dataset& netgrammes);

}  // namespace qb
