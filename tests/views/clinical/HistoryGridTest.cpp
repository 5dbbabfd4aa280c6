/*
 * Checks a plain-text table format and the pixel layout built from it. ParseGridFormat reads a
 * column line and the row lines below it into a GridFormatTable. The column line gives widths from
 * digits, alignment marks, a merge mark, and title-row and fixed-column flags. LayOutGridTable
 * then places columns, rows and cells in pixels through a text measure. The tests call LayOut,
 * which chains the two with a fixed 7 by 13 pixel measure, so every expected coordinate follows
 * from whole-number arithmetic.
 */
#include "views/clinical/GridFormat.h"
#include "views/clinical/GridLayout.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvalis {

// Readable failures for the layout's parts.
void PrintTo(CellAlignment a, std::ostream* os) {
    *os << (a == CellAlignment::Left ? "left" : a == CellAlignment::Right ? "right" : "centre");
}
// These overloads sit in the namespace of the layout types, so gtest finds them by
// argument-dependent lookup and prints each element when EXPECT_EQ on vectors of columns, rows or
// cells fails.
void PrintTo(const GridLayoutColumn& c, std::ostream* os) {
    *os << "{x " << c.x << ", width " << c.width << ", ";
    PrintTo(c.alignment, os);
    *os << "}";
}
void PrintTo(const GridLayoutRow& r, std::ostream* os) {
    *os << "{y " << r.y << ", height " << r.height << (r.title ? ", title}" : "}");
}
void PrintTo(const GridLayoutCell& c, std::ostream* os) {
    *os << "{row " << c.row << " col " << c.column << " span " << c.rowSpan << "x" << c.columnSpan << " '"
        << c.text << "' ";
    PrintTo(c.alignment, os);
    *os << (c.fixed ? " fixed" : "") << " at " << c.x << "," << c.y << " size " << c.width << "x" << c.height
        << "}";
}

