#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvalis {

// The field types of the in-memory table; the names of the remote result header map onto them.
enum class FieldType {
    Unknown,
    String,
    SmallInt,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Bytes,
    VarBytes,
    AutoInc,
    Blob,
    Memo,
    FmtMemo,
    DBaseOle,
    Cursor,
    FixedChar,
    WideString,
    LargeInt,
    ADT,
    Array,
    Reference,
    DataSet,
    Variant,
};

// How a field keeps its values.
enum class StorageKind { Integer, Float, Boolean, Date, Text, Binary };

StorageKind StorageOf(FieldType type);
// String-like types whose text is cut to the field size.
bool IsSizedText(FieldType type);
// Types whose values are cut to the field size: the sized text types and fixed or variable bytes.
bool HasFieldSize(FieldType type);
// Types written as escaped text in a CSV table file.
bool IsTextType(FieldType type);

// The result-header type name, compared after upper-casing; any other name is a string.
FieldType FieldTypeFromHeaderName(std::string_view upperCasedName);

// The result-header name of a type, upper case ("STRING", "VAR BYTES", "DESCONHECIDO", ...).
std::string_view HeaderTypeName(FieldType type);

// The standard name a CSV table file writes ("String", "Integer", "DateTime", ...).
std::string_view StandardTypeName(FieldType type);
// The type of a standard name, letter case ignored; nothing for an unknown name.
std::optional<FieldType> FieldTypeFromStandardName(std::string_view name);

} // namespace orvalis
