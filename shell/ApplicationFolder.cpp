#include "shell/ApplicationFolder.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <unistd.h>

namespace orvalis {

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

// A program installed under /usr never keeps its files there, not even when root runs it: that tree
// belongs to the package manager and would keep the files after the package is removed.
bool InstalledUnderUsr(const std::filesystem::path& folder) {
    if (!folder.is_absolute()) return false;
    const auto first = std::next(folder.begin()); // the name after the root
    return first != folder.end() && *first == "usr";
}

} // namespace

std::string ApplicationFolder(const std::string& executablePath, const std::optional<std::string>& dataDir) {
    std::error_code ec;
    if (dataDir) {
        std::filesystem::create_directories(*dataDir, ec);
        return WithSlash(std::filesystem::absolute(*dataDir, ec).string());
    }
    const std::filesystem::path exeFolder =
        std::filesystem::absolute(executablePath, ec).lexically_normal().parent_path();
    if (!InstalledUnderUsr(exeFolder) && ::access(exeFolder.c_str(), W_OK) == 0)
        return WithSlash(exeFolder.string());
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        config = std::filesystem::temp_directory_path(ec);
    const std::filesystem::path folder = config / "Orvalis";
    std::filesystem::create_directories(folder, ec);
    return WithSlash(folder.string());
}

} // namespace orvalis
