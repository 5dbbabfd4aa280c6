/*
 * Chooses the folder for the program's files, and every return passes through WithSlash, so the
 * result always ends in a slash or backslash.
 */
#include "shell/ApplicationFolder.h"

#include "core/Utf8Path.h"
#include "shell/SystemFolders.h"

#include <filesystem>

namespace orvalis {

namespace {

std::string WithSlash(std::string folder) {
    // An empty string becomes "/", and a trailing backslash is kept rather than given a second
    // separator.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder.push_back('/');
    return folder;
}

} // namespace

std::string ApplicationFolder(const std::string& executablePath, const std::optional<std::string>& dataDir) {
    // Filesystem errors land in ec and are ignored, so a folder that cannot be created is still
    // returned.
    std::error_code ec;
    if (dataDir) {
        std::filesystem::create_directories(PathFromUtf8(*dataDir), ec);
        return WithSlash(Utf8FromPath(std::filesystem::absolute(PathFromUtf8(*dataDir), ec)));
    }
    const std::filesystem::path exeFolder =
        std::filesystem::absolute(PathFromUtf8(executablePath), ec).lexically_normal().parent_path();
    if (!InstalledSystemWide(exeFolder) && CanWriteInto(exeFolder)) return WithSlash(Utf8FromPath(exeFolder));
    const std::filesystem::path folder = UserSettingsRoot() / "Orvalis";
    std::filesystem::create_directories(folder, ec);
    return WithSlash(Utf8FromPath(folder));
}

} // namespace orvalis