namespace {

// Every character 7 pixels wide, lines 13 pixels high: rows of 13 + 2 * 2 = 17 pixels.
const FixedTextMeasure kMeasure(7, 13);
// Rows and columns also sit 2 pixels apart, so row n starts at n * (kRow + 2), 19 pixels per row.
constexpr int kRow = 17;

// On a text that does not parse, this records a failure and returns an empty GridLayout. The test
// keeps running and its comparisons fail with the layout printed, instead of dereferencing an
// empty optional.
GridLayout LayOut(std::string_view text) {
    const std::optional<GridFormatTable> table = ParseGridFormat(text);
    if (!table) {
        ADD_FAILURE() << "no table for: " << text;
        return {};
    }
    return LayOutGridTable(*table, kMeasure);
}

// Keeps only the cell texts of each parsed row, so a case can be written as nested string lists.
std::vector<std::vector<std::string>> CellTexts(const GridFormatTable& table) {
    std::vector<std::vector<std::string>> texts;
    for (const GridFormatRow& row : table.rows)
        texts.push_back(row.cells);
    return texts;
}

// The spans come last, defaulting to 1, so most expected cells need no span. The brace list must
// follow the member order of GridLayoutCell.
GridLayoutCell Cell(int row, int column, std::string text, CellAlignment alignment, bool fixed, int x, int y,
                    int width, int height, int rowSpan = 1, int columnSpan = 1) {
    return {row, column, rowSpan, columnSpan, std::move(text), alignment, fixed, x, y, width, height};
}

TEST(GridLayout, TheLaboratoryExampleLaysOutCellByCell) {
    const auto L = CellAlignment::Left;
    const auto R = CellAlignment::Right;
    const auto C = CellAlignment::Center;
    GridLayout expected;
    // Widths are the column digits divided by 15: 1500 gives 100, 900 gives 60 and 600 gives 40.
    // Each column starts 2 pixels after the previous one ends: 0, then 100 + 2 = 102, then 102 +
    // 60 + 2 = 164.
    expected.columns = {{0, 100, L}, {102, 60, R}, {164, 40, C}};
    // The '-' in the column line makes row 0 a title row, and its cells are the fixed ones.
    expected.rows = {{0, kRow, true}, {kRow + 2, kRow, false}, {2 * (kRow + 2), kRow, false}};
    const int y1 = kRow + 2;
    const int y2 = 2 * (kRow + 2);
    // The '*' row spans its second field to the end. That cell starts in column 1, takes that
    // column's right alignment, and is 60 + 2 + 40 = 102 wide.
    expected.cells = {
        Cell(0, 0, "Exame", L, true, 0, 0, 100, kRow),
        Cell(0, 1, "Valor", R, true, 102, 0, 60, kRow),
        Cell(0, 2, "Ref.", C, true, 164, 0, 40, kRow),
        Cell(1, 0, "Glicose", L, false, 0, y1, 100, kRow),
        Cell(1, 1, "98", R, false, 102, y1, 60, kRow),
        Cell(1, 2, "70-99", C, false, 164, y1, 40, kRow),
        Cell(2, 0, "Nota", L, false, 0, y2, 100, kRow),
        Cell(2, 1,
             "sem altera\xE7\xF5"
             "es",
             R, false, 102, y2, 102, kRow, 1, 2),
    };
    expected.fixedFirstColumn = false;
    // The width is the column widths plus 2 per column: 100 + 60 + 40 + 3 * 2 = 206. The height is
    // likewise 3 * 19 = 57.
    expected.width = 206;
    expected.height = 3 * (kRow + 2);
    // The picture is 4 pixels smaller than the table each way: 206 - 4 = 202 and 57 - 4 = 53.
    expected.pictureWidth = 202;
    expected.pictureHeight = 3 * (kRow + 2) - 4;

    const GridLayout layout =
        LayOut("#GRID#1500-|900>|600^\r\nExame|Valor|Ref.\r\nGlicose|98|70-99\r\n*Nota|sem altera\xE7\xF5"
               "es");

    // Comparing the parts before the whole makes a failure point at columns, rows or cells.
    EXPECT_EQ(layout.columns, expected.columns);
    EXPECT_EQ(layout.rows, expected.rows);
    EXPECT_EQ(layout.cells, expected.cells);
    EXPECT_EQ(layout, expected);
}

// A table needs a non-empty column line and at least one row line. A break at the very end adds no
// row. '#GRID#' is removed wherever it stands, so the last text of the list is only a column line
// with a trailing break.
TEST(GridFormat, TextsOfFewerThanTwoLinesGiveNoTable) {
    for (const char* text :
         {"", "#GRID#", "1500|900", "1500|900\r\n", "1500\n", "1500\r", "#GRID#1500\r\n#GRID#",
          // an empty column line has no column to draw
          "\nA|B"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseGridFormat(text), std::nullopt);
    }
}

TEST(GridFormat, EveryKindOfLineBreakEndsALine) {
    // '\r', '\n' and '\r\n' each end one line. '\n\r' and '\r\r' count as two breaks and leave an
    // empty row. The last case shows '#GRID#' removed even from inside the column digits.
    const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> cases = {
        {"1500\nA\nB", {{"A"}, {"B"}}},
        {"1500\rA\rB", {{"A"}, {"B"}}},
        {"1500\r\nA\r\nB", {{"A"}, {"B"}}},
        {"1500\r\nA\nB\rC", {{"A"}, {"B"}, {"C"}}},
        {"1500\r\nA\r\n", {{"A"}}},
        {"1500\r\n\r\nA", {{""}, {"A"}}},
        {"1500\n\rA", {{""}, {"A"}}},
        {"1500\r\rA", {{""}, {"A"}}},
        {"#GRID#15#GRID#00\n#GRID#A", {{"A"}}},
    };
    for (const auto& [text, rows] : cases) {
        SCOPED_TRACE(text);
        const std::optional<GridFormatTable> table = ParseGridFormat(text);
        ASSERT_TRUE(table);
        EXPECT_EQ(CellTexts(*table), rows);
        // Every case has the single column 1500, which gives 100 pixels.
        EXPECT_EQ(table->columns.at(0).width, 100);
    }
}

TEST(GridFormat, ColumnFieldGivesWidthAlignmentAndMerge) {
    const auto L = CellAlignment::Left;
    const auto R = CellAlignment::Right;
    const auto C = CellAlignment::Center;
    // Digits are gathered wherever they stand and divided by 15 with integer division: '1x4y9'
    // reads 149 and gives 9, and '14' gives 0. '>' right-aligns, '^' centres, and '^>15' comes out
    // right-aligned with width 1. A field without digits has no width, '*' sets the third member,
    // and an over-long number stops at INT_MAX before the division.
    const std::vector<std::pair<std::string, GridFormatColumn>> cases = {
        {"1500", {100, L, false}},         {"900>", {60, R, false}},
        {"600^", {40, C, false}},          {"^>15", {1, R, false}},
        {"1x4y9", {9, L, false}},          {"14", {0, L, false}},
        {"abc", {std::nullopt, L, false}}, {"", {std::nullopt, L, false}},
        {"*1500", {100, L, true}},         {"99999999999999", {INT_MAX / 15, L, false}},
    };
    for (const auto& [field, column] : cases) {
        SCOPED_TRACE(field);
        // A second column follows, so the tested field is never the whole column line.
        const std::optional<GridFormatTable> table = ParseGridFormat(field + "|1500\nA");
        ASSERT_TRUE(table);
        EXPECT_EQ(table->columns.at(0), column);
    }
}

TEST(GridFormat, MinusAndPlusAnywhereInTheColumnLineFixTitleRowAndFirstColumn) {
    // '-' sets the title row and '+' the fixed first column, wherever they stand. Even inside the
    // digits they change no width: '9-00' still reads 900 and gives 60.
    const std::vector<std::tuple<std::string, bool, bool>> cases = {
        {"1500|900", false, false},
        {"1500|9-00", true, false},
        {"1500|900+", false, true},
        {"+1500-|900", true, true},
    };
    for (const auto& [columnLine, titleRow, fixedFirstColumn] : cases) {
        SCOPED_TRACE(columnLine);
        const std::optional<GridFormatTable> table = ParseGridFormat(columnLine + "\nA|B");
        ASSERT_TRUE(table);
        EXPECT_EQ(table->titleRow, titleRow);
        EXPECT_EQ(table->fixedFirstColumn, fixedFirstColumn);
        EXPECT_EQ(table->columns.size(), 2u);
        EXPECT_EQ(table->columns.at(1).width, 60);
    }
}

TEST(GridFormat, RowLineGivesOneTextPerColumn) {
    // With three columns, a row line is padded with empty texts or cut to three fields. Leading
    // '<', '>', '^' and '*' are stripped from each field, while trailing ones are kept. In these
    // cases only a line whose very first character is '*' spans, so '<>^*x' and '|*b' do not.
    const std::vector<std::tuple<std::string, std::vector<std::string>, bool>> cases = {
        {"a|b|c", {"a", "b", "c"}, false},
        {"a|b", {"a", "b", ""}, false},
        {"a|b|c|d|e", {"a", "b", "c"}, false},
        {"", {"", "", ""}, false},
        {"<>^*x|^^y|**z", {"x", "y", "z"}, false},
        {"a*|>b<|c^", {"a*", "b<", "c^"}, false},
        {"*Nota|texto|mais", {"Nota", "texto", "mais"}, true},
        {"|*b|c", {"", "b", "c"}, false},
    };
    for (const auto& [line, cells, spanning] : cases) {
        SCOPED_TRACE(line);
        // A 'last' row follows so the tested line is never the final one, and rows[0] is always
        // that line.
        const std::optional<GridFormatTable> table = ParseGridFormat("15|15|15\n" + line + "\nlast");
        ASSERT_TRUE(table);
        ASSERT_EQ(table->rows.size(), 2u);
        EXPECT_EQ(table->rows[0].cells, cells);
        EXPECT_EQ(table->rows[0].spanning, spanning);
    }
}

// Where the cells stand: row, column, row span, column span, text, fixed.
using Placement = std::tuple<int, int, int, int, std::string, bool>;

// Reduces each cell to its grid place, text and fixed flag, so the placement cases ignore pixels
// and alignment.
std::vector<Placement> Placements(const GridLayout& layout) {
    std::vector<Placement> placements;
    for (const GridLayoutCell& c : layout.cells)
        placements.emplace_back(c.row, c.column, c.rowSpan, c.columnSpan, c.text, c.fixed);
    return placements;
}

TEST(GridLayout, CellsCoverTheGridAsTheTextAsks) {
    // A '*' row keeps its first field in column 0 and spans its second to the last column,
    // dropping later fields. A '*' column joins its rows below any title row into one cell showing
    // the first of them. In a one-column table a spanning row has nowhere to put its second field.
    const std::vector<std::tuple<const char*, std::string, std::vector<Placement>>> cases = {
        {"fixed first column",
         "1500+|900\nA|B\nC|D",
         {{0, 0, 1, 1, "A", true},
          {0, 1, 1, 1, "B", false},
          {1, 0, 1, 1, "C", true},
          {1, 1, 1, 1, "D", false}}},
        {"spanning row hides the fields after its second",
         "15|15|15|15\n*N|s|t|u",
         {{0, 0, 1, 1, "N", false}, {0, 1, 1, 3, "s", false}}},
        {"spanning title row",
         "15-|15|15\n*T|s\nA|B|C",
         {{0, 0, 1, 1, "T", true},
          {0, 1, 1, 2, "s", true},
          {1, 0, 1, 1, "A", false},
          {1, 1, 1, 1, "B", false},
          {1, 2, 1, 1, "C", false}}},
        {"spanning row of a one-column table", "15\n*N|s", {{0, 0, 1, 1, "N", false}}},
        {"merged column below the title row shows its first row",
         "15-|*15|15\nT|U|V\nA|B|C\nD|E|F",
         {{0, 0, 1, 1, "T", true},
          {0, 1, 1, 1, "U", true},
          {0, 2, 1, 1, "V", true},
          {1, 0, 1, 1, "A", false},
          {1, 1, 2, 1, "B", false},
          {1, 2, 1, 1, "C", false},
          {2, 0, 1, 1, "D", false},
          {2, 2, 1, 1, "F", false}}},
        {"merged column without title row", "*15\nA\nB\nC", {{0, 0, 3, 1, "A", false}}},
        {"merged column of a table with only a title row", "*15-\nT", {{0, 0, 1, 1, "T", true}}},
        {"spanning row stops before a merged column",
         "15|15|*15|15\n*N|s|t|u\nA|B|C|D",
         {{0, 0, 1, 1, "N", false},
          {0, 1, 1, 1, "s", false},
          {0, 2, 2, 1, "t", false},
          {0, 3, 1, 1, "", false},
          {1, 0, 1, 1, "A", false},
          {1, 1, 1, 1, "B", false},
          {1, 3, 1, 1, "D", false}}},
        {"spanning row starts after a merged column 1",
         "15|*15|15|15\n*N|s|t\nA|B|C|D",
         {{0, 0, 1, 1, "N", false},
          {0, 1, 2, 1, "s", false},
          {0, 2, 1, 2, "s", false},
          {1, 0, 1, 1, "A", false},
          {1, 2, 1, 1, "C", false},
          {1, 3, 1, 1, "D", false}}},
    };
    // When both meet, the run of the second field stops at a merged column, which shows that row's
    // field at its own position, and a column after it gets an empty cell. When the merged column
    // is column 1 itself, both it and the run after it show 's'.
    for (const auto& [name, text, placements] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Placements(LayOut(text)), placements);
    }
}

