/*
 * Turns one header column description into a column, and that column into a field definition,
 * filling in the type and size the description leaves out.
 */
#include "remote/ResultHeader.h"

#include "core/Cp1252.h"
#include "core/Text.h"
#include "data/FieldType.h"

namespace orvalis {

namespace {

// The part before the next "," and what follows it.
std::string_view TakePart(std::string_view& rest) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    // With no comma left the rest becomes empty, so later parts read as "": "Codigo,INTEGER"
    // yields a size of "", which becomes "0" for a column that is not STRING.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    return part;
}

} // namespace

ResultColumn ReadResultColumn(std::string_view description) {
    ResultColumn column;
    column.described = !TrimText(description).empty();
    if (!column.described) return column;
    std::string_view rest = description;
    column.name = Utf8ToCp1252(TakePart(rest));
    const std::string_view typeName = TakePart(rest);
    // Only the emptiness test trims; a non-empty type name is upper-cased with its blanks kept.
    column.typeName = TrimText(typeName).empty() ? "STRING" : UpperCase1252(typeName);
    const bool isString = column.typeName == "STRING";
    std::string_view size = TrimText(TakePart(rest));
    if (size.empty()) size = isString ? "30" : "0";
    // Example: "Obs" gets type STRING and size 30, while "Obs,STRING,0" gets size 100.
    if (isString && size == "0") size = "100";
    column.size = ToInteger(size);
    return column;
}

FieldDef ResultFieldDef(const ResultColumn& column) {
    FieldDef def;
    def.name = column.name;
    def.type = FieldTypeFromHeaderName(column.typeName);
    if (def.type == FieldType::Unknown) def.type = FieldType::String;
    def.size = column.size;
    def.required = false;
    return def;
}

} // namespace orvalis
