#include "sms/QueryEncoding.h"

#include "core/Cp1252.h"

namespace orvalis {
namespace {

constexpr std::string_view kEscaped = "*<>#%\"{}|\\^[]`+";
constexpr std::string_view kHex = "0123456789ABCDEF";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string CodificarQuery(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto code = static_cast<unsigned char>(c);
        if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
            out.append(text.substr(i, 3));
            i += 2;
        } else if (code <= 32 || code >= 128 || kEscaped.find(c) != std::string_view::npos) {
            for (const char byte : Cp1252ToUtf8(text.substr(i, 1))) {
                const auto b = static_cast<unsigned char>(byte);
                out += '%';
                out += kHex[b >> 4];
                out += kHex[b & 0x0F];
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace orvalis
