#include "listing/ListReport.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace orvalis {

namespace {

constexpr double kLineHeight = 3.6; // millimetres, at 8 points
constexpr double kMillimetresPerChar = 1.8;
constexpr std::size_t kMostLines = 4; // a longer note is cut, as on the screen
constexpr double kColumnGap = 1.2;

bool RightAligned(CellType type) {
    return type == CellType::Integer || type == CellType::Number || type == CellType::Money;
}

std::size_t LinesOf(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

} // namespace

double PlaceListHeading(ReportBand& band, const ListHeading& heading, double top, double width) {
    const ReportFont office{"Times New Roman", 14, true, false, kNavy};
    const ReportFont title{"Arial", 11, true, false, kBlack};
    const ReportFont filter{"Arial", 9, false, true, kBlack};
    const ReportFont summary{"Arial", 8, true, false, kNavy};
    using K = ReportText::Kind;
    band.texts.push_back({K::Label, heading.office, 0, top, width, 6.5, office});
    top += 7;
    band.texts.push_back({K::Label, heading.title, 0, top, width * 0.7, 5.5, title});
    band.texts.push_back({K::Label, FormatDateTime("dd/mm/yyyy", heading.date), width * 0.7, top, width * 0.3,
                          5.5, title, false, true});
    top += 6;
    if (!heading.filter.empty()) {
        band.texts.push_back({K::Label, "Filtro: " + heading.filter, 0, top, width, 4.5, filter});
        top += 5;
    }
    if (!heading.summary.empty()) {
        band.texts.push_back({K::Label, heading.summary, 0, top, width, 4.5, summary});
        top += 5;
    }
    return top;
}

double PlaceListColumns(ReportLayout& layout, ReportBand& header, const GridContent& content, double top,
                        double width) {
    const ReportFont columnTitle{"Arial", 8, true, false, kNavy};
    const ReportFont cell{"Arial", 8, false, false, kBlack};
    using K = ReportText::Kind;
    double total = 0;
    for (const GridColumn& c : content.columns)
        total += std::max(c.width, 1.0);
    const double perChar = total > 0 ? std::min(kMillimetresPerChar, width / total) : kMillimetresPerChar;
    std::size_t lines = 1;
    for (const auto& row : content.rows)
        for (const GridCell& c : row)
            lines = std::max(lines, std::min(LinesOf(c.text), kMostLines));
    const double detailHeight = static_cast<double>(lines) * kLineHeight + 1;
    layout.detail.height = detailHeight;
    double left = 0;
    for (std::size_t i = 0; i < content.columns.size(); ++i) {
        const GridColumn& c = content.columns[i];
        const double columnWidth = std::max(c.width, 1.0) * perChar;
        const double textWidth = std::max(columnWidth - kColumnGap, 1.0);
        const bool right = RightAligned(c.type);
        header.texts.push_back({K::Label, c.title, left, top, textWidth, 4.5, columnTitle, false, right});
        layout.detail.texts.push_back(
            {K::Field, std::to_string(i), left, 0.5, textWidth, detailHeight - 0.5, cell, lines > 1, right});
        left += columnWidth;
    }
    top += 5;
    header.lines.push_back({0, top, width, 1, kNavy});
    return top + 1.5;
}

ReportBand ListFooter(double width) {
    const ReportFont footer{"Times New Roman", 9, false, false, kNavy};
    using K = ReportText::Kind;
    return {7.1,
            {{K::PrintDateTime, "", 0, 1.5, 90, 5, footer},
             {K::PageNumber, "", width - 90, 1.5, 90, 5, footer, false, true}},
            {{0, 0.5, width, 1.5, kGrey}}};
}

ReportLayout ListReportLayout(const GridContent& content, const ListHeading& heading) {
    ReportLayout r;
    double total = 0;
    for (const GridColumn& c : content.columns)
        total += std::max(c.width, 1.0);
    // A grid wider than a portrait page at its own widths goes across the page.
    if (total * kMillimetresPerChar > r.pageWidth - 2 * r.margin) std::swap(r.pageWidth, r.pageHeight);
    const double width = r.pageWidth - 2 * r.margin;
    const double top = PlaceListHeading(r.pageHeader, heading, 0, width) + 1;
    r.pageHeader.height = PlaceListColumns(r, r.pageHeader, content, top, width);
    r.pageFooter = ListFooter(width);
    return r;
}

std::string ListReportValue(const GridContent& content, std::size_t row, const std::string& field) {
    std::size_t column = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), column);
    if (error != std::errc() || end != field.data() + field.size() || row >= content.rows.size() ||
        column >= content.rows[row].size())
        return {};
    return content.rows[row][column].text;
}

} // namespace orvalis
