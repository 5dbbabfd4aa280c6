#pragma once

#include <string_view>

namespace orvalis {
class Table;
}

namespace orvalis::cli {

// Adds the fields of a list 'Name:TYPE:size|...' to a table: names in UTF-8, TYPE a name of the
// result header's type-name table (letter case ignored), size 0 when left out. Throws
// std::invalid_argument for a malformed list, ConversionError for a size that is not an integer.
void DeclareFields(std::string_view list, Table& table);

} // namespace orvalis::cli
