#pragma once

#include <iosfwd>

namespace orvalis {
class Table;
}

namespace orvalis::cli {

// Writes a table as UTF-8 text: a line with the fields as Name:TYPE:size joined by tabs (TYPE as a
// result header names it, size 0 for types without one), then one line per record in the table's
// order, the values joined by tabs. Null is \N; text has backslash, tab, line feed and carriage
// return written \\ \t \n \r; numbers, booleans, dates and times are written as the table shows them.
void PrintTable(const Table& table, std::ostream& out);

} // namespace orvalis::cli
