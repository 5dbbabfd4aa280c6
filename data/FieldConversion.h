#pragma once

#include "core/DateTime.h"
#include "core/FieldValue.h"
#include "data/FieldType.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvalis {

// Text conversion when a value is stored into a field: an empty text makes any non-string field null;
// integers take decimal text, floats take "." or "," as the decimal mark (a "," before a final "." is a
// thousands separator), dates take dd/mm/yyyy, times hh:nn:ss or hh:nn, booleans a letter-case-free
// prefix of "True" or "False"; strings are cut to the field size. Throws ConversionError.
FieldValue ValueFromText(FieldType type, int size, std::string_view text);

// Brings a value of any kind to the kind the field stores (text goes through ValueFromText).
FieldValue CoerceValue(FieldType type, int size, const FieldValue& value);

// The text of a stored value: decimal integers, floats in the shortest form that reads back exactly
// with "." as decimal mark, "True"/"False", dd/mm/yyyy, hh:nn:ss, dd/mm/yyyy hh:nn:ss; "" for null.
std::string DisplayText(FieldType type, const FieldValue& value);

// A decimal number with "." or "," as the decimal mark. Throws ConversionError.
double ParseDecimal(std::string_view text);

// The readers behind ValueFromText, without exceptions, for bulk loads that keep a rejected value as
// null: each gives false for a non-empty text that ValueFromText would reject for that type.
bool TryParseDecimal(std::string_view text, double& out);
bool TryIntegerFromText(FieldType type, std::string_view text, std::int64_t& out);
bool TryBooleanFromText(std::string_view text, bool& out);
// For Date, Time and DateTime fields.
bool TryDateTimeFromText(FieldType type, std::string_view text, DateTime& out);
// Only the plain form dd/mm/yyyy of a date that exists, the common one, without the general reader
// and its exceptions.
bool TryParsePlainDate(std::string_view text, DateTime& out);
// The most bytes of text a field of this type and size keeps (SIZE_MAX: any text), and that text.
std::size_t TextSizeLimit(FieldType type, int size);
std::string_view CutTextToField(FieldType type, int size, std::string_view text);
// The shortest text that reads back to the same double, "." as decimal mark.
std::string ShortestDecimal(double value);

} // namespace orvalis
