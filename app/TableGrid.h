#pragma once

class QTableView;

namespace orvalis {

class TableModel;

// Sets a grid up the way every window shows a table: read-only, whole rows selected one at a time,
// alternating colours, column widths in characters from the model as the least widths, widened for
// titles and values (the spare width to `elasticColumn`, the names, when given; see ColumnFitter),
// and the selected row kept equal to the table's current record both ways.
void ShowTable(QTableView* grid, TableModel* model, int elasticColumn = -1);

} // namespace orvalis
