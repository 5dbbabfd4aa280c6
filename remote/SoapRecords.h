#pragma once

#include "remote/Records.h"

#include <pugixml.hpp>
#include <string_view>

namespace orvalis {

// The name of an element without its namespace prefix.
std::string_view LocalName(pugi::xml_node node);

// The records read from their elements. Fields are matched by local name; unknown elements and
// elements marked xsi:nil are skipped. Numbers may carry blanks, booleans read "true", "false", "1"
// and "0", date-times keep the clock time as written (fraction to the millisecond, zone ignored).
// Throws RemoteError for a field whose text is no value of its type.
ClasseResultado ReadResultado(pugi::xml_node record);
ClasseUsuario ReadUsuario(pugi::xml_node record);
ClasseCliente ReadCliente(pugi::xml_node record);

} // namespace orvalis
