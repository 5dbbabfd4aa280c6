/*
 * Parses a history table value written in the grid format into columns and rows, without measuring
 * any text. The first line describes the columns: a '-' anywhere asks for a title row and a '+'
 * for a fixed first column, and each '|' field gives a width and cell markers. Every later line
 * becomes one row with one cell per column.
 */
#include "views/clinical/GridFormat.h"

#include "core/Text.h"

namespace orvalis {
namespace {

// A CR LF pair, a lone CR or a lone LF ends a line; a break at the very end opens no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // The step is two characters past a CR LF pair and one otherwise, so "a\r\nb" gives two
        // lines, not three.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string WithoutCellMarkers(std::string cell) {
    // Only leading markers are removed: "*x*" becomes "x*".
    return cell.erase(0, cell.find_first_not_of("*<>^"));
}

GridFormatColumn ColumnOf(std::string_view field) {
    GridFormatColumn column;
    const std::string digits = DigitsOnly(field);
    // LeadingInt stops an overlong number at the largest int instead of overflowing.
    if (!digits.empty()) column.width = LeadingInt(digits) / 15;
    if (field.find('>') != std::string_view::npos) {
        column.alignment = CellAlignment::Right;
    } else if (field.find('^') != std::string_view::npos) {
        column.alignment = CellAlignment::Center;
    }
    column.merged = field.find('*') != std::string_view::npos;
    return column;
}

GridFormatRow RowOf(std::string_view line, int columnCount) {
    GridFormatRow row;
    // Only the first field's leading '*' marks a spanning row; that field's markers are still
    // stripped like any other cell's.
    row.spanning = FieldAt(line, 1, "|").starts_with('*');
    for (int c = 0; c < columnCount; ++c)
        row.cells.push_back(WithoutCellMarkers(FieldAt(line, c + 1, "|")));
    return row;
}

} // namespace

std::optional<GridFormatTable> ParseGridFormat(std::string_view text) {
    const std::string withoutTag = RemoveAll(text, "#GRID#");
    const std::vector<std::string_view> lines = SplitLines(withoutTag);
    // A column line with no row below it gives no table.
    if (lines.size() < 2) return std::nullopt;

    const std::string_view columnLine = lines.front();
    const int columnCount = FieldCount(columnLine, "|");
    if (columnCount == 0) return std::nullopt;

    GridFormatTable table;
    table.titleRow = columnLine.find('-') != std::string_view::npos;
    table.fixedFirstColumn = columnLine.find('+') != std::string_view::npos;
    // The flag characters are removed before the fields are split, so they count toward no column.
    const std::string columnFields = RemoveAll(RemoveAll(columnLine, "+"), "-");
    for (int c = 0; c < columnCount; ++c)
        table.columns.push_back(ColumnOf(FieldAt(columnFields, c + 1, "|")));
    for (std::size_t r = 1; r < lines.size(); ++r)
        table.rows.push_back(RowOf(lines[r], columnCount));
    return table;
}

} // namespace orvalis
