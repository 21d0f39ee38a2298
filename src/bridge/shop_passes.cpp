#include "bridge/shop_passes.h"

#include <memory>

#include "bridge/bridge_eidwn.h"

namespace qb {

void attach_shop_passes(Tbridge_eidwn& bridge, Tdbs& dbs, Calculations& calc)
{
    auto customers = std::make_shared<CustomerPass>(dbs, calc, bridge);
    RecordPass& c = bridge.customers_pass;
    c.kind = QStringLiteral("customer");
    c.failure_code = log_customer_failed;
    c.begin = [customers] { customers->begin(); };
    // Every customer record moves the progress bar, with a code or without.
    c.record = [customers, &c](const QString& line) {
        if (customers->record(line))
            ++c.taken;
        return true;
    };
    c.end = [customers] { customers->end(); };

    auto products = std::make_shared<ProductPass>(dbs, bridge);
    RecordPass& p = bridge.products_pass;
    p.kind = QStringLiteral("item");
    p.failure_code = log_item_failed;
    p.begin = [products] { products->begin(); };
    // A product record without an item code does not move it.
    p.record = [products, &p](const QString& line) {
        const bool stored = products->record(line);
        if (stored)
            ++p.taken;
        return stored;
    };
    p.end = [products] { products->end(); };
}

}  // namespace qb
