/*
 * Converts text, and values of any kind, into what a field of a given type stores, and turns
 * stored values back into text. ValueFromText is the throwing text reader. CoerceValue adapts
 * non-text values itself and hands text to ValueFromText, while DisplayText goes the other way.
 * The Try functions reuse the same parsers but return false instead of throwing. Numbers are read
 * and written by fixed rules that do not depend on the locale.
 */
#include "data/FieldConversion.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvalis {

namespace {

// Every byte up to space, control characters included, counts as a blank. The unsigned cast stops
// bytes 0x80 and above, which would be negative as char, from being trimmed.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

[[noreturn]] void Reject(std::string_view text, std::string_view what) {
    throw ConversionError("'" + std::string(text) + "' is not a valid " + std::string(what));
}

// Example: 70000 fails for Word and SmallInt but passes for Integer. Types not listed here,
// Integer and AutoInc among them, get the 32-bit signed range.
bool InIntegerRange(FieldType type, std::int64_t v) {
    switch (type) {
    case FieldType::SmallInt:
        return v >= -32768 && v <= 32767;
    case FieldType::Word:
        return v >= 0 && v <= 65535;
    case FieldType::LargeInt:
        return true;
    default:
        return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    }
}

std::int64_t IntegerRangeCheck(FieldType type, std::int64_t v, std::string_view text) {
    if (!InIntegerRange(type, v)) Reject(text, "integer for this field");
    return v;
}

// std::from_chars takes '-' but not '+', hence the strip. The whole trimmed text must be consumed
// and values past 64 bits fail, so " 42 " reads 42 while "42x" fails.
bool TryParseInteger(std::string_view original, std::int64_t& v) {
    std::string_view s = TrimBlanks(original);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

std::int64_t ParseInteger(std::string_view original) {
    std::int64_t v = 0;
    if (!TryParseInteger(original, v)) Reject(original, "integer value");
    return v;
}

// An empty prefix never matches, so blank text is not a boolean. "t", "FAL" and "true" all match,
// while "trueish" is longer than the word and does not.
bool IsPrefixOfIgnoringCase(std::string_view prefix, std::string_view word) {
    return !prefix.empty() && prefix.size() <= word.size() &&
           SameText1252(prefix, word.substr(0, prefix.size()));
}

// Decimals of at most 15 digits without exponent, the common form: the digits as an integer and
// the power of ten are both exact doubles, so one division rounds correctly, as the general reader
// does.
bool ReadsAsShortDecimal(std::string_view n, double& v) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !n.empty() && n.front() == '-';
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (std::size_t i = negative ? 1 : 0; i < n.size(); ++i) {
        const char c = n[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // Leading zeros count as digits. Fifteen digits stay below 2^53, and decimals never exceeds
    // count, so the table index stays in 0..15. Example "-12.50": digits 1250, decimals 2, 1250 /
    // 100 gives 12.5, then -12.5.
    if (count == 0 || count > 15) return false;
    v = static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals];
    if (negative) v = -v;
    return true;
}

bool ReadsAsNumber(std::string_view n, double& v) {
    if (!n.empty() && n.front() == '+') n.remove_prefix(1);
    if (ReadsAsShortDecimal(n, v)) return true;
    auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
    return !n.empty() && ec == std::errc() && end == n.data() + n.size() && std::isfinite(v);
}

} // namespace

bool TryParseDecimal(std::string_view original, double& v) {
    std::string_view s = TrimBlanks(original);
    const auto lastComma = s.rfind(',');
    if (lastComma == std::string_view::npos) return ReadsAsNumber(s, v); // nothing to rewrite
    const auto lastDot = s.rfind('.');
    std::string normal;
    normal.reserve(s.size());
    // The comma is the decimal mark only when it is the single comma and no dot follows it. For
    // example, "1.234,56" drops the dot and gives 1234.56, "1,234.56" drops the comma and gives
    // 1234.56, and "1,234,567" has two commas, so both are dropped and it reads 1234567.
    const bool commaIsDecimal =
        (lastDot == std::string_view::npos || lastComma > lastDot) && s.find(',') == lastComma;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ',') {
            if (commaIsDecimal) normal.push_back('.');
            // otherwise a thousands separator
        } else if (c == '.' && lastComma > lastDot) {
            // dots before a final comma are thousands separators
        } else {
            normal.push_back(c);
        }
    }
    return ReadsAsNumber(normal, v);
}

