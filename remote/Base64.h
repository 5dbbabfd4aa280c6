#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvalis {

// Base64 of xsd:base64Binary (standard alphabet, "=" padding).
std::string EncodeBase64(std::string_view bytes);
// Blanks and line breaks anywhere are skipped; padding may be left out. Nothing for any other
// character, a lone sixth bit group or text after the padding. Built for answers of hundreds of MB.
std::optional<std::string> DecodeBase64(std::string_view text);

} // namespace orvalis
