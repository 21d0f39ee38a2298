#pragma once
// Stock movements of the document lines the synchronisation cycle creates. Each
// line gets one movement row in "kinhseis" (linked by its "Grammh"), which carries
// the line's measures per unit; the line calculations read them from there, so
// the cycle stores the movement before its line.

namespace qb {

class DataModule;

// Puts kinhseis in edit mode on the movement of the current grammes line, or in
// insert mode on a new one linked to that line and the current pvlhseis document.
// kinhseis holds only the movements of this run (it opens empty), so an existing
// movement is found only when this run appended it. Storing is the caller's task.
void add_stock_movement(DataModule& dbs);

}  // namespace qb