double ParseDecimal(std::string_view original) {
    double v = 0;
    if (!TryParseDecimal(original, v)) Reject(original, "floating point value");
    return v;
}

bool TryIntegerFromText(FieldType type, std::string_view text, std::int64_t& out) {
    return TryParseInteger(text, out) && InIntegerRange(type, out);
}

bool TryBooleanFromText(std::string_view text, bool& out) {
    const std::string_view t = TrimBlanks(text);
    if (IsPrefixOfIgnoringCase(t, "True")) {
        out = true;
        return true;
    }
    if (IsPrefixOfIgnoringCase(t, "False")) {
        out = false;
        return true;
    }
    return false;
}

bool TryParsePlainDate(std::string_view s, DateTime& out) {
    const auto digit = [&](std::size_t i) { return s[i] >= '0' && s[i] <= '9'; };
    const auto number = [&](std::size_t from, std::size_t count) {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i)
            n = n * 10 + (s[i] - '0');
        return n;
    };
    // The size test runs first so that the index checks and number() stay inside the text.
    // Positions 0-1 hold the day, 3-4 the month and 6-9 the year, passed on as year, month, day.
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
    for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!digit(i)) return false;
    return TryEncodeDate(number(6, 4), number(3, 2), number(0, 2), out);
}

bool TryDateTimeFromText(FieldType type, std::string_view text, DateTime& out) {
    // For Date fields the plain form is tried first, without exceptions. The general readers
    // signal failure by ConversionError, which becomes false here, while any other exception
    // passes through.
    if (type == FieldType::Date && TryParsePlainDate(text, out)) return true;
    try {
        out = type == FieldType::Date   ? ParseDate(text)
              : type == FieldType::Time ? ParseTime(text)
                                        : ParseDateTimeText(text);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

std::size_t TextSizeLimit(FieldType type, int size) {
    // Only sized text and byte types with a positive size are limited, and anything else gets
    // SIZE_MAX, which substr treats as the whole text. The limit counts bytes: a String of size 5
    // keeps "abcde" of "abcdefg".
    return HasFieldSize(type) && size > 0 ? static_cast<std::size_t>(size) : SIZE_MAX;
}

std::string_view CutTextToField(FieldType type, int size, std::string_view text) {
    return text.substr(0, TextSizeLimit(type, size));
}

std::string ShortestDecimal(double value) {
    char buf[64];
    // std::to_chars with no format writes the shortest round-trip form with '.', and no double
    // needs anywhere near 64 characters, so the error code is not checked.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::string(buf, end);
}

FieldValue ValueFromText(FieldType type, int size, std::string_view text) {
    const StorageKind kind = StorageOf(type);
    // Only text fields keep an empty text; bytes with none are no value, like every other field.
    if (kind == StorageKind::Text || (kind == StorageKind::Binary && !text.empty()))
        return FieldValue::Text(std::string(CutTextToField(type, size, text)));
    if (text.empty()) return FieldValue();
    // Integer fields take no decimal mark, so "12.0" is rejected. A number outside the type's
    // range, such as 40000 for SmallInt, is rejected with the original text in the message. Date
    // fields use the general readers only.
    switch (kind) {
    case StorageKind::Integer:
        return FieldValue::Integer(IntegerRangeCheck(type, ParseInteger(text), text));
    case StorageKind::Float:
        return FieldValue::Float(ParseDecimal(text));
    case StorageKind::Boolean: {
        bool v = false;
        if (!TryBooleanFromText(text, v)) Reject(text, "boolean value");
        return FieldValue::Boolean(v);
    }
    case StorageKind::Date:
        if (type == FieldType::Date) return FieldValue::Date(ParseDate(text));
        if (type == FieldType::Time) return FieldValue::Date(ParseTime(text));
        return FieldValue::Date(ParseDateTimeText(text));
    default:
        return FieldValue();
    }
}

FieldValue CoerceValue(FieldType type, int size, const FieldValue& value) {
    if (value.isNull()) return value;
    if (value.isText()) return ValueFromText(type, size, value.text());
    switch (StorageOf(type)) {
    case StorageKind::Integer:
        switch (value.kind()) {
        case FieldValue::Kind::Integer:
            return FieldValue::Integer(
                IntegerRangeCheck(type, value.integer(), std::to_string(value.integer())));
        case FieldValue::Kind::Boolean:
            return FieldValue::Integer(value.boolean() ? 1 : 0);
        case FieldValue::Kind::Float: {
            const double d = value.floating();
            // A float must be whole and within about ±9.2e18 so the cast stays inside int64. NaN
            // fails the first test because it is unequal to itself, and infinity fails the second.
            // Example: 3.0 becomes 3, while 3.5 and 1e19 throw.
            if (d != std::trunc(d) || std::fabs(d) > 9.2e18) Reject(ShortestDecimal(d), "integer value");
            return FieldValue::Integer(
                IntegerRangeCheck(type, static_cast<std::int64_t>(d), ShortestDecimal(d)));
        }
        default:
            break;
        }
        break;
    case StorageKind::Float:
        if (value.kind() == FieldValue::Kind::Integer)
            return FieldValue::Float(static_cast<double>(value.integer()));
        if (value.kind() == FieldValue::Kind::Float) return value;
        if (value.kind() == FieldValue::Kind::DateTime) return FieldValue::Float(value.dateTime().days);
        break;
    case StorageKind::Boolean:
        if (value.kind() == FieldValue::Kind::Boolean) return value;
        if (value.kind() == FieldValue::Kind::Integer) return FieldValue::Boolean(value.integer() != 0);
        break;
    case StorageKind::Date:
        if (value.kind() == FieldValue::Kind::DateTime) return value;
        if (value.kind() == FieldValue::Kind::Float) return FieldValue::Date(DateTime(value.floating()));
        if (value.kind() == FieldValue::Kind::Integer)
            return FieldValue::Date(DateTime(static_cast<double>(value.integer())));
        break;
    case StorageKind::Text:
    case StorageKind::Binary:
        // Non-text values take their display text, cut to the field size. Because Variant is
        // neither Date nor Time, dates get the full date-and-time form.
        return FieldValue::Text(
            std::string(CutTextToField(type, size, DisplayText(FieldType::Variant, value))));
    }
    // Pairs with no rule end here, such as a date going into an integer field or a float going
    // into a boolean field.
    throw ConversionError("value does not fit a field of type " + std::string(StandardTypeName(type)));
}

std::string DisplayText(FieldType type, const FieldValue& value) {
    switch (value.kind()) {
    case FieldValue::Kind::Null:
        return {};
    case FieldValue::Kind::Integer:
        return std::to_string(value.integer());
    case FieldValue::Kind::Float:
        return ShortestDecimal(value.floating());
    case FieldValue::Kind::Text:
        return value.text();
    case FieldValue::Kind::Boolean:
        return value.boolean() ? "True" : "False";
    case FieldValue::Kind::DateTime:
        if (type == FieldType::Date) return FormatDate(value.dateTime());
        if (type == FieldType::Time) return FormatTime(value.dateTime());
        return FormatDateTimeText(value.dateTime());
    }
    return {};
}

} // namespace orvalis
