/*
 * Turns a report layout plus rows into a document and draws it with QPainter. ReportOverTable
 * paginates over a table's visible rows and gives the document a value lookup by record index and
 * field name. PaintReportPage draws one page's placed bands in millimetres scaled to the device's
 * DPI: lines first, then title pictures, then clipped texts. PrintReport sets an A4 layout with no
 * margins and paints the pages in order, and SaveReportPdf does the same into a PDF file at 300
 * dpi.
 */
#include "app/ReportPainter.h"

#include "app/QtText.h"
#include "data/FieldConversion.h"
#include "data/Table.h"

#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace orvalis {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kPointsPerInch = 72;
constexpr int kPdfResolution = 300;

QColor ToQColor(ReportColor c) {
    return QColor(c.red, c.green, c.blue);
}

QFont ToQFont(const ReportFont& f) {
    QFont font(ToQString(f.family));
    // Where Arial is missing, its metric twin keeps the columns as wide as laid out.
    if (f.family == "Arial") font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Resolves a text item to the string shown: a fixed label, a field of the band's record, the print
// time, or the page number counted from 1 against the total.
std::string TextOf(const ReportText& text, const ReportDocument& report, std::size_t page,
                   std::size_t record) {
    switch (text.kind) {
    case ReportText::Kind::Label:
        return text.text;
    case ReportText::Kind::Field:
        return report.value(record, text.text);
    case ReportText::Kind::PrintDateTime:
        return FormatDateTime("dd/mm/yyyy hh:nn:ss", report.printedAt);
    case ReportText::Kind::PageNumber:
        return PageNumberText(page + 1, report.pages.size());
    }
    return {};
}

// Maps a placed band's kind to its layout band. Detail, and any value the switch does not list,
// gets the detail band.
const ReportBand& BandOf(const ReportLayout& layout, PlacedBand::Kind kind) {
    switch (kind) {
    case PlacedBand::Kind::Title:
        return layout.title;
    case PlacedBand::Kind::PageHeader:
        return layout.pageHeader;
    case PlacedBand::Kind::PageFooter:
        return layout.pageFooter;
    case PlacedBand::Kind::Detail:
        break;
    }
    return layout.detail;
}

} // namespace

ReportDocument ReportOverTable(ReportLayout layout, const Table& table, DateTime printedAt) {
    // A closed table paginates as zero records and gets no rows, so every field lookup comes back
    // empty.
    std::vector<ReportPage> pages = PaginateReport(layout, table.isOpen() ? table.visibleRows().size() : 0);
    const std::vector<std::uint32_t> rows =
        table.isOpen() ? table.visibleRows() : std::vector<std::uint32_t>();
    // rows is captured by value, but table is captured by reference, so the table must outlive
    // every use of the document's lookup.
    auto value = [&table, rows](std::size_t record, const std::string& name) -> std::string {
        const Field* field = table.findField(name);
        // An unknown field name or a record past the end gives an empty string rather than
        // failing.
        if (!field || record >= rows.size()) return {};
        const FieldValue v = field->valueAtRow(rows[record]);
        // Non-null date-times get a fixed day/month/year-with-seconds format. Everything else,
        // null dates included, goes through DisplayText.
        if (field->type() == FieldType::DateTime && !v.isNull())
            return FormatDateTime("dd/mm/yyyy hh:nn:ss", v.dateTime());
        return DisplayText(field->type(), v);
    };
    // The document title is the first text of the title band, or empty when the band has none.
    std::string title = layout.title.texts.empty() ? std::string() : layout.title.texts.front().text;
    return {std::move(layout), std::move(pages), std::move(value), printedAt, std::move(title), {}};
}

