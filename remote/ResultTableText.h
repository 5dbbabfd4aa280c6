#pragma once

#include "remote/Records.h"

#include <string>
#include <string_view>

namespace orvalis {

class Table;

// The result table text of an answer: the bytes of ResultadoByteArray without their zero bytes when
// TipoResultado is 1, the Resultado text when it is 0, "" otherwise.
std::string AnswerText(const ClasseResultado& result);

// How a decoded answer meets its target table.
struct ResultLoadMode {
    bool rebuildFields = false; // delete the records and field definitions; the header defines the fields
    bool emptyOnly = false;     // delete the records, keep the fields
};

// Prepares `table` by the mode and loads the result table text into it: the header line, then one
// record per non-blank line, each value decoded from UTF-8 and its escapes into the field of the same
// name (values a field rejects stay empty). An empty text prepares the table but leaves it as it was
// (closed when it was closed). Screen notifications are suspended while the rows load. Throws
// ConversionError for a header size that is not an integer, after the fields before it are defined.
void DecodeResultTable(std::string_view text, Table& table, ResultLoadMode mode);

} // namespace orvalis
