#pragma once

#include <filesystem>

namespace orvalis {

// Where the system says a program's files belong; one implementation per platform.

// True for a folder the system's installer owns (/usr on Linux, Program Files on Windows): the
// program never keeps its files there, not even when it could write there.
bool InstalledSystemWide(const std::filesystem::path& folder);

// True when the current user can create files in the folder.
bool CanWriteInto(const std::filesystem::path& folder);

// The user's own settings folder: $XDG_CONFIG_HOME or ~/.config on Linux, %APPDATA% on Windows.
std::filesystem::path UserSettingsRoot();

} // namespace orvalis
