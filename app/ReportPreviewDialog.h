#pragma once

#include "app/ReportPainter.h"

#include <QDialog>

class QListWidget;
class QPrintPreviewWidget;
class QPrinter;

namespace orvalis {

// The print preview of a report: the pages at 150 %, their thumbnails beside them, printing and
// saving as PDF (users mail these reports).
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `pdfName` is the file name "Salvar PDF" offers.
    ReportPreviewDialog(ReportDocument report, QWidget* parent = nullptr,
                        QString pdfName = QStringLiteral("RelatorioSMS.pdf"));
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget* preview() const { return preview_; }
    QListWidget* thumbnails() const { return thumbnails_; }
    // Asks for a file name and writes the PDF there; the question is skipped when a name is given.
    void salvarPdf(const QString& path = {});

private:
    ReportDocument report_;
    QString pdfName_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_;
    QListWidget* thumbnails_;
};

} // namespace orvalis
