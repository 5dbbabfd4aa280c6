#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvalis {

// A banded report described in millimetres, free of any drawing library: whoever draws it (the print
// preview, a PDF) places the bands page by page as PaginateReport says and writes each text.

struct ReportColor {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const ReportColor&, const ReportColor&) = default;
};
inline constexpr ReportColor kNavy{0, 0, 128};
inline constexpr ReportColor kBlack{0, 0, 0};
inline constexpr ReportColor kGrey{128, 128, 128};

struct ReportFont {
    std::string family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    ReportColor color{};
};

struct ReportText {
    enum class Kind {
        Label,         // the text as written
        Field,         // the record's value of the field named in `text`
        PrintDateTime, // when the report was printed
        PageNumber,    // "Página n de m"
    };
    Kind kind = Kind::Label;
    std::string text; // Windows-1252
    // Millimetres: left from the left margin, top from the band's top.
    double left = 0, top = 0, width = 0, height = 0;
    ReportFont font;
    bool wordWrap = false;
    bool alignRight = false;
};

struct ReportLine {
    double left = 0, top = 0, length = 0; // millimetres, as for texts
    double thickness = 1;                 // points
    ReportColor color{};
};

// A picture named by `name`, drawn whole in its box (millimetres, as for texts), keeping its proportions.
struct ReportPicture {
    std::string name;
    double left = 0, top = 0, width = 0, height = 0;
};

struct ReportBand {
    double height = 0; // millimetres
    std::vector<ReportText> texts;
    std::vector<ReportLine> lines;
};

struct ReportLayout {
    double pageWidth = 210, pageHeight = 297, margin = 6.35; // millimetres, A4 portrait
    ReportBand title;                                        // once, at the top of the first page
    ReportBand pageHeader; // at the top of every page (below the title on the first)
    ReportBand detail;     // once per record
    ReportBand pageFooter; // at the bottom of every page

    std::vector<ReportPicture> titlePictures; // drawn with the title

    double printableHeight() const { return pageHeight - 2 * margin; }
};

// A band placed on a page: its top in millimetres from the top margin, and the record of a detail.
struct PlacedBand {
    enum class Kind { Title, PageHeader, Detail, PageFooter };
    Kind kind = Kind::Detail;
    double top = 0;
    std::size_t record = 0;
    friend bool operator==(const PlacedBand&, const PlacedBand&) = default;
};

struct ReportPage {
    std::vector<PlacedBand> bands;
};

// The pages of a report over `records` records: details follow each other from below the page header
// and go on the next page when the footer would not fit below them. At least one page.
std::vector<ReportPage> PaginateReport(const ReportLayout& layout, std::size_t records);

// "Página 2 de 5".
std::string PageNumberText(std::size_t page, std::size_t pageCount);

// The gateway's detailed list of sent messages, over the records of tbRelatorioSMS.
ReportLayout RelatorioEnvios();

} // namespace orvalis