TEST(GridLayout, EveryPositionBelongsToExactlyOneCellWhoseRectangleSpansIt) {
    for (const char* text : {"1500-|900>|600^\nExame|Valor|Ref.\nGlicose|98|70-99\n*Nota|sem",
                             "15|15|*15|15\n*N|s|t|u\nA|B|C|D\n*x|y", "15|*15|15|15-+\nT\n*N|s\nA|B|C|D",
                             "abc|15\nA|B\n*C|D|E"}) {
        SCOPED_TRACE(text);
        const GridLayout layout = LayOut(text);
        // Counts how many cells cover each grid position; every count must end at exactly 1. Each
        // cell's rectangle must run from its first column and row to the far edges of its last
        // ones. The texts mix spans, merges, a one-field title row and a column without digits.
        std::vector<std::vector<int>> owners(layout.rows.size(), std::vector<int>(layout.columns.size(), 0));
        for (const GridLayoutCell& cell : layout.cells) {
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r) {
                for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                    ++owners.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c));
            }
            const GridLayoutColumn& last =
                layout.columns.at(static_cast<std::size_t>(cell.column + cell.columnSpan - 1));
            const GridLayoutRow& bottom =
                layout.rows.at(static_cast<std::size_t>(cell.row + cell.rowSpan - 1));
            EXPECT_EQ(cell.x, layout.columns.at(static_cast<std::size_t>(cell.column)).x);
            EXPECT_EQ(cell.y, layout.rows.at(static_cast<std::size_t>(cell.row)).y);
            EXPECT_EQ(cell.x + cell.width, last.x + last.width);
            EXPECT_EQ(cell.y + cell.height, bottom.y + bottom.height);
        }
        for (const std::vector<int>& row : owners)
            EXPECT_EQ(row, std::vector<int>(layout.columns.size(), 1));
    }
}

