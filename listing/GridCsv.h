#pragma once

#include "listing/GridContent.h"

#include <string>

namespace orvalis {

// A grid as a CSV file for spreadsheets set up for Brazil: UTF-8 with a byte-order mark (so the
// accents survive), ";" between fields, the titles first, dates dd/mm/yyyy, numbers and money with a
// decimal comma and no thousands mark, lines ended by CR LF. A field holding ";", a quote or a line
// break is quoted.
std::string GridCsv(const GridContent& content);

// Rows of a grid as text to paste into a spreadsheet or an e-mail (UTF-8): the titles, then each row,
// tab between cells, one line each; tabs and line breaks inside a cell become spaces.
std::string GridTabText(const GridContent& content);

} // namespace orvalis
