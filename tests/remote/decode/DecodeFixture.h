#pragma once

#include "FieldList.h"
#include "TablePrinter.h"
#include "data/Table.h"
#include "remote/ResultTableText.h"

#include <sstream>
#include <string>
#include <string_view>

namespace orvalis::testing {

// A table as `orvalis-cli decode` prints it.
inline std::string Printed(const Table& table) {
    std::ostringstream out;
    cli::PrintTable(table, out);
    return out.str();
}

// Decodes answer bytes as `orvalis-cli decode` does: into a new table whose fields come from the
// header, or, given 'Name:TYPE:size|...', into a table with those fields.
inline std::string Decoded(std::string_view bytes, std::string_view fields = {}) {
    Table table("decoded");
    ResultLoadMode mode{.rebuildFields = true, .emptyOnly = true};
    if (!fields.empty()) {
        cli::DeclareFields(fields, table);
        mode.rebuildFields = false;
    }
    ClasseResultado answer;
    answer.TipoResultado = 1;
    answer.ResultadoByteArray = std::string(bytes);
    DecodeResultTable(AnswerText(answer), table, mode);
    return Printed(table);
}

} // namespace orvalis::testing
