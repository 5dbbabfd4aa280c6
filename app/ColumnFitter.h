#pragma once

#include <QObject>
#include <vector>

class QTableView;

namespace orvalis {

// Keeps a grid's columns readable: each at least as wide as it was set up (its least width) and as
// its title; then, as far as the grid has room, as wide as the values in sight (up to a cap); what is
// left goes to the elastic column, the one with the names. Refits when the rows or the grid's width
// change; a column the user resizes keeps that width as its least.
class ColumnFitter : public QObject {
public:
    // `elasticColumn` -1: none takes the spare width.
    ColumnFitter(QTableView* grid, int elasticColumn);

    void refit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refitLater();

    QTableView* grid_;
    QObject* viewport_;
    int elastic_;
    std::vector<int> least_;
    bool fitting_ = false;
    bool pending_ = false;
};

} // namespace orvalis
