#pragma once

#include "data/FieldType.h"

#include <optional>
#include <string>
#include <vector>

namespace orvalis {

// What a grid shows, taken as the user sees it: its visible columns in their order, with their titles,
// and its visible rows in their order. Prints and exports are made from this, never from the table
// behind the grid, so they hold what was on the screen.

enum class CellType { Text, Integer, Number, Money, Date, DateTime, Time };

struct GridColumn {
    std::string title; // Windows-1252
    double width = 10; // characters
    CellType type = CellType::Text;
};

struct GridCell {
    std::string text;            // as shown, Windows-1252; lines broken by "\n"
    std::optional<double> value; // the number, or the day count of a date; none for text and blanks
};

struct GridContent {
    std::vector<GridColumn> columns;
    std::vector<std::vector<GridCell>> rows; // each as long as `columns`
};

// How a field of the in-memory table goes to a spreadsheet cell.
CellType CellTypeOf(FieldType type);

} // namespace orvalis
