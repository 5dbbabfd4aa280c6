/*
 * Derives and checks relay password hashes with OpenSSL. NewSalt gives 32 hexadecimal characters
 * from 16 random bytes, HashPassword runs PBKDF2-HMAC-SHA256 over the password and salt, and
 * PasswordMatches recomputes the hash and compares it.
 */
#include "PasswordHash.h"

#include <array>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace orvalis::demo {
namespace {

// About 10 ms a check on the machines here: cheap for a login, dear for a guesser with the file.
constexpr int kIterations = 20000;

// Writes lower case, high nibble first: byte 0x3F becomes "3f", so the text is twice the byte
// count.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i)
        out.append({kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]});
    return out;
}

} // namespace

std::string NewSalt() {
    std::array<unsigned char, 16> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    return Hex(salt.data(), salt.size());
}

std::string HashPassword(std::string_view password, std::string_view salt) {
    std::array<unsigned char, 32> hash{};
    // The salt is used as the bytes of the text given, so a salt from NewSalt is hashed as its 32
    // characters, not the 16 bytes behind them.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          kIterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return Hex(hash.data(), hash.size());
}

bool PasswordMatches(std::string_view password, std::string_view salt, std::string_view hash) {
    const std::string computed = HashPassword(password, salt);
    // The size check comes first because CRYPTO_memcmp reads hash.size() bytes of both. An
    // upper-case stored hash never matches, since Hex writes lower case.
    return computed.size() == hash.size() && CRYPTO_memcmp(computed.data(), hash.data(), hash.size()) == 0;
}

} // namespace orvalis::demo
