#pragma once

#include "core/DateTime.h"
#include "sms/ReportLayout.h"

#include <QImage>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QPageLayout;
class QPainter;
class QPagedPaintDevice;

namespace orvalis {

class Table;

// A report ready to draw: its layout, its pages and where its field values come from.
struct ReportDocument {
    ReportLayout layout;
    std::vector<ReportPage> pages;
    // The text of a field of a record (Windows-1252).
    std::function<std::string(std::size_t record, const std::string& field)> value;
    DateTime printedAt;
    std::string title; // of the PDF file (Windows-1252)
    // The picture of a name; none drawn when unset or null.
    std::function<QImage(const std::string& name)> picture;
};

// The report over the records of a table, in its visible order, titled by the first text of its title.
ReportDocument ReportOverTable(ReportLayout layout, const Table& table, DateTime printedAt);

// A4 without margins of its own, landscape when the layout's page is wider than tall.
QPageLayout PageLayoutOf(const ReportLayout& layout);

// Draws one page (from 0) on a painter whose device is a whole page, margins included.
void PaintReportPage(QPainter& painter, const ReportDocument& report, std::size_t page);
// Draws every page on a paged device (a printer, a PDF) laid out by PageLayoutOf; false when
// the device cannot be drawn on (a file that cannot be written).
bool PrintReport(QPagedPaintDevice& device, const ReportDocument& report);
// Writes the report as a PDF file; false when the file cannot be written.
bool SaveReportPdf(const QString& path, const ReportDocument& report);

} // namespace orvalis
