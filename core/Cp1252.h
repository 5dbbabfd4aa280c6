#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orvalis {

// Text inside the program is Windows-1252, one byte per character. These are the only conversions.

// Decodes UTF-8 into Windows-1252. A character Windows-1252 lacks becomes "?"; a malformed or
// truncated sequence (overlong forms and surrogates included) makes the whole result empty.
std::string Utf8ToCp1252(std::string_view utf8);
// The same into `out`, reusing its room; false for a malformed sequence (then `out` is empty).
bool Utf8ToCp1252(std::string_view utf8, std::string& out);
// Encodes Windows-1252 as UTF-8. The five bytes Windows-1252 leaves undefined map to U+0081 etc.,
// so that they read back unchanged.
std::string Cp1252ToUtf8(std::string_view cp1252);
// The byte of one Unicode code point; "?" for one Windows-1252 lacks (surrogates included).
char CodePointToCp1252(char32_t codePoint);

// Letter case of Windows-1252, accented letters included (á <-> Á, š <-> Š, ÿ <-> Ÿ); ß and µ stay.
char UpperChar1252(char c);
char LowerChar1252(char c);
std::string UpperCase1252(std::string_view text);
std::string LowerCase1252(std::string_view text);
// The upper-case form of every byte, for loops that change case on the way.
const std::array<char, 256>& UpperCaseTable1252();
// Equal ignoring letter case as above.
bool SameText1252(std::string_view a, std::string_view b);

} // namespace orvalis
