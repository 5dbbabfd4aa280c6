#pragma once

#include "views/clinical/GridFormat.h"
#include "views/clinical/TextMeasure.h"

#include <string>
#include <vector>

namespace orvalis {

// A grid-format table laid out in pixels, ready to be drawn: every position of the grid belongs to
// exactly one cell, so a painter fills each cell's rectangle and writes its text, nothing more.
// Each column and each row is followed by 2 pixels of grid lines.

// Space between a cell's edge and its text, on every side.
inline constexpr int kCellTextMargin = 2;

struct GridLayoutColumn {
    int x = 0;
    int width = 0;
    CellAlignment alignment = CellAlignment::Left;

    friend bool operator==(const GridLayoutColumn&, const GridLayoutColumn&) = default;
};

struct GridLayoutRow {
    int y = 0;
    int height = 0;
    // The title row, drawn fixed.
    bool title = false;

    friend bool operator==(const GridLayoutRow&, const GridLayoutRow&) = default;
};

struct GridLayoutCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    std::string text; // Windows-1252
    CellAlignment alignment = CellAlignment::Left;
    // Drawn as a title: a cell of the title row or of a fixed first column.
    bool fixed = false;
    // The rectangle inside the grid lines, across every row and column the cell spans.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const GridLayoutCell&, const GridLayoutCell&) = default;
};

struct GridLayout {
    std::vector<GridLayoutColumn> columns;
    std::vector<GridLayoutRow> rows;
    // Row by row, left to right.
    std::vector<GridLayoutCell> cells;
    bool fixedFirstColumn = false;
    int width = 0;
    int height = 0;
    // The picture put into the Valor cell: 4 pixels narrower and lower than the table, drawn from
    // its top left corner, so the right and bottom edges are cut off. Never below 0.
    int pictureWidth = 0;
    int pictureHeight = 0;

    friend bool operator==(const GridLayout&, const GridLayout&) = default;
};

// Every row has the grid's standard row height: one line of text with the margins above and below.
// The table as ParseGridFormat gives it (a text per column in every row).
GridLayout LayOutGridTable(const GridFormatTable& table, const TextMeasure& measure);

} // namespace orvalis
