#pragma once

#include <stdexcept>

namespace orvalis {

// Misuse of an in-memory table: an unknown field, a write outside edit mode, a bad filter text, a
// required field left empty, a malformed table file.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvalis
