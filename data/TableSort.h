#pragma once

#include "data/Column.h"

#include <cstdint>
#include <vector>

namespace orvalis {

struct SortKeyField {
    const Column* column;
    bool descending = false;
    bool caseInsensitive = false;
};

// The rows sorted by the key fields; rows with equal keys keep their order in `rows`. Nulls sort first
// (last when descending); text sorts by Collation.
std::vector<std::uint32_t> SortRows(const std::vector<std::uint32_t>& rows,
                                    const std::vector<SortKeyField>& keys);

} // namespace orvalis
