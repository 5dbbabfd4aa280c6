/*
 * Converts text between UTF-8 and Windows-1252 and changes the letter case of Windows-1252 text.
 * Tables built at compile time hold each byte's UTF-8 form and its upper and lower case, so
 * encoding and case mapping cost one lookup per byte. Decoding walks the UTF-8 by hand: it copies
 * ASCII eight bytes at a time, checks each multi-byte sequence, and maps its code point back
 * through CodePointToCp1252. Any malformed sequence empties the result. The lower-case table is
 * built by inverting the upper-case table, so the two always agree.
 */
#include "core/Cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace orvalis {
namespace {

// Code points of bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves undefined stand for the C1
// control of the same number, so that every byte survives a round trip through UTF-8.
constexpr std::array<char32_t, 32> kHighRow = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F go through the table; every other byte keeps its own value as the code point.
// For example, 0xE9 gives U+00E9.
constexpr char32_t CodePointOf(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighRow[byte - 0x80] : char32_t{byte};
}

struct Utf8Form {
    std::array<char, 3> bytes{};
    std::size_t size = 0;
};

// Handles at most three bytes because CodePointOf never yields a value above U+FFFF. Worked
// example: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
constexpr Utf8Form EncodeUtf8(char32_t cp) {
    Utf8Form form;
    if (cp < 0x80) {
        form.bytes[0] = static_cast<char>(cp);
        form.size = 1;
    } else if (cp < 0x800) {
        form.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        form.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        form.size = 2;
    } else {
        form.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        form.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        form.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        form.size = 3;
    }
    return form;
}

// Holds each of the 256 bytes already encoded, so Cp1252ToUtf8 only copies one to three bytes per
// input byte.
constexpr auto kUtf8Forms = [] {
    std::array<Utf8Form, 256> forms{};
    for (std::size_t b = 0; b < forms.size(); ++b)
        forms[b] = EncodeUtf8(CodePointOf(static_cast<unsigned char>(b)));
    return forms;
}();

using CaseTable = std::array<char, 256>;

// Starts as the identity and then moves only real lower-case letters, so digits, punctuation and
// letters without a pair (such as 0xDF and 0xB5) stay as they are.
constexpr CaseTable kUpper = [] {
    CaseTable table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<char>(b);
    for (std::size_t b = 'a'; b <= 'z'; ++b)
        table[b] = static_cast<char>(b - 0x20);
    for (std::size_t b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) table[b] = static_cast<char>(b - 0x20); // 0xF7 is the division sign
    }
    table[0x9A] = '\x8A'; // š
    table[0x9C] = '\x8C'; // œ
    table[0x9E] = '\x8E'; // ž
    table[0xFF] = '\x9F'; // ÿ
    return table;
}();

// Inverts kUpper. This works because every moved byte has a distinct upper-case form: for example,
// kUpper[0xFF] is 0x9F, so kLower[0x9F] becomes 0xFF. Bytes that kUpper leaves alone stay the
// identity here too.
constexpr CaseTable kLower = [] {
    CaseTable table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<char>(b);
    for (std::size_t b = 0; b < table.size(); ++b) {
        const auto upper = static_cast<unsigned char>(kUpper[b]);
        if (upper != b) table[upper] = static_cast<char>(b);
    }
    return table;
}();

// The output has the same length as the input because each byte maps to exactly one byte.
std::string MapBytes(std::string_view text, const CaseTable& table) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = table[static_cast<unsigned char>(text[i])];
    return out;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Clearing here makes a malformed input give an empty string rather than a half-decoded prefix.
bool Fail(std::string& out) {
    out.clear();
    return false;
}

} // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    Utf8ToCp1252(utf8, out);
    return out;
}

// The existing content of `out` is overwritten; only its capacity is reused. Writing through `dst`
// stays in bounds because `w` never passes `r`.
bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
    // Every UTF-8 sequence gives one byte, so the result never outgrows the input.
    out.resize(utf8.size());
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    char* dst = out.data();
    std::size_t r = 0;
    std::size_t w = 0;
    while (r < size) {
        // Eight ASCII bytes at a time: the bulk of result tables is plain ASCII.
        if (size - r >= 8) {
            std::uint64_t word;
            // memcpy reads the eight bytes without any alignment requirement. The word is then
            // tested only for high bits, so byte order does not matter.
            std::memcpy(&word, in + r, 8);
            if ((word & kHighBits) == 0) {
                std::memcpy(dst + w, in + r, 8);
                r += 8;
                w += 8;
                continue;
            }
        }
        const unsigned char lead = in[r];
        if (lead < 0x80) {
            dst[w++] = static_cast<char>(lead);
            ++r;
            continue;
        }
        std::size_t length;
        char32_t cp;
        // Leads 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
        // Leads above 0xF4 would start code points beyond U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07u;
        } else {
            return Fail(out); // a stray continuation byte, an overlong two-byte lead or no UTF-8 lead at all
        }
        // A sequence cut off by the end of the input fails here before any continuation byte is
        // read.
        if (size - r < length) return Fail(out);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = in[r + k];
            if ((next & 0xC0u) != 0x80u) return Fail(out);
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // Rejects three-byte overlong forms and the UTF-16 surrogate range. For example, ED A0 80
        // decodes to 0xD800 and fails.
        if (length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return Fail(out);
        if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return Fail(out);
        // Code points above U+FFFF have no Windows-1252 byte, so they become '?' without a table
        // search. Worked example: C3 A9 gives (3<<6)|0x29 = 0xE9, which is written unchanged.
        dst[w++] = length == 4 ? '?' : CodePointToCp1252(cp);
        r += length;
    }
    out.resize(w);
    return true;
}

char CodePointToCp1252(char32_t codePoint) {
    // Below 0x80 and from 0xA0 to 0xFF, the byte equals the code point. Only the remaining code
    // points are searched in the 32-entry row.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
    for (std::size_t i = 0; i < kHighRow.size(); ++i) {
        if (kHighRow[i] == codePoint) return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    // The extra eighth is only a starting guess for multi-byte characters; append grows the string
    // further if the text needs more room.
    out.reserve(cp1252.size() + cp1252.size() / 8);
    for (const char c : cp1252) {
        const Utf8Form& form = kUtf8Forms[static_cast<unsigned char>(c)];
        out.append(form.bytes.data(), form.size);
    }
    return out;
}

char UpperChar1252(char c) {
    return kUpper[static_cast<unsigned char>(c)];
}

char LowerChar1252(char c) {
    return kLower[static_cast<unsigned char>(c)];
}

std::string UpperCase1252(std::string_view text) {
    return MapBytes(text, kUpper);
}

std::string LowerCase1252(std::string_view text) {
    return MapBytes(text, kLower);
}

const std::array<char, 256>& UpperCaseTable1252() {
    return kUpper;
}

// Because every character is one byte, texts of different lengths can never match. Comparing
// upper-case forms makes, for example, "ação" equal "AÇÃO".
bool SameText1252(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperChar1252(a[i]) != UpperChar1252(b[i])) return false;
    }
    return true;
}

} // namespace orvalis
