#include "app/stock_movements.h"

#include "data/data_module.h"

namespace qb {

void add_stock_movement(DataModule& dbs)
{
    Dataset& grammes = dbs[QStringLiteral("grammes")];
    Dataset& kinhseis = dbs[QStringLiteral("kinhseis")];
    const QVariant line = grammes.value(QStringLiteral("Aa"));
    if (kinhseis.locate(QStringLiteral("Grammh"), line)) {
        kinhseis.edit();
        return;
    }
    kinhseis.append();
    kinhseis.set_value(QStringLiteral("Grammh"), line);
    kinhseis.set_value(QStringLiteral("aapar"), dbs[QStringLiteral("pvlhseis")].value(QStringLiteral("Aa")));
}

}  // namespace qb
