#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// The query encoding of the gateway's requests: blanks and control characters, characters from 128
// up and * < > # % " { } | \ ^ [ ] ` + become "%XX" of their UTF-8 bytes; a "%" that already starts
// an escape ("%41") stays as it is; everything else, & = ? / : included, is copied. Windows-1252 in.
std::string CodificarQuery(std::string_view text);

// One value of a query that must reach the server whole, as typed: what CodificarQuery escapes, and
// also "&", DEL and every "%" (an escape already there is kept as text, not read as one). A URL of
// letters, digits and / : . - = ? comes out unchanged.
std::string CodificarValorQuery(std::string_view text);

// One path segment: everything but letters, digits and - . _ ~ becomes "%XX" of its UTF-8 bytes.
std::string CodificarSegmento(std::string_view text);

} // namespace orvalis
