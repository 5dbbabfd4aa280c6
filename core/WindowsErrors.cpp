/*
 * Translates a Windows system or socket error code into the matching portable std::errc by a
 * linear search of a fixed table. This lets the program word file and connection failures itself
 * instead of using the system's text. A code missing from the table yields no value and leaves the
 * caller to its own handling.
 */
#include "core/WindowsErrors.h"

#include <utility>

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace orvalis {

std::optional<std::errc> GenericOfWindowsError(int code) {
    // Built once, on the first call. Socket codes from WSAGetLastError share the table with system
    // codes, since both arrive as a plain int. Several Windows codes can map to one reason, as the
    // four missing-file and missing-path codes do here.
    static const std::pair<int, std::errc> kReasons[] = {
        {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
        {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
        {ERROR_INVALID_DRIVE, std::errc::no_such_file_or_directory},
        {ERROR_BAD_NETPATH, std::errc::no_such_file_or_directory},
        {ERROR_ACCESS_DENIED, std::errc::permission_denied},
        {ERROR_SHARING_VIOLATION, std::errc::device_or_resource_busy},
        {ERROR_LOCK_VIOLATION, std::errc::device_or_resource_busy},
        {ERROR_DISK_FULL, std::errc::no_space_on_device},
        {ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
        {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
        {ERROR_FILE_EXISTS, std::errc::file_exists},
        {ERROR_ALREADY_EXISTS, std::errc::file_exists},
        {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
        {ERROR_DIRECTORY, std::errc::not_a_directory},
        {ERROR_NOT_SAME_DEVICE, std::errc::cross_device_link},
        {ERROR_TOO_MANY_OPEN_FILES, std::errc::too_many_files_open},
        {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
        {ERROR_OUTOFMEMORY, std::errc::not_enough_memory},
        {ERROR_INVALID_NAME, std::errc::invalid_argument},
        {ERROR_CRC, std::errc::io_error},
        {ERROR_GEN_FAILURE, std::errc::io_error},
        {WSAECONNREFUSED, std::errc::connection_refused},
        {WSAECONNRESET, std::errc::connection_reset},
        {WSAECONNABORTED, std::errc::connection_aborted},
        {WSAETIMEDOUT, std::errc::timed_out},
        {WSAEHOSTUNREACH, std::errc::host_unreachable},
        {WSAENETUNREACH, std::errc::network_unreachable},
        {WSAENETDOWN, std::errc::network_down},
        {WSAEADDRNOTAVAIL, std::errc::address_not_available},
    };
    for (const auto& [windows, generic] : kReasons)
        if (windows == code) return generic;
    // Any code not listed gives no value.
    return std::nullopt;
}

} // namespace orvalis
