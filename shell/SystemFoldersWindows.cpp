/*
 * Answers the Windows side of the system-folder questions from environment variables, the shell's
 * known-folder lookup and a real file-creation attempt. InstalledSystemWide tests the folder
 * against three Program Files variables through IsWithin. UserSettingsRoot falls back from
 * %APPDATA% to the roaming known folder, then to the temporary folder.
 */
#include "shell/SystemFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

namespace orvalis {

namespace {

// True when folder is the variable's folder or lies below it; false when the variable is unset or
// empty.
bool IsWithin(const std::filesystem::path& folder, const wchar_t* variable) {
    const wchar_t* root = _wgetenv(variable);
    if (!root || !*root) return false;
    // Windows compares file names without regard to letter case.
    std::wstring inside = folder.lexically_normal().wstring();
    std::wstring prefix = std::filesystem::path(root).lexically_normal().wstring();
    CharLowerW(inside.data());
    CharLowerW(prefix.data());
    // A trailing backslash is dropped, and the character after the prefix must be a separator:
    // with C:\Program Files, C:\Program Files\Orvalis matches but C:\Program Files2 does not.
    if (!prefix.empty() && prefix.back() == L'\\') prefix.pop_back();
    return inside.compare(0, prefix.size(), prefix) == 0 &&
           (inside.size() == prefix.size() || inside[prefix.size()] == L'\\');
}

} // namespace

bool InstalledSystemWide(const std::filesystem::path& folder) {
    return IsWithin(folder, L"ProgramFiles") || IsWithin(folder, L"ProgramW6432") ||
           IsWithin(folder, L"ProgramFiles(x86)");
}

// The read-only attribute says nothing of a folder's ACL, so try: create a file and remove it.
bool CanWriteInto(const std::filesystem::path& folder) {
    // The process id keeps two running copies from probing with one name; CREATE_NEW refuses an
    // existing file, and delete-on-close removes the probe when the handle closes.
    const std::filesystem::path probe = folder / (L"orvalis-probe-" + std::to_wstring(GetCurrentProcessId()));
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

std::filesystem::path UserSettingsRoot() {
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData) return appData;
    PWSTR known = nullptr;
    std::filesystem::path root;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) root = known;
    CoTaskMemFree(known);
    if (root.empty()) {
        std::error_code ec;
        root = std::filesystem::temp_directory_path(ec);
    }
    return root;
}

} // namespace orvalis
