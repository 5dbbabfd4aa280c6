#include "shell/SystemFolders.h"

#include <cstdlib>
#include <iterator>
#include <unistd.h>

namespace orvalis {

// A program installed under /usr never keeps its files there, not even when root runs it: that tree
// belongs to the package manager and would keep the files after the package is removed.
bool InstalledSystemWide(const std::filesystem::path& folder) {
    if (!folder.is_absolute()) return false;
    const auto first = std::next(folder.begin()); // the name after the root
    return first != folder.end() && *first == "usr";
}

bool CanWriteInto(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

std::filesystem::path UserSettingsRoot() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config";
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec);
}

} // namespace orvalis
