/*
 * Puts the movements dataset on a line's row, either editing the one it already holds or appending
 * one linked to the line and its document.
 */
#include "app/stock_movements.h"

#include "data/dataset.h"

namespace qb {

void add_stock_movement(Dataset& movements, const QVariant& line, const QVariant& document)
{
    if (movements.locate(QStringLiteral("Grammh"), line)) {
        movements.edit();
        return;
    }
    // Nothing is posted here: the caller sets the movement's values, then posts it.
    movements.append();
    movements.set_value(QStringLiteral("Grammh"), line);
    movements.set_value(QStringLiteral("aapar"), document);
}

}  // namespace qb
