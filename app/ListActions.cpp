/*
 * Gives a list window print, export and copy actions over whichever grid it currently shows.
 * ListActions holds two callbacks, one for the current grid and one for the heading, and reads
 * both each time an action fires, so switching tabs or changing the title is picked up. Printing
 * builds a ReportDocument from a snapshot of the grid and opens a preview, and exporting writes
 * .xlsx or CSV. AddListActions puts these on a toolbar and gives the grid a Ctrl+C copy action.
 */
#include "app/ListActions.h"

#include "app/GridSnapshot.h"
#include "app/QtText.h"
#include "app/ReportPreviewDialog.h"
#include "listing/GridCsv.h"
#include "listing/GridXlsx.h"
#include "remote/Arquivo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace orvalis {

namespace {

// A file name from a window's title: no characters file systems refuse.
QString FileNameOf(const std::string& title) {
    // A title "Pacientes A/B" becomes "Pacientes A-B". A title that is blank after trimming
    // becomes "Lista".
    QString name = ToQString(title);
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (refused.contains(c)) c = QChar('-');
    return name.trimmed().isEmpty() ? QStringLiteral("Lista") : name.trimmed();
}

bool WriteFile(const QString& path, const GridContent& content, const std::string& title) {
    // The ending is checked case-insensitively. Any other ending, .csv included, is written as
    // CSV.
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return WriteGridXlsx(path.toStdString(), content, title);
    QFile file(path);
    const std::string csv = GridCsv(content);
    // Returns true only if the open, the full write and the flush all succeed; a short write
    // counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
           file.flush();
}

} // namespace

ListActions::ListActions(QWidget* window, CurrentGrid grid, Heading heading)
    : QObject(window), window_(window), grid_(std::move(grid)), heading_(std::move(heading)) {
    imprimir_ = new QAction(window->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                            QStringLiteral("Imprimir"), window);
    imprimir_->setObjectName("acImprimir");
    imprimir_->setShortcut(QKeySequence::Print);
    // WidgetWithChildrenShortcut makes Ctrl+P fire only while focus is inside this window, so
    // several open list windows do not compete for it.
    imprimir_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    imprimir_->setToolTip(QStringLiteral("Imprimir (Ctrl+P)"));
    connect(imprimir_, &QAction::triggered, this, [this] {
        ReportPreviewDialog preview(report(), window_, FileNameOf(heading_().title) + ".pdf");
        preview.exec();
    });
    exportar_ = new QAction(window->style()->standardIcon(QStyle::SP_DialogSaveButton),
                            QStringLiteral("Exportar"), window);
    exportar_->setObjectName("acExportar");
    exportar_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportar_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    exportar_->setToolTip(QStringLiteral("Exportar para planilha (Ctrl+E)"));
    connect(exportar_, &QAction::triggered, this, [this] { exportarPara(); });
    window->addAction(imprimir_);
    window->addAction(exportar_);
}

ReportDocument ListActions::report() const {
    const ListHeading heading = heading_();
    const QTableView* grid = grid_();
    // A shared_ptr keeps the content alive for the value lambda after report() returns. A missing
    // grid gives empty content.
    auto content = std::make_shared<const GridContent>(grid ? GridContentOf(*grid) : GridContent{});
    ReportLayout layout = ListReportLayout(*content, heading);
    std::vector<ReportPage> pages = PaginateReport(layout, content->rows.size());
    auto value = [content](std::size_t record, const std::string& field) {
        return ListReportValue(*content, record, field);
    };
    return {std::move(layout), std::move(pages), std::move(value), Now(), heading.title, {}};
}

bool ListActions::exportarPara(QString path) {
    const QTableView* grid = grid_();
    if (!grid) return false;
    const ListHeading heading = heading_();
    // An empty path opens the save dialog. If the user cancels, this returns false without a
    // warning.
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(
            window_, QStringLiteral("Exportar"), FileNameOf(heading.title) + ".xlsx",
            QStringLiteral("Planilha do Excel (*.xlsx);;CSV separado por ponto e vírgula (*.csv)"));
    if (path.isEmpty()) return false;
    if (WriteFile(path, GridContentOf(*grid), heading.title)) return true;
    QMessageBox::warning(window_, QStringLiteral("Exportar"),
                         QStringLiteral("Não foi possível salvar o arquivo %1").arg(path));
    return false;
}

// Calling it twice on the same grid adds one action, because an existing acCopiar child stops it.
void ListActions::AddCopy(QTableView* grid) {
    if (grid->findChild<QAction*>("acCopiar", Qt::FindDirectChildrenOnly)) return;
    auto* copiar = new QAction(QStringLiteral("Copiar"), grid);
    copiar->setObjectName("acCopiar");
    copiar->setShortcut(QKeySequence::Copy);
    // WidgetShortcut fires only while the grid itself has focus.
    copiar->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copiar, &QAction::triggered, grid, [grid] {
        QApplication::clipboard()->setText(QString::fromStdString(GridTabText(GridContentOf(*grid, true))));
    });
    grid->addAction(copiar);
}

ListActions* AddListActions(QWidget* window, QToolBar* bar, QTableView* grid, ListActions::Heading heading) {
    // The grid is captured once, so this window always prints and exports that same grid.
    auto* actions = new ListActions(
        window, [grid] { return grid; }, std::move(heading));
    bar->addSeparator();
    bar->addAction(actions->imprimir());
    bar->addAction(actions->exportar());
    ListActions::AddCopy(grid);
    return actions;
}

std::string OfficeName(const TdmArquivo& dm) {
    const LoginState& login = dm.login();
    // NomeCliente is used when there is a login answer and it is not empty; otherwise the serial
    // NS is used.
    if (login.loginAnswer && !login.loginAnswer->NomeCliente.empty()) return login.loginAnswer->NomeCliente;
    return login.NS;
}

} // namespace orvalis
