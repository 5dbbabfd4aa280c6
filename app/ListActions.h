#pragma once

#include "app/ReportPainter.h"
#include "listing/ListReport.h"

#include <QObject>
#include <functional>

class QAction;
class QTableView;
class QToolBar;
class QWidget;

namespace orvalis {

// The print, export and copy of a list window, over what its grid shows at the moment: "Imprimir"
// (Ctrl+P) opens the print preview, "Exportar" (Ctrl+E) writes a spreadsheet, .xlsx or .csv by the name
// chosen. A window with several grids (tabs) names the one in view.
class ListActions : public QObject {
    Q_OBJECT
public:
    using CurrentGrid = std::function<QTableView*()>;
    using Heading = std::function<ListHeading()>;

    ListActions(QWidget* window, CurrentGrid grid, Heading heading);

    QAction* imprimir() const { return imprimir_; }
    QAction* exportar() const { return exportar_; }
    // The printed list of what the grid shows now.
    ReportDocument report() const;
    // Writes the grid to `path` (.xlsx by its ending, else CSV), asking for a name when none is given;
    // false, after telling the user, when the file could not be written.
    bool exportarPara(QString path = {});

    // Ctrl+C on the grid copies its selected rows with the titles, tab-separated.
    static void AddCopy(QTableView* grid);

private:
    QWidget* window_;
    CurrentGrid grid_;
    Heading heading_;
    QAction* imprimir_;
    QAction* exportar_;
};

// Gives a list window its "Imprimir" and "Exportar" buttons at the end of `bar`, and copying to `grid`.
ListActions* AddListActions(QWidget* window, QToolBar* bar, QTableView* grid, ListActions::Heading heading);

// The office of the account logged in, for the heading of a list.
class TdmArquivo;
std::string OfficeName(const TdmArquivo& dm);

} // namespace orvalis
