#pragma once

#include "data/Table.h"

namespace orvalis {

// Declares one field of a window's table with its grid title.
inline Field& DeclareField(Table& table, const char* name, FieldType type, int size, const char* label,
                           FieldKind kind = FieldKind::Data) {
    return table.addField(FieldDef{.name = name, .type = type, .size = size, .label = label, .kind = kind});
}

} // namespace orvalis
