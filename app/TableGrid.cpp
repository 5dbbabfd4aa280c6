/*
 * Sets a QTableView up over a TableModel and keeps the grid's selected row and the table's current
 * record in step both ways. The model's signals move the selection, and the selection model's
 * current-row signal moves the table.
 */
#include "app/TableGrid.h"

#include "app/ColumnFitter.h"
#include "app/TableModel.h"
#include "data/Table.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace orvalis {

void ShowTable(QTableView* grid, TableModel* model, int elasticColumn) {
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are chosen with the arrows; Tab goes on to the window's next field.
    grid->setTabKeyNavigation(false);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setVisible(false);
    const int charWidth = grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnWidth(c, model->columnWidth(c) * charWidth + 12);
    new ColumnFitter(grid, elasticColumn);

    // Ignores rows outside the model, such as the -1 that currentRow gives when there is no
    // record.
    auto select = [grid, model](int row) {
        if (row >= 0 && row < model->rowCount()) grid->selectRow(row);
    };
    QObject::connect(model, &TableModel::currentRowChanged, grid, select);
    QObject::connect(model, &QAbstractItemModel::modelReset, grid,
                     [model, select] { select(model->currentRow()); });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [model](const QModelIndex& current) {
                         Table* table = model->table();
                         // recNo counts from 1 and rows count from 0. The table moves only when
                         // the two differ and it is browsing. This way the echo of selectRow does
                         // not move it again, and an edit or insert in progress is not moved away
                         // from.
                         if (table && current.isValid() &&
                             static_cast<int>(table->recNo()) != current.row() + 1 &&
                             table->state() == Table::State::Browse)
                             table->moveTo(static_cast<std::size_t>(current.row()) + 1);
                     });
    // Selects the table's current record right away, before any signal arrives.
    select(model->currentRow());
}

} // namespace orvalis
