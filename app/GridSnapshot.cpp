/*
 * Turns a QTableView into GridContent as the user sees it on screen. First the header is walked in
 * visual order, and each shown column gets its title, its width in average characters and its cell
 * type. The logical column numbers are remembered so that every kept row reads its cells in that
 * same order. Each cell becomes its text plus an optional number.
 */
#include "app/GridSnapshot.h"

#include "app/QtText.h"
#include "app/TableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace orvalis {

namespace {

// A check-state cell reads as one of two fixed words; otherwise the model's CellTextRole text wins
// over DisplayRole.
std::string CellText(const QAbstractItemModel& model, const QModelIndex& index) {
    const QVariant check = model.data(index, Qt::CheckStateRole);
    if (check.isValid()) return check.value<Qt::CheckState>() == Qt::Checked ? "Sim" : "N\xE3o";
    const QVariant pictured = model.data(index, TableModel::CellTextRole);
    if (pictured.isValid()) return FromQString(pictured.toString());
    return FromQString(model.data(index, Qt::DisplayRole).toString());
}

} // namespace

GridContent GridContentOf(const QTableView& grid, bool selectedOnly) {
    GridContent content;
    const QAbstractItemModel* model = grid.model();
    if (!model) return content;
    const QHeaderView* header = grid.horizontalHeader();
    // Clamped to 1 so the width division can never be by zero; a 80-pixel section with 8-pixel
    // characters becomes 10.0.
    const int charWidth = std::max(1, grid.fontMetrics().averageCharWidth());
    std::vector<int> shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Mapping visual position to logical column is what keeps the columns in the order they
        // were dragged to.
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || header->isSectionHidden(logical)) continue;
        shown.push_back(logical);
        // A model without CellTypeRole leaves the column as Text.
        const QVariant type = model->headerData(logical, Qt::Horizontal, TableModel::CellTypeRole);
        content.columns.push_back({FromQString(model->headerData(logical, Qt::Horizontal).toString()),
                                   static_cast<double>(header->sectionSize(logical)) / charWidth,
                                   type.isValid() ? static_cast<CellType>(type.toInt()) : CellType::Text});
    }
    const QItemSelectionModel* selection = grid.selectionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (grid.isRowHidden(row)) continue;
        // With selectedOnly and no selection model, every row is skipped.
        if (selectedOnly && !(selection && selection->isRowSelected(row, {}))) continue;
        std::vector<GridCell> cells;
        for (const int column : shown) {
            const QModelIndex index = model->index(row, column);
            // An invalid CellValueRole gives a cell with no number, only text.
            const QVariant value = model->data(index, TableModel::CellValueRole);
            cells.push_back(
                {CellText(*model, index), value.isValid() ? std::optional(value.toDouble()) : std::nullopt});
        }
        content.rows.push_back(std::move(cells));
    }
    return content;
}

} // namespace orvalis
