/*
 * Writes a table as tab-separated UTF-8: first a header line of the fields, then, when the table
 * is open, one line per visible row. Each line is built in a string and written with one output
 * call.
 */
#include "TablePrinter.h"

#include "core/Cp1252.h"
#include "data/FieldConversion.h"
#include "data/Table.h"

#include <ostream>
#include <string>

namespace orvalis::cli {

namespace {

void AppendEscaped(std::string& line, std::string_view cp1252) {
    // Conversion to UTF-8 comes before escaping. Because the backslash itself is doubled, text
    // holding \N prints as \\N and cannot be read as null.
    for (const char c : Cp1252ToUtf8(cp1252)) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

void AppendValue(std::string& line, const Field& field, std::size_t row) {
    const Column& column = field.column();
    if (column.isNull(row)) {
        line += "\\N";
    } else if (column.kind() == StorageKind::Text || column.kind() == StorageKind::Binary) {
        AppendEscaped(line, column.textAt(row));
    } else {
        line += DisplayText(field.type(), field.valueAtRow(row));
    }
}

} // namespace

void PrintTable(const Table& table, std::ostream& out) {
    std::string line;
    for (std::size_t i = 0; i < table.fieldCount(); ++i) {
        const Field& field = table.field(i);
        if (i > 0) line += '\t';
        AppendEscaped(line, field.name());
        line += ':';
        line += HeaderTypeName(field.type());
        line += ':';
        line += std::to_string(HasFieldSize(field.type()) ? field.size() : 0);
    }
    line += '\n';
    out << line;
    // A closed table prints only its header line.
    if (!table.isOpen()) return;
    // Each row number from visibleRows is passed to every field as an index into its column.
    for (const std::uint32_t row : table.visibleRows()) {
        line.clear();
        for (std::size_t i = 0; i < table.fieldCount(); ++i) {
            if (i > 0) line += '\t';
            AppendValue(line, table.field(i), row);
        }
        line += '\n';
        out << line;
    }
}

} // namespace orvalis::cli
