#include "listing/ListReport.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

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

// About how wide a word of Windows-1252 text stands in Arial at 8 points, in millimetres: capitals
// (accented ones too) are wider than the rest. `bold` for the column titles.
double WordWidth(std::string_view word, bool bold) {
    double width = 0;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        const bool capital = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        width += capital ? 1.95 : 1.6;
    }
    return bold ? width * 1.08 : width;
}

// The widest word of a text, so that a column given that width never cuts one.
double WidestWord(const std::string& text, bool bold) {
    double widest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        widest = std::max(widest, WordWidth(std::string_view(text).substr(start, end - start), bold));
        start = end + 1;
    }
    return widest;
}

// The grid's width in characters, as it shows its columns.
double CharactersAcross(const GridContent& content) {
    double total = 0;
    for (const GridColumn& c : content.columns)
        total += std::max(c.width, 1.0);
    return total;
}

// The columns' widths across `width`: as the grid shows them, each widened where that would cut its
// longest word (title or cell) and the page allows it, the spare width of the others giving way.
std::vector<double> ColumnWidths(const GridContent& content, double width) {
    const double total = CharactersAcross(content);
    const double perChar = total > 0 ? std::min(kMillimetresPerChar, width / total) : kMillimetresPerChar;
    const std::size_t n = content.columns.size();
    std::vector<double> widths(n), least(n);
    for (std::size_t i = 0; i < n; ++i) {
        widths[i] = std::max(content.columns[i].width, 1.0) * perChar;
        double word = WidestWord(content.columns[i].title, true);
        for (const auto& row : content.rows)
            if (i < row.size()) word = std::max(word, WidestWord(row[i].text, false));
        // A word as long as a third of the page is cut rather than crowd the others out.
        least[i] = std::min(word + kColumnGap, width / 3);
        widths[i] = std::max(widths[i], least[i]);
    }
    double over = -width;
    double spare = 0;
    for (std::size_t i = 0; i < n; ++i) {
        over += widths[i];
        spare += widths[i] - least[i];
    }
    if (over <= 0) return widths;
    // First from the room the columns have beyond their longest word, then from all alike.
    const double fromSpare = spare > 0 ? std::min(over, spare) / spare : 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        widths[i] -= (widths[i] - least[i]) * fromSpare;
        sum += widths[i];
    }
    if (sum > width)
        for (double& w : widths)
            w *= width / sum;
    return widths;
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
    const std::vector<double> widths = ColumnWidths(content, width);
    std::size_t lines = 1;
    for (const auto& row : content.rows)
        for (const GridCell& c : row)
            lines = std::max(lines, std::min(LinesOf(c.text), kMostLines));
    const double detailHeight = static_cast<double>(lines) * kLineHeight + 1;
    layout.detail.height = detailHeight;
    double left = 0;
    for (std::size_t i = 0; i < content.columns.size(); ++i) {
        const GridColumn& c = content.columns[i];
        const double columnWidth = widths[i];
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
    // A grid wider than a portrait page at its own widths goes across the page.
    if (CharactersAcross(content) * kMillimetresPerChar > r.pageWidth - 2 * r.margin)
        std::swap(r.pageWidth, r.pageHeight);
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
