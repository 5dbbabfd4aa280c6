/*
 * Builds the history panel: a TableModel view of the logic's tbCabecalho entries beside a
 * QTableWidget that mirrors the logic's gridAtributo sheet. The sheet is redrawn only when its
 * revision differs from the one last drawn, and that check runs on every current-row change of the
 * entries and on refresh. Sheet selection is written back to the logic as a 1-based row, and
 * double-clicks go to the logic through the run callback. The panel lends its font metrics to the
 * logic for laying out the sheet.
 */
#include "app/HistoricoPanel.h"

#include "app/AttachmentMarks.h"
#include "app/GridTablePainter.h"
#include "app/QtText.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>

namespace orvalis {

namespace {

using Sheet = AttributeSheet;

// Read-only and top-aligned, so wrapped text starts at the cell's first line.
QTableWidgetItem* TextItem(const std::string& text) {
    auto* item = new QTableWidgetItem(ToQString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return item;
}

} // namespace

HistoricoPanel::HistoricoPanel(TfrmPaciente& logic, std::function<void(std::function<void()>)> run,
                               QWidget* parent)
    : QGroupBox(QStringLiteral("Históricos"), parent), logic_(logic) {
    setObjectName("PanelHistorico");
    cabecalho_ = new QTableView(this);
    cabecalho_->setObjectName("gridCabecalhoHistorico");
    entries_ =
        new TableModel(logic_.tbCabecalho, {{"Data", "Data", 11}, {"Titulo", "Formato", 22}}, cabecalho_);
    ShowTable(cabecalho_, entries_);
    // The logic rebuilds the sheet when the entry changes; its observer hears of it before this model.
    connect(entries_, &TableModel::currentRowChanged, this, &HistoricoPanel::refresh);

    atributo_ = new QTableWidget(this);
    atributo_->setObjectName("gridAtributo");
    atributo_->setColumnCount(static_cast<int>(Sheet::kColumnWidths.size()));
    atributo_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    atributo_->setSelectionBehavior(QAbstractItemView::SelectRows);
    atributo_->setSelectionMode(QAbstractItemView::SingleSelection);
    atributo_->setTabKeyNavigation(false);
    atributo_->setWordWrap(true);
    atributo_->verticalHeader()->hide();
    atributo_->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    atributo_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The column count comes from kColumnWidths, so kColumnVisible must have at least as many
    // entries.
    for (int c = 0; c < atributo_->columnCount(); ++c) {
        atributo_->setColumnWidth(c, Sheet::kColumnWidths[static_cast<std::size_t>(c)]);
        atributo_->setColumnHidden(c, !Sheet::kColumnVisible[static_cast<std::size_t>(c)]);
    }
    measure_ = std::make_unique<QtTextMeasure>(atributo_->font());
    // The logic measures the sheet with this font until the destructor puts the default back.
    logic_.medidaGradeAtributo = measure_.get();
    connect(atributo_, &QTableWidget::currentCellChanged, this,
            [this](int row) { logic_.gridAtributo.selectedRow = row + 1; });
    connect(atributo_, &QTableWidget::cellDoubleClicked, this, [this, run](int row) {
        // Set before running, so the handler acts on the row that was double-clicked even if the
        // current cell had not changed yet.
        logic_.gridAtributo.selectedRow = row + 1;
        run([this] { logic_.gridAtributoDblClickCell(); });
    });

    auto* splitter = new QSplitter(this);
    splitter->addWidget(cabecalho_);
    splitter->addWidget(atributo_);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({220, 700});
    (new QHBoxLayout(this))->addWidget(splitter);
    // Draws the starting sheet, which needs the logic's sheet to hold at least its title row.
    showSheet();
}

// The sheet's font metrics go with the panel; the logic must not measure with them afterwards.
HistoricoPanel::~HistoricoPanel() {
    logic_.medidaGradeAtributo = &TfrmPaciente::kMedidaPadrao;
}

void HistoricoPanel::refresh() {
    // An unchanged revision means the widget already shows this sheet, so no rebuild is needed.
    if (logic_.gridAtributo.revision != shownRevision_) showSheet();
}

void HistoricoPanel::showSheet() {
    const Sheet& sheet = logic_.gridAtributo;
    shownRevision_ = sheet.revision;
    // Updates stay off during the rebuild so the table is not repainted after every item it gets.
    atributo_->setUpdatesEnabled(false);
    atributo_->clearContents();
    // Row 0 of the sheet holds the titles: the header, which stays in place as the rows scroll.
    const Sheet::Row& titles = sheet.rows.front();
    for (int c = 0; c < atributo_->columnCount(); ++c) {
        auto* header = new QTableWidgetItem(ToQString(titles.cells[static_cast<std::size_t>(c)]));
        if (c == Sheet::Marca && titles.mark) header->setIcon(AttachmentMarkIcon(*titles.mark));
        atributo_->setHorizontalHeaderItem(c, header);
    }
    // One widget row fewer than sheet rows; a sheet holding only titles shows no rows.
    atributo_->setRowCount(static_cast<int>(sheet.rows.size()) - 1);
    for (std::size_t i = 1; i < sheet.rows.size(); ++i) {
        const Sheet::Row& row = sheet.rows[i];
        const int r = static_cast<int>(i) - 1;
        for (int c = 0; c < atributo_->columnCount(); ++c)
            if (c != Sheet::Marca) atributo_->setItem(r, c, TextItem(row.cells[static_cast<std::size_t>(c)]));
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (row.mark) mark->setIcon(AttachmentMarkIcon(*row.mark));
        atributo_->setItem(r, Sheet::Marca, mark);
        // A row with a table gets a painted picture laid over its Valor cell.
        if (row.table) {
            auto* picture = new QLabel(atributo_);
            picture->setAlignment(Qt::AlignCenter);
            picture->setPixmap(PaintGridTable(*row.table, atributo_->font()));
            atributo_->setCellWidget(r, Sheet::Valor, picture);
        }
    }
    // Rows first fit their contents, then a height set in the sheet overrides that fit.
    atributo_->resizeRowsToContents();
    for (std::size_t i = 1; i < sheet.rows.size(); ++i)
        if (const auto height = sheet.rows[i].height)
            atributo_->setRowHeight(static_cast<int>(i) - 1, *height);
    // selectedRow 0 points at the titles, so no current cell is set; selectedRow 3 makes widget
    // row 2 current.
    if (sheet.selectedRow > 0) atributo_->setCurrentCell(sheet.selectedRow - 1, Sheet::Atributo);
    atributo_->setUpdatesEnabled(true);
}

} // namespace orvalis
