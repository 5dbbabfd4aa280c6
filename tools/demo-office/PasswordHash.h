#pragma once

#include <string>
#include <string_view>

namespace orvalis::demo {

// Passwords as the relay keeps them: PBKDF2-HMAC-SHA256 of the password with a random salt per user,
// both as hexadecimal text.
std::string NewSalt();
std::string HashPassword(std::string_view password, std::string_view salt);
// Compares in constant time, so the answer's timing says nothing of how close a guess was.
bool PasswordMatches(std::string_view password, std::string_view salt, std::string_view hash);

} // namespace orvalis::demo
