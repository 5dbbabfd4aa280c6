#pragma once

#include "listing/GridContent.h"

class QTableView;

namespace orvalis {

// What a grid shows, as the user sees it: the columns not hidden, in the order they were dragged to,
// with their titles and widths; the rows not hidden, in the grid's order (all of them, or the selected
// ones). Typed values come from models that give TableModel's CellValueRole; other cells are text.
GridContent GridContentOf(const QTableView& grid, bool selectedOnly = false);

} // namespace orvalis
