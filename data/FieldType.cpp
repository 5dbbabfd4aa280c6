/*
 * Maps each field type to how its values are stored and to its two names: the upper-case
 * result-header name and the standard name that a CSV table file writes. One table of 28 rows, one
 * per enumerator, serves all four name lookups by linear search. StorageOf and the size predicates
 * are plain switches and comparisons.
 */
#include "data/FieldType.h"

#include "core/Cp1252.h"

#include <array>
#include <utility>

namespace orvalis {

namespace {

struct TypeNames {
    FieldType type;
    std::string_view header;   // result-header name, upper case
    std::string_view standard; // CSV table file name
};

// Each enumerator appears exactly once, so the lookups from type to name find a row for every
// enumerator, and their fallbacks apply only to values outside the enum. Header names may contain
// a space, as in "VAR BYTES" and "LARGE INT".
constexpr std::array<TypeNames, 28> kTypeNames{{
    {FieldType::Unknown, "DESCONHECIDO", "Unknown"},
    {FieldType::String, "STRING", "String"},
    {FieldType::SmallInt, "SMALLINT", "Smallint"},
    {FieldType::Integer, "INTEGER", "Integer"},
    {FieldType::Word, "WORD", "Word"},
    {FieldType::Boolean, "BOOLEAN", "Boolean"},
    {FieldType::Float, "FLOAT", "Float"},
    {FieldType::Currency, "CURRENCY", "Currency"},
    {FieldType::BCD, "BCD", "BCD"},
    {FieldType::Date, "DATE", "Date"},
    {FieldType::Time, "TIME", "Time"},
    {FieldType::DateTime, "DATETIME", "DateTime"},
    {FieldType::Bytes, "BYTES", "Bytes"},
    {FieldType::VarBytes, "VAR BYTES", "VarBytes"},
    {FieldType::AutoInc, "AUTOINC", "AutoInc"},
    {FieldType::Blob, "BLOB", "Blob"},
    {FieldType::Memo, "MEMO", "Memo"},
    {FieldType::FmtMemo, "FORMATTEDMEMO", "FmtMemo"},
    {FieldType::DBaseOle, "DBASE OLE", "DBaseOle"},
    {FieldType::Cursor, "CURSOR", "Cursor"},
    {FieldType::FixedChar, "FIXED CHAR", "FixedChar"},
    {FieldType::WideString, "WIDESTRING", "WideString"},
    {FieldType::LargeInt, "LARGE INT", "Largeint"},
    {FieldType::ADT, "ADT", "ADT"},
    {FieldType::Array, "ARRAY", "Array"},
    {FieldType::Reference, "REFERENCE", "Reference"},
    {FieldType::DataSet, "DATASET", "DataSet"},
    {FieldType::Variant, "VARIANT", "Variant"},
}};

} // namespace

StorageKind StorageOf(FieldType type) {
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return StorageKind::Integer;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return StorageKind::Float;
    case FieldType::Boolean:
        return StorageKind::Boolean;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return StorageKind::Date;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::DBaseOle:
        return StorageKind::Binary;
    // Everything not listed is kept as text: String, FixedChar, WideString, Memo and FmtMemo, and
    // also Unknown, Cursor, ADT, Array, Reference, DataSet and Variant.
    default:
        return StorageKind::Text;
    }
}

bool IsSizedText(FieldType type) {
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString;
}

bool HasFieldSize(FieldType type) {
    return IsSizedText(type) || type == FieldType::Bytes || type == FieldType::VarBytes;
}

bool IsTextType(FieldType type) {
    return StorageOf(type) == StorageKind::Text;
}

FieldType FieldTypeFromHeaderName(std::string_view upperCasedName) {
    // Matching is exact, so "Var Bytes" or "VARBYTES" find no row.
    for (const auto& t : kTypeNames)
        if (t.header == upperCasedName) return t.type;
    // "BYTE" is a second name for the 16-bit integer.
    if (upperCasedName == "BYTE") return FieldType::SmallInt;
    return FieldType::String;
}

std::string_view HeaderTypeName(FieldType type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.header;
    return "DESCONHECIDO";
}

std::string_view StandardTypeName(FieldType type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.standard;
    return "Unknown";
}

std::optional<FieldType> FieldTypeFromStandardName(std::string_view name) {
    // SameText1252 ignores letter case, so "largeint" and "LARGEINT" both give LargeInt. "Unknown"
    // is a listed name, so it yields FieldType::Unknown rather than nothing.
    for (const auto& t : kTypeNames)
        if (SameText1252(t.standard, name)) return t.type;
    return std::nullopt;
}

} // namespace orvalis
