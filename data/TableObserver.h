#pragma once

#include <cstddef>

namespace orvalis {

// What screen controls (a Qt model, a grid) hear from a table. While the table's controls are
// disabled nothing is sent; enabling them again sends one reset and one current-record change.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    // Rows were added, removed or reordered, fields changed, the filter or the order changed.
    virtual void tableReset() = 0;
    // The values of the row at this position of the visible order changed in place.
    virtual void recordChanged(std::size_t position) = 0;
    // Another record became the current one.
    virtual void currentChanged() = 0;
    // The table is being destroyed: forget it, it will not be there to stop observing.
    virtual void tableDestroyed() {}
};

} // namespace orvalis
