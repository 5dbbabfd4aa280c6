#pragma once

#include "core/DateTime.h"
#include "listing/GridContent.h"
#include "sms/ReportLayout.h"

#include <string>

namespace orvalis {

// The header of a printed list.
struct ListHeading {
    std::string office;  // Windows-1252, as the texts below
    std::string title;   // the window's
    std::string filter;  // what the window's search and choices narrow the list to; "" for none
    DateTime date;       // the day the list is of
    std::string summary; // the totals shown under the list's grid; "" for none
};

// A grid as a banded report: the office, the title, the date and the filter at the top of every page
// above the column titles; one detail per row, as tall as the tallest cell of the grid (up to four
// lines); the print time and "Página n de m" at the foot. Column widths follow the grid's; a grid too
// wide for a portrait page is printed across a landscape one, and narrowed to it when wider still. A detail's
// fields are named by the column's position: "0", "1", ...
ReportLayout ListReportLayout(const GridContent& content, const ListHeading& heading);

// The parts of a printed list, for reports that hold one. The heading's lines placed in `band` from
// `top`, `width` millimetres wide; returns where they end.
double PlaceListHeading(ReportBand& band, const ListHeading& heading, double top, double width);
// The column titles placed in `header` at `top` and the matching details in `layout.detail`, the
// columns narrowed to `width` when wider; returns where the rule under the titles ends.
double PlaceListColumns(ReportLayout& layout, ReportBand& header, const GridContent& content, double top,
                        double width);
// The print time and "Página n de m".
ReportBand ListFooter(double width);

// The text of the detail field `field` (a column's position) of row `row`; "" outside the grid.
std::string ListReportValue(const GridContent& content, std::size_t row, const std::string& field);

} // namespace orvalis
