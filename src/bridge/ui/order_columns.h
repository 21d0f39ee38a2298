#pragma once
// The columns of the order-review window's grids: the field each shows, its
// title, and its designed width, in the order they stand.

#include <vector>

#include <QString>

namespace qb {

struct GridColumn {
    const char* field;
    const char* title;  // as the code has it; shown_title() gives the windows' language
    int width;  // pixels; 0 for the grid's default
};

const std::vector<GridColumn>& netdb_columns();
const std::vector<GridColumn>& netgrammes_columns();

// The column's title in the windows' language.
QString shown_title(const GridColumn& column);

}  // namespace qb
