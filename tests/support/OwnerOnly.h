#pragma once

#include <string>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on
#include <cstdio>
#include <filesystem>
#include <vector>
#else
#include <sys/stat.h>
#endif

namespace orvalis::testing {

#ifdef _WIN32
// Whether the files of this Windows keep the ACL they are given: Wine keeps none (it makes one of the
// Unix mode bits), so there the owner-only checks have nothing to read and are left out, once said.
inline bool FileAclsAreKept() {
    static const bool kept = [] {
        const std::wstring probe = (std::filesystem::temp_directory_path() / "orvalis-acl-probe").wstring();
        SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                  &attributes.lpSecurityDescriptor, nullptr))
            return true;
        const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        LocalFree(attributes.lpSecurityDescriptor);
        if (file == INVALID_HANDLE_VALUE) return true;
        CloseHandle(file);
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        const bool protectedDacl =
            GetNamedSecurityInfoW(probe.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  &dacl, nullptr, &descriptor) == ERROR_SUCCESS &&
            GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED);
        LocalFree(descriptor);
        DeleteFileW(probe.c_str());
        if (!protectedDacl)
            std::fprintf(stderr, "note: these files keep no ACL (Wine): owner-only not checked\n");
        return protectedDacl;
    }();
    return kept;
}
#endif

// True when the file exists and no one but the user running the test may open it: mode 0600 on
// POSIX; on Windows a DACL that inherits nothing and whose every entry names that user (where files
// keep their ACLs at all: see FileAclsAreKept).
inline bool OnlyOwnerMayOpen(const std::string& path) {
#ifdef _WIN32
    if (!FileAclsAreKept()) return std::filesystem::exists(path);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    bool only = dacl && GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                (control & SE_DACL_PROTECTED) && dacl->AceCount > 0;
    HANDLE token = nullptr;
    DWORD size = 0;
    std::vector<unsigned char> user;
    if (only && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user.resize(size);
        only = GetTokenInformation(token, TokenUser, user.data(), size, &size);
        CloseHandle(token);
    } else {
        only = false;
    }
    for (WORD i = 0; only && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        only = GetAce(dacl, i, reinterpret_cast<void**>(&ace)) &&
               ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
               EqualSid(&ace->SidStart, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    }
    LocalFree(descriptor);
    return only;
#else
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600;
#endif
}

// Opens an existing file to others, as a file left by an older version or another program may be: mode
// 0644 on POSIX; on Windows a file written without owner-only already takes its folder's ACL.
inline bool LetOthersRead(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::exists(path);
#else
    return ::chmod(path.c_str(), 0644) == 0;
#endif
}

} // namespace orvalis::testing
