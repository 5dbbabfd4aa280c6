/*
 * Percent-encodes Windows-1252 text for the gateway's URLs. The three public functions share
 * Encode and differ only in which characters they copy unchanged and whether existing escapes are
 * kept. Every other character is turned to UTF-8 through Cp1252ToUtf8, and each of its bytes
 * becomes "%XX" in upper-case hexadecimal.
 */
#include "sms/QueryEncoding.h"

#include "core/Cp1252.h"

namespace orvalis {
namespace {

constexpr std::string_view kEscaped = "*<>#%\"{}|\\^[]`+";
constexpr std::string_view kHex = "0123456789ABCDEF";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool Printable(char c) {
    const auto code = static_cast<unsigned char>(c);
    // Codes 33 to 127 count: space, control characters and every byte from 128 up are escaped,
    // while DEL passes unless a caller excludes it.
    return code > 32 && code < 128;
}

// Every character that `copied` refuses becomes "%XX" of its UTF-8 bytes; with `keepEscapes` a "%"
// followed by two hexadecimal digits is copied with them.
template <typename Copied> std::string Encode(std::string_view text, bool keepEscapes, Copied copied) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // i + 2 < size guarantees that both hex digits exist, so a "%" near the end of the text is
        // escaped instead of being kept.
        if (keepEscapes && c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) &&
            IsHexDigit(text[i + 2])) {
            out.append(text.substr(i, 3));
            i += 2;
        } else if (copied(c)) {
            out += c;
        } else {
            // One input character can become several escapes, one per UTF-8 byte; a space gives
            // "%20".
            for (const char byte : Cp1252ToUtf8(text.substr(i, 1))) {
                const auto b = static_cast<unsigned char>(byte);
                out += '%';
                // The high nibble is written first, then the low nibble.
                out += kHex[b >> 4];
                out += kHex[b & 0x0F];
            }
        }
    }
    return out;
}

} // namespace

std::string CodificarQuery(std::string_view text) {
    return Encode(text, true,
                  [](char c) { return Printable(c) && kEscaped.find(c) == std::string_view::npos; });
}

std::string CodificarValorQuery(std::string_view text) {
    return Encode(text, false, [](char c) {
        return Printable(c) && c != '\x7F' && c != '&' && kEscaped.find(c) == std::string_view::npos;
    });
}

std::string CodificarSegmento(std::string_view text) {
    return Encode(text, false, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == '~';
    });
}

} // namespace orvalis
