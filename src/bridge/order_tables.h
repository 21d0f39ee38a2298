#pragma once
// The two in-memory tables of online orders: netdb, one row per order, and
// netgrammes, one row per order line, linked by orderid. A download pass fills
// them; the order-review window shows them (its grids' columns are in
// bridge/ui/order_columns.h).

#include "data/dataset_decl.h"

namespace qb {

const DatasetDecl& netdb_declaration();
const DatasetDecl& netgrammes_declaration();

}  // namespace qb
