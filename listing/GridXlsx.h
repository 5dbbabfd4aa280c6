#pragma once

#include "listing/GridContent.h"

#include <string>

namespace orvalis {

// Writes a grid as an Excel workbook of one sheet named after `sheet` (Windows-1252): the titles in
// bold in a frozen first row, then each row with typed cells (dates as dates, money as "R$ #.##0,00",
// numbers as numbers, blanks left empty), the columns as wide as the grid's. `path` is UTF-8. False
// when the file cannot be written.
bool WriteGridXlsx(const std::string& path, const GridContent& content, const std::string& sheet);

} // namespace orvalis
