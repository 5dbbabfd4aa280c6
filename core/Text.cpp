/*
 * Helpers over Windows-1252 text that count positions and fields from 1 and give empty results for
 * absent parts instead of failing. Integer parsing is strict in TryParseInteger, and its callers
 * differ only in what bad input gives: ToInteger throws ConversionError, IntOrZero returns 0, and
 * LeadingInt falls back to the leading digits.
 */
#include "core/Text.h"

#include "core/ConversionError.h"

#include <array>
#include <climits>
#include <cstdint>

namespace orvalis {
namespace {

// Accented letters and their plain forms, Windows-1252.
constexpr std::string_view kAccented = "\xC1\xC9\xCD\xD3\xDA\xE1\xE9\xED\xF3\xFA\xC7\xE7"
                                       "\xC3\xE3\xD5\xF5\xDC\xFC\xC2\xE2\xCA\xEA\xD4\xF4";
constexpr std::string_view kPlain = "AEIOUaeiouCcAaOoUuAaEeOo";
static_assert(kAccented.size() == 24 && kPlain.size() == 24);

// Maps every byte to itself except the letters of kAccented, each of which maps to the letter at
// the same position in kPlain.
constexpr auto kFoldTable = [] {
    std::array<char, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<char>(b);
    for (std::size_t k = 0; k < kAccented.size(); ++k)
        table[static_cast<unsigned char>(kAccented[k])] = kPlain[k];
    return table;
}();

bool IsBlankOrControl(char c) {
    // Every byte up to and including the space, so tabs and line breaks count as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips leading blanks and an optional sign; `negative` tells which sign it was.
std::size_t SkipBlanksAndSign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    // Only spaces are skipped, so text starting with a tab does not parse.
    while (i < text.size() && text[i] == ' ')
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// Optional leading blanks and sign, then decimal digits only, within 32 bits.
bool TryParseInteger(std::string_view text, int& out) {
    bool negative = false;
    std::size_t i = SkipBlanksAndSign(text, negative);
    // Empty text, blanks alone or a lone sign is not a number.
    if (i == text.size()) return false;
    // The negative limit is one larger, so "-2147483648" parses; any non-digit after the sign
    // fails, trailing blanks included.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
        if (value > limit) return false;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

} // namespace

std::string_view SubText(std::string_view text, int start, int length) {
    // A start below 1 is treated as 1 without shortening the length, and a length past the end is
    // clipped: SubText("abc", 0, 2) is "ab".
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (length <= 0 || from >= text.size()) return {};
    return text.substr(from, static_cast<std::size_t>(length));
}

std::string_view TrimText(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string FieldAt(std::string_view text, int n, std::string_view separator) {
    if (n <= 0) return {};
    // With a separator that is not exactly one character, the whole text is field 1.
    if (separator.size() != 1) return n == 1 ? std::string(text) : std::string();
    std::string_view rest = text;
    for (int i = 1; i < n; ++i) {
        const std::size_t cut = rest.find(separator[0]);
        if (cut == std::string_view::npos) return {};
        rest.remove_prefix(cut + 1);
    }
    // Empty fields are kept: field 2 of "a,,b" is empty, and field 4 does not exist.
    return std::string(rest.substr(0, rest.find(separator[0])));
}

int FieldCount(std::string_view text, std::string_view separator) {
    if (text.empty()) return 0;
    if (separator.size() != 1) return 1;
    int count = 1;
    for (const char c : text)
        count += c == separator[0] ? 1 : 0;
    return count;
}

int FieldIndexOf(std::string_view value, std::string_view list, std::string_view separator) {
    const std::string_view wanted = TrimText(value);
    const int count = FieldCount(list, separator);
    for (int i = 1; i <= count; ++i) {
        // Both sides are trimmed, so "2" is found in "1, 2 ,3" at 2; -1 means absent.
        if (TrimText(FieldAt(list, i, separator)) == wanted) return i;
    }
    return -1;
}

std::string PadText(std::string_view text, int width, char fill, bool atRight) {
    std::string out(text);
    if (width <= 0 || out.size() >= static_cast<std::size_t>(width)) return out;
    const std::size_t missing = static_cast<std::size_t>(width) - out.size();
    if (atRight) {
        out.append(missing, fill);
    } else {
        out.insert(0, missing, fill);
    }
    return out;
}

std::string FoldAccents(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = kFoldTable[static_cast<unsigned char>(c)];
    return out;
}

std::string DigitsOnly(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (IsDigit(c)) out += c;
    }
    return out;
}

std::string RemoveAll(std::string_view text, std::string_view part) {
    std::string out(text);
    if (part.empty()) return out;
    // After a removal at `at`, a new occurrence can only begin where it reaches into the joined text,
    // and none lies wholly before that, so the search resumes there.
    std::size_t from = 0;
    for (std::size_t at = out.find(part); at != std::string::npos; at = out.find(part, from)) {
        out.erase(at, part.size());
        // Removing "ab" from "aabb": the first erase leaves "ab", the search resumes at 0, and the
        // result is empty.
        from = at >= part.size() - 1 ? at - (part.size() - 1) : 0;
    }
    return out;
}

std::string Mod11Digit(std::string_view digits) {
    int sum = 0; // kept modulo 11 so that no length of text overflows it
    int weight = 2;
    // Weights run 2 to 9 from the rightmost digit and then repeat; for "123" the sum is 3x2 + 2x3
    // + 1x4 = 16, 16 mod 11 is 5, and the digit is 11 - 5 = 6.
    for (std::size_t i = digits.size(); i-- > 0;) {
        // Each character goes through ToInteger, so a non-digit throws ConversionError.
        sum = (sum + ToInteger(digits.substr(i, 1)) * weight) % 11;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int check = 11 - sum;
    // Remainders 0 and 1 would give 11 and 10, and both become '0'.
    return std::string(1, check >= 10 ? '0' : static_cast<char>('0' + check));
}

int ToInteger(std::string_view text) {
    int value = 0;
    if (!TryParseInteger(text, value)) {
        throw ConversionError("'" + std::string(text) + "' n\xE3o \xE9 um n\xFAmero inteiro v\xE1lido");
    }
    return value;
}

int IntOrZero(std::string_view text) {
    int value = 0;
    return TryParseInteger(text, value) ? value : 0;
}

int LeadingInt(std::string_view text) {
    int whole = 0;
    // A whole integer keeps its sign; otherwise only the leading digits count, so "-12abc" gives
    // 12 and "abc" gives 0.
    if (TryParseInteger(text, whole)) return whole;
    bool negative = false; // dropped: only a whole integer keeps its sign
    std::int64_t value = 0;
    for (std::size_t i = SkipBlanksAndSign(text, negative); i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

int LeadingIntAt(std::string_view text, int start, int length) {
    return LeadingInt(SubText(text, start, length));
}

std::string SqlLiteral(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        // Each quote is doubled, so it's becomes 'it''s'.
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one break, and a lone CR or LF counts as one each, so LF CR makes
            // two empty lines.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    // A final break adds no empty line, so "a\r\n" gives just "a", and empty text gives no lines.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace orvalis
