/*
 * Adapts a Table to Qt's item model interface. The model registers itself as the table's observer
 * and turns the table's notifications into Qt signals: a reset, a changed record, a moved current
 * record and a destroyed table. View rows map to stored rows through visibleRows. Each column
 * names a field that is looked up by name on every call, so a column whose field is not found
 * shows empty cells.
 */
#include "app/TableModel.h"

#include "app/QtText.h"
#include "data/FieldConversion.h"
#include "data/Table.h"
#include "listing/GridContent.h"

namespace orvalis {

TableModel::TableModel(Table& table, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(&table), columns_(std::move(columns)) {
    // When no columns are given, every field whose definition is visible becomes a column, in
    // field order, with the default title, width and alignment.
    if (columns_.empty())
        for (std::size_t i = 0; i < table_->fieldCount(); ++i)
            if (table_->field(i).def().visible) columns_.push_back({table_->field(i).name(), "", 0});
    // The destructor removes this observer only while table_ is still set, because tableDestroyed
    // clears it first.
    table_->addObserver(this);
}

TableModel::~TableModel() {
    if (table_) table_->removeObserver(this);
}

int TableModel::rowCount(const QModelIndex& parent) const {
    // A closed table or one that is gone has no rows. The model is flat, so any valid parent has
    // no children.
    return parent.isValid() || !table_ || !table_->isOpen() ? 0 : static_cast<int>(table_->recordCount());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    // The rowCount check also covers a null table_, since rowCount returns 0 then, so table_ is
    // never dereferenced when null.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Field* field = table_->findField(columns_[static_cast<std::size_t>(index.column())].field);
    if (!field) return {};
    // The view row is translated to the stored row through visibleRows, whose order comes from the
    // table's filter, index and link.
    const std::uint32_t row = table_->visibleRows()[static_cast<std::size_t>(index.row())];
    const FieldValue value = field->valueAtRow(row);
    // Boolean fields answer only the check-state role, so they have no text, value or alignment. A
    // null value shows as unchecked.
    if (field->type() == FieldType::Boolean) {
        if (role == Qt::CheckStateRole)
            return value.isNull() || !value.boolean() ? Qt::Unchecked : Qt::Checked;
        return {};
    }
    if (role == Qt::DisplayRole) return ToQString(DisplayText(field->type(), value));
    if (role == CellValueRole) {
        // Text cells have no typed value. Numbers become doubles and dates their day count; for
        // example, an integer 42 gives 42.0.
        if (CellTypeOf(field->type()) == CellType::Text) return {};
        switch (value.kind()) {
        case FieldValue::Kind::Integer:
            return static_cast<double>(value.integer());
        case FieldValue::Kind::Float:
            return value.floating();
        case FieldValue::Kind::DateTime:
            return value.dateTime().days;
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment chosen = columns_[static_cast<std::size_t>(index.column())].alignment;
        // A chosen alignment is always centred vertically as well. Without one, integer and float
        // storage is right-aligned and everything else keeps the view's default.
        if (chosen) return QVariant::fromValue(chosen | Qt::AlignVCenter);
        const StorageKind kind = StorageOf(field->type());
        if (kind == StorageKind::Integer || kind == StorageKind::Float)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != CellTypeRole) return {};
    // The vertical header numbers rows from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount()) return {};
    const Column& c = columns_[static_cast<std::size_t>(section)];
    if (role == CellTypeRole) {
        const Field* field = table_ ? table_->findField(c.field) : nullptr;
        return static_cast<int>(field ? CellTypeOf(field->type()) : CellType::Text);
    }
    // The title is taken from the given title, else the field's display label, else the bare field
    // name when the field is not found.
    if (!c.title.empty()) return ToQString(c.title);
    const Field* field = table_ ? table_->findField(c.field) : nullptr;
    return ToQString(field ? field->def().displayLabel() : c.field);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int TableModel::columnWidth(int column) const {
    const Column& c = columns_.at(static_cast<std::size_t>(column));
    // The width is the given width, else the field's display width, else its size, else 10. at()
    // throws std::out_of_range for a bad column index.
    if (c.width > 0) return c.width;
    const Field* field = table_ ? table_->findField(c.field) : nullptr;
    if (!field) return 10;
    if (field->def().displayWidth > 0) return field->def().displayWidth;
    return field->size() > 0 ? field->size() : 10;
}

int TableModel::currentRow() const {
    // Record 1 is row 0, so a recNo of 0 gives -1.
    return table_ ? static_cast<int>(table_->recNo()) - 1 : -1;
}

// The table has already changed, so the empty begin/end pair only makes views drop everything and
// read it all again.
void TableModel::tableReset() {
    beginResetModel();
    endResetModel();
}

void TableModel::recordChanged(std::size_t position) {
    const int row = static_cast<int>(position);
    // The position is used as the view row as it is, and the whole row from the first to the last
    // column is reported as changed.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::currentChanged() {
    emit currentRowChanged(currentRow());
}

void TableModel::tableDestroyed() {
    beginResetModel();
    // table_ is cleared between the begin and end calls, so views querying after the reset see no
    // rows, and later calls skip the table.
    table_ = nullptr;
    endResetModel();
}

} // namespace orvalis
