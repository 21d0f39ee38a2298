#pragma once
// The columns of the order-review window's grids: the field each shows, its
// title, and its designed width, in the order they stand.

#include <vector>

namespace qb {

struct GridColumn {
    const char* field;
    const char* title;
    int width;  // pixels; 0 for the grid's default
};

const std::vector<GridColumn>& netdb_columns();
const std::vector<GridColumn>& netgrammes_columns();

}  // namespace qb
