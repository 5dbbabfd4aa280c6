#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace orvalis::demo {

// A client query refused before it reaches the database, with the reason shown to the user.
struct SqlRefusal {
    std::string reason; // UTF-8
};

// Turns the client's SQL dialect into SQLite's, and refuses anything that is not one SELECT:
// - "*" in the pattern after LIKE becomes "%";
// - a string literal holding a date dd/mm/yyyy becomes 'yyyy-mm-dd', the form DATE columns keep;
// - result columns are named for the client's fields: without a star in the select list, an item
//   written Table.Column or Column is named as written; with a star (* or Table.*), every column takes
//   its bare name, Table.Column included. An explicit alias and expressions stay as they are.
// The text is UTF-8. The database connection still checks the statement; this is the first gate.
std::variant<std::string, SqlRefusal> TranslateClientSql(std::string_view sql);

// The query with every bare use of `word` (no table prefix, no call, no quotes) turned into the string
// literal 'word'; the client writes "where Destino=JOAO" for a text column. The same text when `word`
// is not used bare.
std::string QuoteBareWord(std::string_view sql, std::string_view word);

// The query with every bare use of `word` taken from the first table of the outer FROM (by its alias
// when it has one): the client writes "where CodPaciente=1" over a join of two tables that both have
// CodPaciente, meaning the main table's. The same text when there is no such table.
std::string QualifyBareWord(std::string_view sql, std::string_view word);

} // namespace orvalis::demo
