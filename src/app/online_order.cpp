/*
 * Copies the current row of an order dataset into an OnlineOrder and every row of its lines
 * dataset into a list of OnlineOrderLine values. Quantity and VAT keep a null cell as no value.
 */
#include "app/online_order.h"

#include "bridge/payload.h"
#include "data/dataset.h"

namespace qb {
namespace {

// A null cell gives nullopt, so a missing quantity or VAT stays distinct from zero. Other numbers
// are read with as_float directly.
std::optional<double> number_or_none(const Dataset& table, const QString& field)
{
    const QVariant value = table.value(field);
    return value.isNull() ? std::nullopt : std::optional<double>(table.as_float(field));
}

}  // namespace

OnlineOrder read_online_order(const Dataset& netdb, int dirtype, int grabtype)
{
    OnlineOrder order;
    order.orderid = netdb.as_string(QStringLiteral("orderid"));
    // With dirtype 0 the customer id is derived from the order id through kwdikos with grabtype.
    // Otherwise it is read from the custid column.
    order.custid = dirtype == 0 ? kwdikos(order.orderid, grabtype) : netdb.as_string(QStringLiteral("custid"));
    order.shippingcustid = netdb.as_string(QStringLiteral("shippingcustid"));
    order.dateorder = netdb.as_datetime(QStringLiteral("dateorder"));
    order.comment = netdb.as_string(QStringLiteral("comment"));
    order.discount = netdb.as_float(QStringLiteral("discount"));
    order.shipcost = netdb.as_float(QStringLiteral("shipcost"));
    order.paycost = netdb.as_float(QStringLiteral("paycost"));
    order.list_line = netdb.as_integer(QStringLiteral("line"));
    return order;
}

std::vector<OnlineOrderLine> read_order_lines(Dataset& netgrammes)
{
    std::vector<OnlineOrderLine> lines;
    lines.reserve(netgrammes.record_count());
    // The walk runs from first() to eof() and leaves the dataset's cursor at its end. The vector
    // is reserved for record_count() rows.
    for (netgrammes.first(); !netgrammes.eof(); netgrammes.next()) {
        OnlineOrderLine line;
        line.productid = netgrammes.as_string(QStringLiteral("productid"));
        line.description = netgrammes.as_string(QStringLiteral("description1"));
        line.quantity = number_or_none(netgrammes, QStringLiteral("quantity"));
        line.price = netgrammes.as_float(QStringLiteral("price"));
        line.vat = number_or_none(netgrammes, QStringLiteral("vat"));
        line.line = netgrammes.as_integer(QStringLiteral("line"));
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace qb
