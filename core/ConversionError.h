#pragma once

#include <stdexcept>

namespace orvalis {

// The one exception kind that integer, date and time conversions raise.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvalis
