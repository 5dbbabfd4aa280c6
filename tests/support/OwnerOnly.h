#pragma once

#include <string>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <aclapi.h>
// clang-format on
#include <vector>
#else
#include <sys/stat.h>
#endif

namespace orvalis::testing {

// True when the file exists and no one but the user running the test may open it: mode 0600 on
// POSIX; on Windows a DACL that inherits nothing and whose every entry names that user.
inline bool OnlyOwnerMayOpen(const std::string& path) {
#ifdef _WIN32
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

} // namespace orvalis::testing
