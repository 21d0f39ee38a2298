#include "bridge/shop_passes.h"

#include <memory>

#include "bridge/order_list.h"
#include "bridge/shop_exchange.h"

namespace qb {

void attach_shop_passes(ShopExchange& bridge, DataModule& dbs, Calculations& calc)
{
    auto customers = std::make_shared<CustomerPass>(dbs, calc, bridge);
    RecordPass c;
    c.kind = QStringLiteral("customer");
    c.failure_code = LogCode::customer_failed;
    c.fields_read = FieldCountCheck::customer_fields;
    c.begin = [customers] { customers->begin(); };
    c.record = [customers](const QString& line) { return customers->record(line); };
    // Every customer record moves the progress bar, with a code or without.
    c.progress_on_skipped = true;
    c.end = [customers] { customers->end(); };

    auto products = std::make_shared<ProductPass>(dbs, bridge);
    RecordPass p;
    p.kind = QStringLiteral("item");
    p.failure_code = LogCode::item_failed;
    p.fields_read = FieldCountCheck::product_fields;
    p.begin = [products] { products->begin(); };
    // A product record without an item code does not move it.
    p.record = [products](const QString& line) { return products->record(line); };
    p.end = [products] { products->end(); };

    bridge.set_record_passes(std::move(c), std::move(p));
}

}  // namespace qb
