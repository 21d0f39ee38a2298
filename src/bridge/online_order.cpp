/*
 * Copies the order-lines table's rows into plain OnlineOrderLine values by walking its cursor from
 * the first row to the end. Quantity and VAT keep a null as none, so later steps can tell a
 * missing value from a given one.
 */
#include "bridge/online_order.h"

#include "data/dataset.h"

namespace qb {
namespace {

std::optional<double> number_or_none(const Dataset& table, const QString& field)
{
    const QVariant value = table.value(field);
    // Only a null field gives none; any other value goes through as_float.
    return value.isNull() ? std::nullopt : std::optional<double>(table.as_float(field));
}

}  // namespace

std::vector<OnlineOrderLine> read_order_lines(Dataset& netgrammes)
{
    std::vector<OnlineOrderLine> lines;
    lines.reserve(netgrammes.record_count());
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
