#include "data/FieldConversion.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/DateTime.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvalis {

namespace {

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

std::int64_t IntegerRangeCheck(FieldType type, std::int64_t v, std::string_view text) {
    std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    switch (type) {
    case FieldType::SmallInt:
        lo = -32768;
        hi = 32767;
        break;
    case FieldType::Word:
        lo = 0;
        hi = 65535;
        break;
    case FieldType::LargeInt:
        return v;
    default:
        break;
    }
    if (v < lo || v > hi) Reject(text, "integer for this field");
    return v;
}

std::int64_t ParseInteger(std::string_view original) {
    std::string_view s = TrimBlanks(original);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) Reject(original, "integer value");
    return v;
}

bool IsPrefixOfIgnoringCase(std::string_view prefix, std::string_view word) {
    return !prefix.empty() && prefix.size() <= word.size() &&
           SameText1252(prefix, word.substr(0, prefix.size()));
}

std::string CutToSize(FieldType type, int size, std::string_view text) {
    const bool sized = IsSizedText(type) || type == FieldType::Bytes || type == FieldType::VarBytes;
    if (sized && size > 0 && text.size() > static_cast<std::size_t>(size)) text = text.substr(0, size);
    return std::string(text);
}

} // namespace

double ParseDecimal(std::string_view original) {
    std::string_view s = TrimBlanks(original);
    const auto lastDot = s.rfind('.');
    const auto lastComma = s.rfind(',');
    std::string normal;
    normal.reserve(s.size());
    const bool commaIsDecimal = lastComma != std::string_view::npos &&
                                (lastDot == std::string_view::npos || lastComma > lastDot) &&
                                s.find(',') == lastComma;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ',') {
            if (commaIsDecimal) normal.push_back('.');
            // otherwise a thousands separator
        } else if (c == '.' && lastComma != std::string_view::npos && lastComma > lastDot) {
            // dots before a final comma are thousands separators
        } else {
            normal.push_back(c);
        }
    }
    std::string_view n = normal;
    if (!n.empty() && n.front() == '+') n.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
    if (n.empty() || ec != std::errc() || end != n.data() + n.size() || !std::isfinite(v))
        Reject(original, "floating point value");
    return v;
}

std::string ShortestDecimal(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::string(buf, end);
}

FieldValue ValueFromText(FieldType type, int size, std::string_view text) {
    const StorageKind kind = StorageOf(type);
    if (kind == StorageKind::Text || kind == StorageKind::Binary)
        return FieldValue::Text(CutToSize(type, size, text));
    if (text.empty()) return FieldValue();
    switch (kind) {
    case StorageKind::Integer:
        return FieldValue::Integer(IntegerRangeCheck(type, ParseInteger(text), text));
    case StorageKind::Float:
        return FieldValue::Float(ParseDecimal(text));
    case StorageKind::Boolean: {
        const std::string_view t = TrimBlanks(text);
        if (IsPrefixOfIgnoringCase(t, "True")) return FieldValue::Boolean(true);
        if (IsPrefixOfIgnoringCase(t, "False")) return FieldValue::Boolean(false);
        Reject(text, "boolean value");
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
        return FieldValue::Text(CutToSize(type, size, DisplayText(FieldType::Variant, value)));
    }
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
