#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// Appends UTF-8 text as XML character data (also fit for attribute values). A carriage return travels
// as a reference, since XML parsers turn a bare one into a line feed; control characters XML cannot
// carry become "?".
void AppendXmlText(std::string& out, std::string_view utf8);

} // namespace orvalis
