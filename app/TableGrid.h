#pragma once

class QTableView;

namespace orvalis {

class TableModel;

// Sets a grid up the way every window shows a table: read-only, whole rows selected one at a time,
// alternating colours, column widths in characters from the model, and the selected row kept equal to
// the table's current record both ways.
void ShowTable(QTableView* grid, TableModel* model);

} // namespace orvalis
