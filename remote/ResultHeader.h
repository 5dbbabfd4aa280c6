#pragma once

#include "data/FieldDef.h"

#include <string>
#include <string_view>

namespace orvalis {

// One column description of a result table header, such as "Nome,STRING,40".
struct ResultColumn {
    bool described = false; // false when the description is empty after trimming: a position, no field
    std::string name;       // decoded from UTF-8, not trimmed; "" when malformed
    std::string typeName;   // upper case; "STRING" when the type name is empty
    int size = 0;
};

// Reads a column description: name, type name and size, separated by ",". An empty size is 30 for a
// STRING column and 0 otherwise; a STRING column of size 0 gets 100. Throws ConversionError for a
// size that is not an integer.
ResultColumn ReadResultColumn(std::string_view description);

// The field a column defines: its name, the type of the type-name table, its size, not required. A
// column of no declared type (DESCONHECIDO) becomes a string field of its size, so that its values
// still show.
FieldDef ResultFieldDef(const ResultColumn& column);

} // namespace orvalis
