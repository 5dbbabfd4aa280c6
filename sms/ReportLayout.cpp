/*
 * Lays out the report of sent messages without drawing anything. PaginateReport stacks the title
 * (first page only), the page header, as many details as fit above the footer, and the footer at a
 * fixed place on each page. RelatorioEnvios supplies the band heights and text positions in
 * millimetres that PaginateReport and the drawing code read.
 */
#include "sms/ReportLayout.h"

namespace orvalis {

std::vector<ReportPage> PaginateReport(const ReportLayout& layout, std::size_t records) {
    std::vector<ReportPage> pages;
    // Every page's footer sits at this fixed place, measured from the top margin, however few
    // details the page holds.
    const double footerTop = layout.printableHeight() - layout.pageFooter.height;
    std::size_t record = 0;
    // With do-while, zero records still produce one page with its header and footer.
    do {
        ReportPage page;
        double top = 0;
        if (pages.empty()) {
            page.bands.push_back({PlacedBand::Kind::Title, top, 0});
            top += layout.title.height;
        }
        page.bands.push_back({PlacedBand::Kind::PageHeader, top, 0});
        top += layout.pageHeader.height;
        const double firstDetail = top;
        // A detail taller than a whole page still goes on one, so the report always ends.
        while (record < records && (top + layout.detail.height <= footerTop || top == firstDetail)) {
            page.bands.push_back({PlacedBand::Kind::Detail, top, record++});
            top += layout.detail.height;
        }
        page.bands.push_back({PlacedBand::Kind::PageFooter, footerTop, 0});
        pages.push_back(std::move(page));
    } while (record < records);
    return pages;
}

std::string PageNumberText(std::size_t page, std::size_t pageCount) {
    return "P\xE1gina " + std::to_string(page) + " de " + std::to_string(pageCount);
}

ReportLayout RelatorioEnvios() {
    const ReportFont heading{"Times New Roman", 11, true, true, kNavy};
    const ReportFont detail{"Arial", 8, false, false, kBlack};
    const ReportFont footer{"Times New Roman", 9, false, false, kNavy};
    using K = ReportText::Kind;
    ReportLayout r;
    r.title = {10.8,
               {{K::Label, "Rela\xE7\xE3o detalhada de envios de SMS", 2.1, 0, 115.1, 10.8,
                 ReportFont{"Times New Roman", 20, true, true, kNavy}}},
               {}};
    r.pageHeader = {7.4,
                    {{K::Label, "Data", 1.3, 0, 27, 5.5, heading},
                     {K::Label, "Destinat\xE1rio", 29.6, 0, 25, 5.5, heading},
                     {K::Label, "Cliente", 55.8, 0, 30, 5.5, heading},
                     {K::Label, "Status", 87.3, 0, 17, 5.5, heading},
                     {K::Label,
                      "Conte\xFA"
                      "do",
                      105.3, 0, 55, 5.5, heading},
                     {K::Label, "Sistema", 160.9, 0, 35, 5.5, heading}},
                    {{1.3, 6.2, 194.7, 1.5, kNavy}}};
    r.detail = {15.1,
                {{K::Field, "DataHoraEnvio", 1.3, 0.5, 28.0, 4, detail},
                 {K::Field, "Receiver", 30.4, 0.5, 25.4, 4, detail},
                 {K::Field, "Sender", 56.9, 0.5, 29.9, 4, detail},
                 {K::Field, "Status", 87.6, 0.5, 16.9, 4, detail},
                 {K::Field, "Content", 105.3, 0.5, 55.0, 13.2, detail, true},
                 {K::Field, "SystemMessage", 161.1, 0.5, 35.7, 13.2, detail, true}},
                {}};
    r.pageFooter = {7.1,
                    {{K::PrintDateTime, "", 1.3, 1.5, 90, 5, footer},
                     {K::PageNumber, "", 106, 1.5, 90, 5, footer, false, true}},
                    {{1.3, 0.5, 194.7, 1.5, kGrey}}};
    return r;
}

} // namespace orvalis
