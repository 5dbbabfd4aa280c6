/*
 * Turns a '|'-separated list of Name:TYPE:size items into result-header columns, checks each one
 * and adds it to a table in list order. When an item fails, it throws after the items before it
 * have already been added to the table.
 */
#include "FieldList.h"

#include "core/Cp1252.h"
#include "core/Text.h"
#include "data/Table.h"
#include "remote/ResultHeader.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace orvalis::cli {

namespace {

// Keeps empty parts: 'a||b' gives three parts and an empty text gives one. A doubled or trailing
// '|' therefore yields an empty item that fails the Name:TYPE check below.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

} // namespace

void DeclareFields(std::string_view list, Table& table) {
    for (const std::string_view item : Split(list, '|')) {
        const std::vector<std::string_view> parts = Split(item, ':');
        if (parts.size() < 2 || parts.size() > 3)
            throw std::invalid_argument("'" + std::string(item) + "' is not Name:TYPE:size");
        ResultColumn column;
        column.described = true;
        // The emptiness check below catches an empty name, and, going by its error text, also a
        // name that did not convert from UTF-8.
        column.name = Utf8ToCp1252(parts[0]);
        column.typeName = UpperCase1252(parts[1]);
        column.size = parts.size() == 3 ? ToInteger(parts[2]) : 0;
        if (column.name.empty())
            throw std::invalid_argument("'" + std::string(item) + "' has no name in UTF-8");
        // Any other name would make a string field, which hides a misspelt type.
        if (FieldTypeFromHeaderName(column.typeName) == FieldType::String && column.typeName != "STRING")
            throw std::invalid_argument("unknown type '" + std::string(parts[1]) + "'");
        if (table.findField(column.name) != nullptr)
            throw std::invalid_argument("field '" + std::string(parts[0]) + "' is declared twice");
        table.addField(ResultFieldDef(column));
    }
}

} // namespace orvalis::cli