void PaintReportPage(QPainter& painter, const ReportDocument& report, std::size_t page) {
    const ReportLayout& layout = report.layout;
    // Millimetres become device dots through the horizontal logical DPI. At 300 dpi one millimetre
    // is 300 / 25.4 ≈ 11.8 dots.
    const double dotsPerMm = painter.device()->logicalDpiX() / kMillimetresPerInch;
    const auto mm = [dotsPerMm](double v) { return v * dotsPerMm; };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // pages.at throws for a page index past the end.
    for (const PlacedBand& placed : report.pages.at(page).bands) {
        const ReportBand& band = BandOf(layout, placed.kind);
        const double left = layout.margin;
        // Band items are placed relative to the margin plus the band's top on this page.
        const double top = layout.margin + placed.top;
        for (const ReportLine& line : band.lines) {
            QPen pen(ToQColor(line.color));
            // Thickness is in points and goes from points to inches to millimetres to dots. 1 pt
            // at 300 dpi is 1/72 × 25.4 × 11.81 ≈ 4.2 dots.
            pen.setWidthF(line.thickness / kPointsPerInch * kMillimetresPerInch * dotsPerMm);
            painter.setPen(pen);
            const double y = mm(top + line.top);
            painter.drawLine(QPointF(mm(left + line.left), y),
                             QPointF(mm(left + line.left + line.length), y));
        }
        // Pictures are drawn only in the title band and only when the document has a picture
        // source. A name that yields a null image is skipped.
        if (placed.kind == PlacedBand::Kind::Title && report.picture)
            for (const ReportPicture& p : layout.titlePictures) {
                const QImage image = report.picture(p.name);
                if (image.isNull()) continue;
                // The image is fitted into its box keeping its aspect ratio and is centred there.
                // A 200×100 image in a 50×50 mm box becomes 50×25 mm, set 12.5 mm down.
                const QSizeF size =
                    QSizeF(image.size()).scaled(mm(p.width), mm(p.height), Qt::KeepAspectRatio);
                const QRectF box(mm(left + p.left), mm(top + p.top), mm(p.width), mm(p.height));
                painter.drawImage(QRectF(box.center() - QPointF(size.width(), size.height()) / 2, size),
                                  image);
            }
        for (const ReportText& text : band.texts) {
            painter.setFont(ToQFont(text.font));
            painter.setPen(ToQColor(text.font.color));
            const QRectF box(mm(left + text.left), mm(top + text.top), mm(text.width), mm(text.height));
            // Texts are top-aligned. Word-wrapped ones may break over several lines within the
            // box, and the others stay on one line.
            const int flags = (text.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop |
                              (text.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            // Save and restore keep the clip to this one text.
            painter.save();
            // The clip keeps a text out of the next column; on its left a glyph may start a little
            // before its box (Windows' font engine places them so), and it stays whole.
            painter.setClipRect(box.adjusted(-mm(1), 0, 0, 0));
            painter.drawText(box, flags, ToQString(TextOf(text, report, page, placed.record)));
            painter.restore();
        }
    }
    painter.restore();
}

QPageLayout PageLayoutOf(const ReportLayout& layout) {
    // Only A4 is used, in landscape when the layout is wider than tall. The margins are zero
    // because painting adds the layout's own margin.
    return QPageLayout(QPageSize(QPageSize::A4),
                       layout.pageWidth > layout.pageHeight ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PrintReport(QPagedPaintDevice& device, const ReportDocument& report) {
    device.setPageLayout(PageLayoutOf(report.layout));
    QPainter painter;
    // A device that will not start painting gives false before any page is drawn.
    if (!painter.begin(&device)) return false;
    for (std::size_t page = 0; page < report.pages.size(); ++page) {
        // newPage comes only before each page after the first, so no blank page trails the report.
        if (page > 0) device.newPage();
        PaintReportPage(painter, report, page);
    }
    return painter.end();
}

bool SaveReportPdf(const QString& path, const ReportDocument& report) {
    QPdfWriter pdf(path);
    // The resolution sets how many dots each millimetre maps to when PaintReportPage draws into
    // the PDF.
    pdf.setResolution(kPdfResolution);
    pdf.setTitle(ToQString(report.title));
    pdf.setCreator(QStringLiteral("Orvalis"));
    return PrintReport(pdf, report);
}

} // namespace orvalis