TEST(GridLayout, ColumnWithoutDigitsIsAsWideAsItsWidestOwnCell) {
    // 7 pixels a character and 2 pixels of margin on either side; a joined cell does not widen it. The
    // columns with digits keep their widths.
    const std::vector<std::tuple<std::string, int, int, int>> cases = {
        // text, column without digits, its width, table width
        {"abc|1500\nA|B\nlonger text|C", 0, 7 * 11 + 4, 7 * 11 + 4 + 2 + 102},
        {"-|1500\nTitle|B\nA|C", 0, 7 * 5 + 4, 7 * 5 + 4 + 2 + 102},
        {"|1500\n|B", 0, 4, 4 + 2 + 102},
        {"1500||600\nA|bb|c\n*N|a long joined text", 1, 7 * 2 + 4, 102 + 7 * 2 + 4 + 2 + 42},
    };
    // In the first case, 'longer text' has 11 characters, so the column is 7 * 11 + 4 = 81 and the
    // table 81 + 2 + 100 + 2 = 185. An empty column, as in '|1500', is just the 4 pixels of
    // margin.
    for (const auto& [text, column, width, tableWidth] : cases) {
        SCOPED_TRACE(text);
        const GridLayout layout = LayOut(text);
        EXPECT_EQ(layout.columns.at(static_cast<std::size_t>(column)).width, width);
        EXPECT_EQ(layout.width, tableWidth);
    }
}

TEST(GridLayout, PictureNeverHasANegativeSize) {
    // A zero-width column gives a table 2 pixels wide. There 2 - 4 would be negative, so the
    // picture width stops at 0, while the height keeps 19 - 4 = 15.
    const GridLayout layout = LayOut("0\nA");
    EXPECT_EQ(layout.width, 2);
    EXPECT_EQ(layout.pictureWidth, 0);
    EXPECT_EQ(layout.height, kRow + 2);
    EXPECT_EQ(layout.pictureHeight, kRow - 2);
}

} // namespace
} // namespace orvalis
