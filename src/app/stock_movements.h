#pragma once
// Stock movements of the document lines the synchronisation cycle creates. Each
// line gets one movement row in "kinhseis" (linked by its "Grammh"), which carries
// the line's measures per unit; the line calculations read them from there, so
// the cycle stores the movement before its line.

#include <QVariant>

namespace qb {

class Dataset;

// Puts movements ("kinhseis") in edit mode on the movement of the line (its
// "Aa"), or in insert mode on a new one linked to the line and the document.
// The movements hold only those of this run (they open empty), so an existing
// movement is found only when this run appended it. Storing is the caller's task.
void add_stock_movement(Dataset& movements, const QVariant& line, const QVariant& document);

}  // namespace qb
