#pragma once

#include <string>

#ifdef _WIN32
// clang-format off
#include <winsock2.h> // before windows.h, for the tests that also use sockets
#include <windows.h>
// clang-format on
#endif

namespace orvalis::testing {

// Whether the Windows test programs run under Wine, whose Windows layer leaves some checks undone.
inline bool RunningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// A file's path as Debian's own programs (pdftotext, unzip) see it: under Wine, which starts them for a
// Windows program when named by their Unix path, the Unix file behind a Windows path.
inline std::string HostPath(const std::string& path) {
#ifdef _WIN32
    using UnixFileName = char*(__cdecl*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
    char* unix = unixFileName ? unixFileName(wide.c_str()) : nullptr;
    if (!unix) return path;
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
#else
    return path;
#endif
}

} // namespace orvalis::testing
