#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// A history table value written in the grid format, parsed but not yet laid out. Texts stay
// Windows-1252.

enum class CellAlignment { Left, Center, Right };

struct GridFormatColumn {
    // Pixels; none when the column line's field holds no digits, which the layout resolves.
    std::optional<int> width;
    CellAlignment alignment = CellAlignment::Left;
    // "*" in the field: the column's cells below the title row become one cell.
    bool merged = false;

    friend bool operator==(const GridFormatColumn&, const GridFormatColumn&) = default;
};

struct GridFormatRow {
    // One text per column, cell markers removed.
    std::vector<std::string> cells;
    // The first field began with "*": columns 1 to the last show the second field as one cell.
    bool spanning = false;

    friend bool operator==(const GridFormatRow&, const GridFormatRow&) = default;
};

struct GridFormatTable {
    std::vector<GridFormatColumn> columns;
    std::vector<GridFormatRow> rows;
    bool titleRow = false;
    bool fixedFirstColumn = false;

    friend bool operator==(const GridFormatTable&, const GridFormatTable&) = default;
};

// None when the text has fewer than two lines, or when its column line is empty and so gives no
// column to draw: the Valor cell then stays empty.
std::optional<GridFormatTable> ParseGridFormat(std::string_view text);

} // namespace orvalis
