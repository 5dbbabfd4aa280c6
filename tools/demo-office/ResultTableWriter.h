#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace orvalis::demo {

// The header type and size of a column declared `declared` in the office database ("" for an
// expression): VARCHAR(n) gives STRING,n; DATE, DATETIME, TIME, BOOLEAN, INTEGER, SMALLINT, FLOAT,
// CURRENCY, MEMO and BLOB their own names; anything else STRING.
struct HeaderType {
    std::string name;
    int size = 0;
};
HeaderType HeaderTypeOf(std::string_view declared);

// A value with "|" and line breaks written as the client's escapes: <CR> for code 10, <LF> for code 13,
// <PI> for "|".
void AppendEscapedValue(std::string& out, std::string_view value);

// Replaces the text of some values as the rows are written: called with the statement on its row and
// the column index, it gives the text to write instead, or nothing to keep the stored value.
using ValueOverride = std::function<std::optional<std::string>(sqlite3_stmt*, int column)>;

// Steps `statement` to its end and writes its rows as result table text: the header
// "Name,TYPE,size|...", then one line per row, CR LF after each. Dates stored yyyy-mm-dd are written
// dd/mm/yyyy (with the time after a blank for DATETIME), booleans True/False, null as empty. A text
// column without a declared size is given the size of its longest value. Throws OfficeError with
// SQLite's message when a step fails, and when the text would pass `maxBytes`.
std::string WriteResultTable(sqlite3_stmt* statement, std::size_t maxBytes,
                             const ValueOverride& override = nullptr);

} // namespace orvalis::demo
