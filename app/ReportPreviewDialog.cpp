/*
 * Shows a ReportDocument in a print preview with a strip of page thumbnails, plus printing and PDF
 * saving. One QPrinter is set to the report's page layout and draws on the whole sheet. It serves
 * both the preview, which repaints every page through PaintReportPage whenever paintRequested
 * fires, and the print dialog, so settings chosen there carry into the printed run. Thumbnails are
 * drawn once, in the constructor, into small images, and selecting one moves the preview to that
 * page.
 */
#include "app/ReportPreviewDialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// Zoom factor at opening: 1.5 shows the page at 150 %.
constexpr double kInitialZoom = 1.5;
// Thumbnail width in pixels; the height follows the page's proportions.
constexpr int kThumbnailWidth = 120;
int ThumbnailHeight(const ReportLayout& layout) {
    // Scales the width by the page's height over its width and truncates: a 297 by 210 landscape
    // page gives 120 * 210 / 297 = 84.8, so 84 pixels.
    return static_cast<int>(kThumbnailWidth * layout.pageHeight / layout.pageWidth);
}

// Renders one page into a white image kThumbnailWidth pixels wide and frames it with a grey
// one-pixel border.
QImage Thumbnail(const ReportDocument& report, std::size_t page) {
    // Drawn at the resolution that makes the page's width the thumbnail's.
    const double dpi = kThumbnailWidth * 25.4 / report.layout.pageWidth;
    QImage image(kThumbnailWidth, ThumbnailHeight(report.layout), QImage::Format_RGB32);
    // QImage stores resolution in dots per metre, so the dots per inch are divided by 0.0254. For
    // a page 297 wide, 120 * 25.4 / 297 ≈ 10.26 dpi becomes about 404 dots per metre. Both axes
    // get the same value so the page keeps its proportions.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, report, page);
    painter.setPen(Qt::gray);
    // The -1 adjustment keeps the right and bottom edges inside the image, because drawRect with a
    // one-pixel pen covers one pixel beyond the rectangle's width and height.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace

ReportPreviewDialog::ReportPreviewDialog(ReportDocument report, QWidget* parent, QString pdfName)
    : QDialog(parent), report_(std::move(report)), pdfName_(std::move(pdfName)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName("RelatorioEnvios");
    setWindowTitle(QStringLiteral("Visualizar impressão"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The printer takes the report's page size and orientation. Full-page mode puts the painter's
    // origin at the paper's corner, since PaintReportPage expects a whole page with margins
    // included.
    printer_->setPageLayout(PageLayoutOf(report_.layout));
    printer_->setFullPage(true);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    // The preview asks for the whole document on every repaint. newPage goes between pages and
    // never before the first, so no blank page leads.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        for (std::size_t page = 0; page < report_.pages.size(); ++page) {
            if (page > 0) printer->newPage();
            PaintReportPage(painter, report_, page);
        }
    });
    // CustomZoom is set first so the factor is kept rather than replaced by a fit mode.
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(kInitialZoom);

    thumbnails_ = new QListWidget(this);
    thumbnails_->setObjectName("paginas");
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setIconSize(QSize(kThumbnailWidth, ThumbnailHeight(report_.layout)));
    thumbnails_->setMovement(QListView::Static);
    // Leaves 40 pixels beyond the thumbnail width for the list's frame and spacing.
    thumbnails_->setFixedWidth(kThumbnailWidth + 40);
    for (std::size_t page = 0; page < report_.pages.size(); ++page)
        thumbnails_->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(Thumbnail(report_, page))),
                                                 QString::number(page + 1)));
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        // List rows count from 0 and preview pages from 1. Row -1 comes when the list has no
        // current item and is ignored.
        if (row >= 0) preview_->setCurrentPage(row + 1);
    });

    auto* toolbar = new QToolBar(this);
    toolbar->addAction(QStringLiteral("Imprimir"), this, [this] {
        QPrintDialog dialog(printer_.get(), this);
        // Uses the same printer as the preview; a cancelled dialog prints nothing.
        if (dialog.exec() == QDialog::Accepted) PrintReport(*printer_, report_);
    });
    toolbar->addAction(QStringLiteral("Salvar PDF"), this, [this] { salvarPdf(); })
        ->setObjectName("acSalvarPdf");
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("Aproximar"), preview_, [this] { preview_->zoomIn(); });
    toolbar->addAction(QStringLiteral("Afastar"), preview_, [this] { preview_->zoomOut(); });
    toolbar->addAction(QStringLiteral("Página inteira"), preview_, [this] { preview_->fitInView(); });
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("Fechar"), this, &QDialog::accept);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(thumbnails_);
    splitter->addWidget(preview_);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    resize(1000, 800);
}

// Defined here, where QPrinter is a complete type, so unique_ptr can delete it; the header only
// forward-declares QPrinter.
ReportPreviewDialog::~ReportPreviewDialog() = default;

// An empty path means ask the user; the dialog starts at pdfName_. Cancelling it yields an empty
// name, which returns before anything is written.
void ReportPreviewDialog::salvarPdf(const QString& path) {
    QString file = path;
    if (file.isEmpty())
        file = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), pdfName_,
                                            QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty()) return;
    if (!SaveReportPdf(file, report_))
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Não foi possível salvar o arquivo %1").arg(file));
}

} // namespace orvalis
