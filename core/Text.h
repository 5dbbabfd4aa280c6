#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// Text routines on Windows-1252 text. Positions count characters from 1.

// The stretch of `length` characters from position `start`; a start before 1 counts as 1, and the
// stretch stops at the end of the text.
std::string_view SubText(std::string_view text, int start, int length);
// The text without blanks and control characters (codes up to 32) at either end.
std::string_view TrimText(std::string_view text);

// Only a separator of exactly one character splits; any other leaves the whole text as field 1.
std::string FieldAt(std::string_view text, int n, std::string_view separator);
int FieldCount(std::string_view text, std::string_view separator);
// -1 when no field equals the value (both trimmed, letter case counting).
int FieldIndexOf(std::string_view value, std::string_view list, std::string_view separator);

// Never cuts: a text at least `width` long comes back unchanged.
std::string PadText(std::string_view text, int width, char fill, bool atRight);
std::string FoldAccents(std::string_view text);
std::string DigitsOnly(std::string_view text);
// Removes the first occurrence of `part` again and again, so removals that join new occurrences
// remove those too.
std::string RemoveAll(std::string_view text, std::string_view part);
// Throws ConversionError for a character other than a digit.
std::string Mod11Digit(std::string_view digits);

// Optional leading blanks and a sign, then decimal digits only, within 32 bits; else ConversionError.
int ToInteger(std::string_view text);
// 0 when the text is not a valid integer.
int IntOrZero(std::string_view text);
// The integer the text spells or, failing that, the value of its leading digits after blanks and a
// sign (the sign dropped); 0 without digits. Values beyond 32 bits stop at the largest one.
int LeadingInt(std::string_view text);
int LeadingIntAt(std::string_view text, int start, int length);

// The text as an SQL string literal: in single quotes, inner single quotes doubled.
std::string SqlLiteral(std::string_view text);

// The lines of a text: CR LF, a lone CR or a lone LF ends a line; a break at the very end starts no
// further line.
std::vector<std::string> TextLines(std::string_view text);

} // namespace orvalis
