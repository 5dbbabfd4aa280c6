#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvalis {

// Paths travel through the program as UTF-8 bytes (Qt hands them over so). std::filesystem reads a
// plain std::string in the system's code page on Windows, so conversions go through char8_t.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace orvalis
