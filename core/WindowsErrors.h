#pragma once

#include <optional>
#include <system_error>

namespace orvalis {

// The portable reason behind a Windows error code (GetLastError, WSAGetLastError), for the codes a
// file or a connection meets: so that they read in Portuguese as on Linux, whatever the language of
// the Windows the program runs on.
std::optional<std::errc> GenericOfWindowsError(int code);

} // namespace orvalis
