/*
 * Builds the page layout of a patient record. The heading goes at the top of the title band,
 * followed by the caption and value pairs in two columns beside a square photo box on the right,
 * and then a "Visitas" section caption. The visits grid's columns are placed in the page header
 * and the list footer is added. All sizes are in millimetres.
 */
#include "listing/FichaPaciente.h"

#include <algorithm>

namespace orvalis {

namespace {

constexpr double kPhotoSize = 38; // millimetres
constexpr double kLineHeight = 4.6;
constexpr double kCaptionWidth = 24;

} // namespace

ReportLayout FichaPacienteLayout(const ListHeading& heading,
                                 const std::vector<std::pair<std::string, std::string>>& dados,
                                 const GridContent& visitas) {
    const ReportFont caption{"Arial", 8, true, false, kNavy};
    const ReportFont value{"Arial", 8.5, false, false, kBlack};
    const ReportFont section{"Arial", 10, true, false, kNavy};
    using K = ReportText::Kind;
    ReportLayout r;
    const double width = r.pageWidth - 2 * r.margin;
    double top = PlaceListHeading(r.title, heading, 0, width) + 2;

    // Two columns of lines beside the photo.
    const double columnWidth = (width - kPhotoSize - 4) / 2;
    const std::size_t perColumn = (dados.size() + 1) / 2;
    for (std::size_t i = 0; i < dados.size(); ++i) {
        const double left = i < perColumn ? 0 : columnWidth;
        const double y = top + static_cast<double>(i % perColumn) * kLineHeight;
        r.title.texts.push_back({K::Label, dados[i].first, left, y, kCaptionWidth, kLineHeight, caption});
        r.title.texts.push_back({K::Label, dados[i].second, left + kCaptionWidth, y,
                                 columnWidth - kCaptionWidth - 1, kLineHeight, value});
    }
    r.titlePictures.push_back({"Foto", width - kPhotoSize, top, kPhotoSize, kPhotoSize});
    // The block is as tall as the taller of the lines and the photo, plus a 3 mm gap: 3 lines take
    // 13.8 mm, so the photo's 38 mm wins.
    top += std::max(static_cast<double>(perColumn) * kLineHeight, kPhotoSize) + 3;
    r.title.texts.push_back({K::Label, "Visitas", 0, top, width, 5.5, section});
    r.title.height = top + 6.5;

    // The visit column titles sit in the page header, so they repeat on each further page of a
    // long history.
    r.pageHeader.height = PlaceListColumns(r, r.pageHeader, visitas, 0, width);
    r.pageFooter = ListFooter(width);
    return r;
}

} // namespace orvalis
