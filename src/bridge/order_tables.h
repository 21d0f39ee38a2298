#pragma once
// The two in-memory tables of online orders: netdb, one row per order, and
// netgrammes, one row per order line, linked by orderid. A download pass fills
// them; the synchronisation cycle and the order-review window read them. The
// column lists give the grids' titles and widths in the order they show them.

#include <vector>

#include "data/dataset_decl.h"

namespace qb {

const DatasetDecl& netdb_declaration();
const DatasetDecl& netgrammes_declaration();

struct GridColumn {
    const char* field;
    const char* title;
    int width;  // pixels; 0 for the grid's default
};

const std::vector<GridColumn>& netdb_columns();
const std::vector<GridColumn>& netgrammes_columns();

}  // namespace qb
