#pragma once

#include "data/FieldType.h"

#include <string>

namespace orvalis {

enum class FieldKind { Data, Calculated };

// The definition of one field; everything a CSV table file keeps about it.
struct FieldDef {
    std::string name{};
    FieldType type = FieldType::String;
    int size = 0;
    std::string label{}; // display label; the name stands in when empty
    std::string editMask{};
    int displayWidth = 0; // in characters; 0 lets the field choose
    bool required = false;
    bool readOnly = false;
    bool visible = true;
    FieldKind kind = FieldKind::Data;
    std::string defaultExpression{};

    const std::string& displayLabel() const { return label.empty() ? name : label; }
};

// An index over one or more fields, named by "A;B".
struct IndexDef {
    std::string name{};
    std::string fields{};
    std::string displayName{};
    bool descending = false;
    bool caseInsensitive = false;
    bool nonMaintained = false;
    bool unique = false;
};

} // namespace orvalis
