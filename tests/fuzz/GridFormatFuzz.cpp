#include "views/clinical/GridFormat.h"
#include "views/clinical/GridLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// A history value in the grid format, typed by the office staff. Laid out, every cell stays inside the
// table it belongs to.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto table = orvalis::ParseGridFormat(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!table) return 0;
    const orvalis::FixedTextMeasure measure(7, 13);
    const orvalis::GridLayout layout = orvalis::LayOutGridTable(*table, measure);
    for (const orvalis::GridLayoutCell& cell : layout.cells) {
        if (cell.row < 0 || cell.column < 0 || cell.rowSpan < 1 || cell.columnSpan < 1 ||
            cell.row + cell.rowSpan > static_cast<int>(layout.rows.size()) ||
            cell.column + cell.columnSpan > static_cast<int>(layout.columns.size()))
            std::abort();
        if (cell.x < 0 || cell.y < 0 || cell.x + cell.width > layout.width ||
            cell.y + cell.height > layout.height)
            std::abort();
    }
    if (layout.pictureWidth < 0 || layout.pictureHeight < 0) std::abort();
    return 0;
}
