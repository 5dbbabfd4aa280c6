/*
 * Shows a DaySlotGrid's rows in a Qt table view without copying them. Grid row 0 holds the column
 * titles and serves as the horizontal header. Grid rows 1 onward are the body, so model row r
 * always reads grid row r + 1. Nothing is cached, so after the grid is rebuilt reload() must be
 * called before views query counts and cells again.
 */
#include "app/AgendaGridModel.h"

#include "app/QtText.h"
#include "app/StatusPictures.h"
#include "app/TableModel.h"
#include "views/clinical/DaySlotGrid.h"

namespace orvalis {

AgendaGridModel::AgendaGridModel(const DaySlotGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

// An empty reset is enough because every cell is read from the grid on demand; the reset makes
// attached views drop their indexes and ask again.
void AgendaGridModel::reload() {
    beginResetModel();
    endResetModel();
}

int AgendaGridModel::rowCount(const QModelIndex& parent) const {
    // One less than the grid's rows because row 0 is the header: a grid of 5 rows shows 4.
    return parent.isValid() ? 0 : static_cast<int>(grid_.rows().size()) - 1;
}

int AgendaGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(DaySlotGrid::kHeaders.size());
}

QVariant AgendaGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // Skips the header row: model row 0 reads grid row 1.
    const GridRow& row = grid_.rows()[static_cast<std::size_t>(index.row()) + 1];
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        QString text = ToQString(row.cells[column]);
        // Carriage return and newline pairs become single newlines, so each line of a multi-line
        // cell breaks once.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text;
    }
    case Qt::DecorationRole:
        if (column == DaySlotGrid::Status && row.image != kNoImage) return StatusPicture(row.image);
        return {};
    case TableModel::CellTextRole:
        // The Status column's picture also has a letter under this role, for consumers that need
        // text rather than an image.
        if (column == DaySlotGrid::Status) return ToQString(StatusLetter(row.image));
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    default:
        return {};
    }
}

QVariant AgendaGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    // Titles come from grid row 0; the section was checked against the column count above.
    return ToQString(grid_.rows()[0].cells[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags AgendaGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace orvalis
