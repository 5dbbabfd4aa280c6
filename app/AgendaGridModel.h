#pragma once

#include <QAbstractTableModel>

namespace orvalis {

class DaySlotGrid;

// The body rows of a day slot grid for a view: nine columns under the grid's fixed header, cells of
// several lines, the status picture in the last column. Hidden rows are the view's business.
class AgendaGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AgendaGridModel(const DaySlotGrid& grid, QObject* parent = nullptr);

    // Shows the grid's rows anew after a build.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const DaySlotGrid& grid_;
};

} // namespace orvalis
