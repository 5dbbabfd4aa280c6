#pragma once

#include <string>
#include <system_error>

namespace orvalis {

// The system's errors as the user reads them: in Portuguese (Windows-1252) for the errors a file or a
// connection meets, else in the system's own words.
std::string SystemErrorText(std::error_code code);

// The errno values (std::generic_category) with SystemErrorText as their message, equal to the
// generic codes in comparisons: what the program's own std::system_error carry.
const std::error_category& PortugueseErrorCategory();

} // namespace orvalis
