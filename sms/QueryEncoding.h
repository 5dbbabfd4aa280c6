#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// The query encoding of the gateway's requests: blanks and control characters, characters from 128
// up and * < > # % " { } | \ ^ [ ] ` + become "%XX" of their UTF-8 bytes; a "%" that already starts
// an escape ("%41") stays as it is; everything else, & = ? / : included, is copied. Windows-1252 in.
std::string CodificarQuery(std::string_view text);

} // namespace orvalis
