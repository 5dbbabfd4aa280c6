#pragma once

#include "data/TableObserver.h"

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace orvalis {

class Table;

// Shows an in-memory table in a view: read-only, in the table's visible order (filter, index, master
// link), boolean fields as check boxes, titles and widths from the field definitions or as given.
class TableModel : public QAbstractTableModel, private TableObserver {
    Q_OBJECT
public:
    struct Column {
        std::string field;
        std::string title;         // "" takes the field's label
        int width = 0;             // in characters; 0 takes the field's display width
        Qt::Alignment alignment{}; // none: numbers to the right, the rest to the left
    };

    // A cell's typed value for prints and exports: the number, or the day count of a date, as a double;
    // nothing for text and nulls. In the header, the column's CellType as an int.
    static constexpr int CellValueRole = Qt::UserRole + 1;
    static constexpr int CellTypeRole = Qt::UserRole + 2;
    // What a cell that shows a picture stands for in prints and exports (any grid's model may answer).
    static constexpr int CellTextRole = Qt::UserRole + 3;

    // Every visible field, or the given columns.
    TableModel(Table& table, std::vector<Column> columns = {}, QObject* parent = nullptr);
    ~TableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The table shown; nullptr once it is gone.
    Table* table() const { return table_; }
    // Width of a column in characters.
    int columnWidth(int column) const;
    // The row of the table's current record, -1 when there is none.
    int currentRow() const;

signals:
    void currentRowChanged(int row);

private:
    void tableReset() override;
    void recordChanged(std::size_t position) override;
    void currentChanged() override;
    void tableDestroyed() override;

    Table* table_;
    std::vector<Column> columns_;
};

} // namespace orvalis
