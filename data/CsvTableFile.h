#pragma once

#include <string>
#include <string_view>

namespace orvalis {

class Table;

// The CSV table file: a table's field and index definitions, a label header and its records, as the
// accounts file and the SMS send log keep them. Windows-1252 text, CR LF line ends, formats that do
// not depend on the locale.
std::string SaveCsvTable(const Table& table);
// Replaces the table's data fields and index definitions with the file's (calculated fields stay) and
// loads its records. Throws TableError for a malformed file, among them
// "Unknown field type (%s) in CSV file. (%s)".
void LoadCsvTable(Table& table, std::string_view content);

// The same on files. Saving replaces the file atomically; `ownerOnly` creates it readable by its owner
// alone. Both throw std::system_error with the file system's message when the file cannot be used.
void SaveCsvTableFile(const Table& table, const std::string& path, bool ownerOnly = false);
void LoadCsvTableFile(Table& table, const std::string& path);

// The 6-bit text form of binary values: the bytes as one little-endian bit stream cut into groups of
// six from the lowest bits, each group g written as the character g + 32 (3 bytes give 4 characters).
std::string EncodeSixBit(std::string_view bytes);
std::string DecodeSixBit(std::string_view text);

} // namespace orvalis
