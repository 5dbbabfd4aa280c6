#include "core/FileIo.h"
#include "core/SystemErrorText.h"
#include "core/Utf8Path.h"
#include "core/WindowsErrors.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

namespace orvalis {

namespace {

[[noreturn]] void FailFor(std::errc reason, const std::string& what) {
    throw std::system_error(static_cast<int>(reason), PortugueseErrorCategory(), what);
}

// In Portuguese as on Linux where the reason is one of the portable ones.
[[noreturn]] void Fail(DWORD err, const std::string& what) {
    if (const std::optional<std::errc> generic = GenericOfWindowsError(static_cast<int>(err)))
        FailFor(*generic, what);
    throw std::system_error(static_cast<int>(err), std::system_category(), what);
}

class HandleGuard {
public:
    explicit HandleGuard(HANDLE handle) : handle_(handle) {}
    ~HandleGuard() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    HANDLE get() const { return handle_; }
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// A protected DACL with one entry: full access for the user running the program. Nothing is
// inherited from the folder, so other users (and administrators without taking ownership) read nothing.
class OwnerOnlySecurity {
public:
    explicit OwnerOnlySecurity(const std::string& path) {
        HANDLE token = INVALID_HANDLE_VALUE;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            Fail(GetLastError(), "n\xE3o foi poss\xEDvel proteger " + path);
        HandleGuard tokenGuard(token);
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
            Fail(GetLastError(), "n\xE3o foi poss\xEDvel proteger " + path);
        LPWSTR sid = nullptr;
        if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid))
            Fail(GetLastError(), "n\xE3o foi poss\xEDvel proteger " + path);
        const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
        LocalFree(sid);
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_,
                                                                  nullptr))
            Fail(GetLastError(), "n\xE3o foi poss\xEDvel proteger " + path);
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    ~OwnerOnlySecurity() { LocalFree(descriptor_); }
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// A new file beside `target` that no one else has opened, under `temp`.
HANDLE CreateTemporary(const std::filesystem::path& target, SECURITY_ATTRIBUTES* security,
                       std::filesystem::path& temp) {
    static std::atomic<unsigned> counter = 0;
    for (;;) {
        temp = target;
        temp += L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
        const HANDLE handle =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
    HandleGuard file(CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // Windows refuses to open a folder; say what it is, as Linux does on reading one.
        if (std::error_code ignored; std::filesystem::is_directory(PathFromUtf8(path), ignored))
            FailFor(std::errc::is_a_directory, "n\xE3o foi poss\xEDvel ler " + path);
        Fail(err, "n\xE3o foi poss\xEDvel abrir " + path);
    }
    std::string out;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
        out.reserve(static_cast<std::size_t>(size.QuadPart));
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buf, sizeof buf, &n, nullptr))
            Fail(GetLastError(), "n\xE3o foi poss\xEDvel ler " + path);
        if (n == 0) break;
        out.append(buf, n);
    }
    return out;
}

// Owner-only files get their protected DACL at creation, and a rename keeps it. Other files replace an
// existing one through ReplaceFileW, which carries the old file's ACL over as a chmod'ed file keeps
// its mode on Linux.
void WriteFileAtomically(const std::string& path, std::string_view bytes, bool ownerOnly) {
    const std::filesystem::path target = PathFromUtf8(path);
    std::optional<OwnerOnlySecurity> security;
    if (ownerOnly) security.emplace(path);
    std::filesystem::path temp;
    HandleGuard file(CreateTemporary(target, security ? security->attributes() : nullptr, temp));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // A path through a file: Windows finds no such path, Linux says the file is no folder.
        if (std::error_code ignored;
            err == ERROR_PATH_NOT_FOUND && std::filesystem::is_regular_file(target.parent_path(), ignored))
            FailFor(std::errc::not_a_directory, "n\xE3o foi poss\xEDvel gravar " + path);
        Fail(err, "n\xE3o foi poss\xEDvel gravar " + path);
    }
    auto failAndRemove = [&](DWORD err, const std::string& what) {
        if (file.get() != INVALID_HANDLE_VALUE) file.close();
        DeleteFileW(temp.c_str());
        Fail(err, what);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &n, nullptr))
            failAndRemove(GetLastError(), "n\xE3o foi poss\xEDvel gravar " + path);
        done += n;
    }
    if (!FlushFileBuffers(file.get())) failAndRemove(GetLastError(), "n\xE3o foi poss\xEDvel gravar " + path);
    if (!file.close()) failAndRemove(GetLastError(), "n\xE3o foi poss\xEDvel gravar " + path);
    const bool keepAcl = !ownerOnly && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool replaced = keepAcl ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                  : MoveFileExW(temp.c_str(), target.c_str(),
                                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) failAndRemove(GetLastError(), "n\xE3o foi poss\xEDvel substituir " + path);
}

} // namespace orvalis
