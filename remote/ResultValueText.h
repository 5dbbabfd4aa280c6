#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// The text of one result table value: decoded from UTF-8 to Windows-1252 (empty when malformed or
// truncated), then "<CR>" becomes code 10, "<LF>" code 13 and "<PI>" "|". The caller says what the
// raw bytes hold: bytes from 0x80 on (else they are ASCII) and '<' (else there is no escape). The
// result lives in `scratch`.
std::string_view DecodeResultValue(std::string_view raw, bool highBytes, bool escapeStarts,
                                   std::string& scratch);

} // namespace orvalis
