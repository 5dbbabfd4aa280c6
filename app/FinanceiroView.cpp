/*
 * Builds the finance window around a TfrmFinanceiro: a left panel with doctor and balance lists,
 * account tree and account-type tabs, and a tab widget with an entries page and a statement page,
 * each with dates, bank list, grid and month buttons. Every widget signal stores its value in the
 * logic's matching field, then calls the handler through run(), which ends in refresh(). refresh()
 * writes the whole state back with signals blocked. FinanceiroGridModel adds currency text, a
 * check box and statement colours to TableModel. One print and export pair acts on the page in
 * view.
 */
#include "app/FinanceiroView.h"

#include "app/ComboBoxes.h"
#include "app/ListActions.h"
#include "app/QtDate.h"
#include "app/QtText.h"
#include "app/ShortcutKeys.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "core/Currency.h"
#include "listing/GridContent.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace orvalis {

namespace {

// These four field names are the amounts: they get currency text, right alignment and the money
// cell type, so a new amount column must be named here to get all three.
bool IsCurrency(const std::string& field) {
    return field == "ValorCalculado" || field == "Credito" || field == "Debito" || field == "Saldo";
}

// The finance grids: amounts as currency text, the paid mark as a check box, and the statement's
// debits of payments in red and credits of receipts in blue.
class FinanceiroGridModel : public TableModel {
public:
    // The base model receives a copy of the columns first; base classes are built before members,
    // so columns is still whole when it is moved into columns_.
    FinanceiroGridModel(Table& table, std::vector<Column> columns, bool extrato, QObject* parent)
        : TableModel(table, columns, parent), columns_(std::move(columns)), extrato_(extrato) {}

    QVariant data(const QModelIndex& index, int role) const override {
        Table* t = table();
        // Out-of-range indexes and a model without a table give an empty value.
        if (!t || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
        const std::string& name = columns_[static_cast<std::size_t>(index.column())].field;
        const Field* field = t->findField(name);
        if (!field) return {};
        // index.row() counts the table's visible rows; visibleRows maps it to the row number in
        // the table, so a filtered table still reads the right record.
        const std::uint32_t row = t->visibleRows()[static_cast<std::size_t>(index.row())];
        // The Marcado field shows only a check box: checked when its value is the text "S",
        // unchecked for any other text or non-text value, with no display text beside it. Other
        // roles go on to the checks below.
        if (name == "Marcado") {
            const FieldValue v = field->valueAtRow(row);
            if (role == Qt::CheckStateRole)
                return v.isText() && v.text() == "S" ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole) return {};
        }
        // Amounts are formatted only when the value is a float; any other kind shows a blank cell.
        if (IsCurrency(name) && role == Qt::DisplayRole) {
            const FieldValue v = field->valueAtRow(row);
            if (v.kind() == FieldValue::Kind::Float) return ToQString(FormatCurrency(v.floating()));
            return {};
        }
        // Statement colours are chosen by the logic from the column name and the entry's
        // TipoLancamento text; a non-text type counts as an empty string. Normal cells keep the
        // base colours, coloured ones get a white background with red or blue text.
        if (extrato_ && (role == Qt::ForegroundRole || role == Qt::BackgroundRole)) {
            const FieldValue tipo = t->fieldByName("TipoLancamento").valueAtRow(row);
            const auto cor =
                TfrmFinanceiro::gridExtratoDrawDataCell(name, tipo.isText() ? tipo.text() : std::string());
            if (cor == TfrmFinanceiro::CorCelula::Normal) return TableModel::data(index, role);
            if (role == Qt::BackgroundRole) return QColor(Qt::white);
            return QColor(cor == TfrmFinanceiro::CorCelula::Vermelho ? Qt::red : Qt::blue);
        }
        return TableModel::data(index, role);
    }

    // Amounts go to spreadsheets as money whatever the type of their field.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only horizontal sections inside the column range are tested with IsCurrency; every other
        // request goes to the base.
        if (role == CellTypeRole && orientation == Qt::Horizontal && section >= 0 &&
            section < columnCount() && IsCurrency(columns_[static_cast<std::size_t>(section)].field))
            return static_cast<int>(CellType::Money);
        return TableModel::headerData(section, orientation, role);
    }

private:
    std::vector<Column> columns_;
    bool extrato_;
};

QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// One line per entry, however long a name is.
void CompactRows(QTableView* grid) {
    grid->setWordWrap(false);
    // Row height is the font height plus 6 pixels, so with word wrap off each entry stays one
    // line.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

QDateEdit* DateBox(const char* name, QWidget* parent) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return box;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QComboBox* Combo(const char* name, int characters, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumContentsLength(characters);
    // The box's width follows its minimum contents length, not its items, so it keeps its size as
    // the lists change.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// A column of month buttons at a page's right edge, standing for its month tabs; none may be checked.
QWidget* MonthColumn(QWidget* parent, const char* name, std::vector<QAbstractButton*>& buttons) {
    auto* column = new QFrame(parent);
    column->setObjectName(name);
    column->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (const char* mes : TfrmFinanceiro::kMeses) {
        auto* button = new QToolButton(column);
        button->setText(ToQString(mes));
        // Buttons are checkable so refresh can mark the logic's month; a click toggles the button
        // itself, but the next refresh sets every button's check from the logic.
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        button->setMinimumWidth(40);
        layout->addWidget(button);
        buttons.push_back(button);
    }
    return column;
}

QLabel* Amount(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMinimumWidth(110);
    return label;
}

// Each spec entry is a field name and a flag: amounts are right-aligned, a flag of 1 centres,
// anything else keeps the default. widths is read by the same index, so it needs at least as many
// entries as the spec.
std::vector<TableModel::Column> GridColumns(const auto& spec, const std::vector<int>& widths) {
    std::vector<TableModel::Column> columns;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        const bool currency = IsCurrency(spec[i].first);
        columns.push_back({spec[i].first, "", widths[i],
                           currency              ? Qt::AlignRight
                           : spec[i].second == 1 ? Qt::AlignHCenter
                                                 : Qt::Alignment{}});
    }
    return columns;
}

} // namespace

FinanceiroView::FinanceiroView(TdmArquivo& dm, Ui& ui, QWidget* parent, std::function<DateTime()> agora)
    : QWidget(parent), logic_(dm, ui) {
    // An empty agora keeps the logic's own clock; a given one replaces it, and the print heading's
    // date comes from it too.
    if (agora) logic_.agora = std::move(agora);
    setWindowTitle(ToQString(TfrmFinanceiro::kCaption));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildLeftPanel());
    pages_ = new QTabWidget(splitter);
    pages_->setObjectName("PageVisao");
    pages_->setTabPosition(QTabWidget::South);
    pages_->addTab(buildEntriesPage(), ToQString(TfrmFinanceiro::kPaginas[0]));
    pages_->addTab(buildStatementPage(), ToQString(TfrmFinanceiro::kPaginas[1]));
    splitter->addWidget(pages_);
    // The left panel keeps its width and the pages take any extra; 260 and 900 are the starting
    // sizes.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 900});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);

    // Print and export act on the page in view.
    auto* listas = new ListActions(
        this, [this] { return pages_->currentIndex() == 0 ? gridLancamento_ : gridExtrato_; },
        [this, &dm] {
            // The grid getter and this heading both look at the current page, so printing the
            // statement page prints its grid, its bank and its dates.
            const bool extrato = pages_->currentIndex() != 0;
            // The period is the page's two date boxes as they read, joined by "a".
            const QString periodo = (extrato ? dataInicioExtrato_ : dataInicio_)->text() + " a " +
                                    (extrato ? dataFimExtrato_ : dataFim_)->text();
            const QString filtro =
                extrato
                    ? QStringLiteral("Banco: ") + cmBancoExtrato_->currentText() + "; " + periodo
                    : QStringLiteral("Médico: ") + cmMedico_->currentText() + "; " + periodo +
                          (edPesquisa_->text().isEmpty() ? QString() : "; \"" + edPesquisa_->text() + "\"");
            // Totals appear only in the entries heading, built from the captions and labels of the
            // totals panel; the statement heading has none.
            const QString totais = extrato ? QString()
                                           : tituloPago_->text() + " " + labelTotalPago_->text() + "   " +
                                                 tituloPagar_->text() + " " + labelTotalPagar_->text() +
                                                 QStringLiteral("   Total: ") + labelTotal_->text() + "   " +
                                                 labelQuantidade_->text();
            return ListHeading{OfficeName(dm),
                               "Financeiro - " + FromQString(pages_->tabText(pages_->currentIndex())),
                               FromQString(filtro), DatePart(logic_.agora()), FromQString(totais)};
        });
    ListActions::AddCopy(gridLancamento_);
    ListActions::AddCopy(gridExtrato_);
    auto* listaBar = new QToolBar(pages_);
    listaBar->addAction(listas->imprimir());
    listaBar->addAction(listas->exportar());
    // The print and export buttons sit in the tab widget's bottom right corner, beside the page
    // tabs.
    pages_->setCornerWidget(listaBar, Qt::BottomRightCorner);

    // The pages were added before this connection, so building them ran no handler.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        logic_.PageVisao = page;
        run([this] { logic_.PageVisaoChange(); });
    });

    // The logic is set up before the first refresh, which draws every widget from it.
    logic_.FormCreate();
    refresh();
}

QWidget* FinanceiroView::buildLeftPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Caption(QStringLiteral("Médico:"), panel));
    cmMedico_ = Combo("cmMedico", 14, panel);
    layout->addWidget(cmMedico_);
    layout->addWidget(Caption(QStringLiteral("Saldos:"), panel));
    cmSaldo_ = Combo("cmSaldo", 24, panel);
    layout->addWidget(cmSaldo_);
    tree_ = new QTreeWidget(panel);
    tree_->setObjectName("TreeConta");
    tree_->setHeaderHidden(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setAllColumnsShowFocus(true);
    layout->addWidget(tree_, 1);
    tipoConta_ = new QTabBar(panel);
    tipoConta_->setObjectName("TabTipoConta");
    tipoConta_->setShape(QTabBar::RoundedSouth);
    for (const char* tipo : TfrmFinanceiro::kTiposConta)
        tipoConta_->addTab(ToQString(tipo));
    layout->addWidget(tipoConta_);

    connect(cmMedico_, &QComboBox::activated, this, [this](int index) {
        logic_.cmMedico.itemIndex = index;
        run([this] { logic_.cmMedicoChange(); });
    });
    // The balances list only shows; a choice there changes nothing.
    connect(cmSaldo_, &QComboBox::activated, this, [this](int index) { logic_.cmSaldo.itemIndex = index; });
    // Each tree item keeps its node's index in TreeConta.nodes under Qt::UserRole, set in
    // showTree; a null item, as when the tree is cleared, is ignored.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        logic_.TreeConta.selected = item->data(0, Qt::UserRole).toInt();
        run([this] { logic_.TreeContaChange(); });
    });
    // The type tabs were added above, before this connection, so filling them ran no handler.
    connect(tipoConta_, &QTabBar::currentChanged, this, [this](int index) {
        logic_.TabTipoConta = index;
        run([this] { logic_.TabTipoContaChange(); });
    });
    return panel;
}

QWidget* FinanceiroView::buildEntriesPage() {
    auto* page = new QWidget(this);
    auto* content = new QWidget(page);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* status = new QHBoxLayout;
    status->setSpacing(2);
    // Four view buttons whose captions come from the logic in refresh; each captures its own index
    // i as the view number.
    for (std::size_t i = 0; i < 4; ++i) {
        auto* button = Button("", "", content);
        button->setCheckable(true);
        button->setMinimumWidth(90);
        status->addWidget(button);
        visao_.push_back(button);
        // A click toggles only this button; the refresh that follows checks exactly the one
        // matching tabVisaoLancamento.
        connect(button, &QPushButton::clicked, this, [this, i] {
            logic_.tabVisaoLancamento = static_cast<int>(i);
            run([this] { logic_.tabVisaoLancamentoChange(); });
        });
    }
    status->addSpacing(16);
    status->addWidget(Caption(QStringLiteral("Banco/Conta:"), content));
    // The account box takes the row's spare width: wider fonts (Windows) still leave the window its size.
    cmBanco_ = Combo("cmBanco", 20, content);
    status->addWidget(cmBanco_, 1);
    layout->addLayout(status);

    auto* top = new QHBoxLayout;
    dataInicio_ = DateBox("DataInicio", content);
    dataFim_ = DateBox("DataFim", content);
    top->addWidget(Caption(QStringLiteral("Período:"), content));
    top->addWidget(dataInicio_);
    top->addWidget(Caption(QStringLiteral("a"), content));
    top->addWidget(dataFim_);
    auto* atualizar = Button(QStringLiteral("Atualizar"), "btnAtualizar", content);
    auto* anterior = Button(QStringLiteral("Mês anterior"), "btnMesAnterior", content);
    auto* proximo = Button(QStringLiteral("Próximo mês"), "btnProximoMes", content);
    top->addWidget(atualizar);
    top->addWidget(anterior);
    top->addWidget(proximo);
    top->addStretch(1);
    layout->addLayout(top);

    // The search has a row of its own, so the window fits the main window at its default size.
    auto* search = new QHBoxLayout;
    search->addWidget(Caption(QStringLiteral("Pesquisar:"), content));
    edPesquisa_ = new QLineEdit(content);
    edPesquisa_->setObjectName("edPesquisa");
    AddSearchKey(this, edPesquisa_);
    edPesquisa_->setMinimumWidth(160);
    search->addWidget(edPesquisa_, 1);
    auto* filtrar = Button(QStringLiteral("Filtrar"), "btnFiltrar", content);
    auto* limpar = Button(QStringLiteral("Limpar"), "btnLimpaPesquisa", content);
    search->addWidget(filtrar);
    search->addWidget(limpar);
    layout->addLayout(search);

    gridLancamento_ = new QTableView(content);
    gridLancamento_->setObjectName("gridLancamento");
    // Five entry columns with widths in the order of kGridLancamento; false turns off the
    // statement colours.
    lancamentos_ = new FinanceiroGridModel(logic_.tbLancamento,
                                           GridColumns(TfrmFinanceiro::kGridLancamento, {11, 36, 44, 3, 14}),
                                           false, gridLancamento_);
    ShowTable(gridLancamento_, lancamentos_);
    CompactRows(gridLancamento_);
    // Column 2 stretches to take the grid's spare width.
    gridLancamento_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(gridLancamento_, 1);

    auto* totals = new QFrame(content);
    totals->setFrameShape(QFrame::StyledPanel);
    auto* totalsLayout = new QGridLayout(totals);
    tituloPago_ = Caption("", totals);
    tituloPagar_ = Caption("", totals);
    // Wide enough for the receipts' longer captions.
    for (QLabel* titulo : {tituloPago_, tituloPagar_})
        titulo->setMinimumWidth(titulo->fontMetrics().horizontalAdvance(QStringLiteral("Total a receber: ")));
    labelTotalPago_ = Amount("labelTotalPago", totals);
    labelTotalPagar_ = Amount("LabelTotalPagar", totals);
    labelTotal_ = Amount("LabelTotal", totals);
    labelQuantidade_ = new QLabel(totals);
    labelQuantidade_->setObjectName("LabelQuantidadeLancamentos");
    labelContasHoje_ = new QLabel(totals);
    labelContasHoje_->setObjectName("labelContasHoje");
    labelContasAmanha_ = new QLabel(totals);
    labelContasAmanha_->setObjectName("labelContasAmanha");
    // The two notice labels show in dark red.
    for (QLabel* notice : {labelContasHoje_, labelContasAmanha_})
        notice->setStyleSheet(QStringLiteral("color: #8a1c1c;"));
    totalsLayout->addWidget(tituloPago_, 0, 0);
    totalsLayout->addWidget(labelTotalPago_, 0, 1);
    totalsLayout->addWidget(tituloPagar_, 0, 2);
    totalsLayout->addWidget(labelTotalPagar_, 0, 3);
    totalsLayout->addWidget(Caption(QStringLiteral("Total:"), totals), 0, 4);
    totalsLayout->addWidget(labelTotal_, 0, 5);
    totalsLayout->addWidget(labelQuantidade_, 0, 6);
    totalsLayout->setColumnStretch(7, 1);
    // The notices span all eight layout columns, on rows 1 and 2 under the totals.
    totalsLayout->addWidget(labelContasHoje_, 1, 0, 1, 8);
    totalsLayout->addWidget(labelContasAmanha_, 2, 0, 1, 8);
    layout->addWidget(totals);

    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(content, 1);
    pageLayout->addWidget(MonthColumn(page, "tabMeses", meses_));

    // Button i stands for the month at position i of kMeses.
    for (std::size_t i = 0; i < meses_.size(); ++i)
        connect(meses_[i], &QAbstractButton::clicked, this, [this, i] {
            logic_.tabMeses = static_cast<int>(i);
            run([this] { logic_.tabMesesChange(); });
        });
    connect(cmBanco_, &QComboBox::activated, this, [this](int index) {
        logic_.cmBanco.itemIndex = index;
        run([this] { logic_.cmBancoChange(); });
    });
    // dateChanged fires on every change of the date, typed or picked, and each one runs the
    // handler; refresh sets these boxes under a blocker so its own changes do not.
    connect(dataInicio_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        logic_.DataInicio = FromQDate(date);
        run([this] { logic_.DataInicioChange(); });
    });
    connect(dataFim_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        logic_.DataFim = FromQDate(date);
        run([this] { logic_.DataFimChange(); });
    });
    connect(atualizar, &QPushButton::clicked, this, [this] { run([this] { logic_.btnAtualizarClick(); }); });
    connect(anterior, &QPushButton::clicked, this, [this] { run([this] { logic_.btnMesAnteriorClick(); }); });
    connect(proximo, &QPushButton::clicked, this, [this] { run([this] { logic_.btnProximoMesClick(); }); });
    // textEdited comes only from the user, not from setText, so the text is stored without running
    // a search; the filter runs on Enter or the Filtrar button.
    connect(edPesquisa_, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic_.edPesquisa = FromQString(text); });
    connect(edPesquisa_, &QLineEdit::returnPressed, this,
            [this] { run([this] { logic_.btnFiltrarClick(); }); });
    connect(filtrar, &QPushButton::clicked, this, [this] { run([this] { logic_.btnFiltrarClick(); }); });
    connect(limpar, &QPushButton::clicked, this, [this] { run([this] { logic_.btnLimpaPesquisaClick(); }); });
    return page;
}

QWidget* FinanceiroView::buildStatementPage() {
    auto* page = new QWidget(this);
    auto* content = new QWidget(page);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bank = new QHBoxLayout;
    bank->addWidget(Caption(QStringLiteral("Banco/Conta:"), content));
    cmBancoExtrato_ = Combo("cmBancoExtrato", 28, content);
    bank->addWidget(cmBancoExtrato_);
    bank->addStretch(1);
    layout->addLayout(bank);
    auto* top = new QHBoxLayout;
    dataInicioExtrato_ = DateBox("DataInicioExtrato", content);
    dataFimExtrato_ = DateBox("DataFimExtrato", content);
    top->addWidget(dataInicioExtrato_);
    top->addWidget(Caption(QStringLiteral("a"), content));
    top->addWidget(dataFimExtrato_);
    auto* anterior = Button(QStringLiteral("Mês anterior"), "btnMesAnteriorExtrato", content);
    auto* proximo = Button(QStringLiteral("Próximo mês"), "btnProximoMesExtrato", content);
    auto* atualizar = Button(QStringLiteral("Atualizar"), "btnAtualizaExtrato", content);
    top->addWidget(anterior);
    top->addWidget(proximo);
    top->addWidget(atualizar);
    top->addStretch(1);
    layout->addLayout(top);

    gridExtrato_ = new QTableView(content);
    gridExtrato_->setObjectName("gridExtrato");
    // Seven statement columns; true turns on the model's statement colours.
    extrato_ = new FinanceiroGridModel(
        logic_.tbExtrato, GridColumns(TfrmFinanceiro::kGridExtrato, {11, 14, 40, 14, 14, 14, 15}), true,
        gridExtrato_);
    ShowTable(gridExtrato_, extrato_);
    CompactRows(gridExtrato_);
    gridExtrato_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(gridExtrato_, 1);

    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(content, 1);
    pageLayout->addWidget(MonthColumn(page, "tabMesesExtrato", mesesExtrato_));

    // Same pattern as the entries page, with the statement's own month field and handler.
    for (std::size_t i = 0; i < mesesExtrato_.size(); ++i)
        connect(mesesExtrato_[i], &QAbstractButton::clicked, this, [this, i] {
            logic_.tabMesesExtrato = static_cast<int>(i);
            run([this] { logic_.tabMesesExtratoChange(); });
        });
    connect(cmBancoExtrato_, &QComboBox::activated, this, [this](int index) {
        logic_.cmBancoExtrato.itemIndex = index;
        run([this] { logic_.cmBancoExtratoChange(); });
    });
    connect(dataInicioExtrato_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        logic_.DataInicioExtrato = FromQDate(date);
        run([this] { logic_.DataInicioExtratoChange(); });
    });
    connect(dataFimExtrato_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        logic_.DataFimExtrato = FromQDate(date);
        run([this] { logic_.DataFimExtratoChange(); });
    });
    connect(anterior, &QPushButton::clicked, this,
            [this] { run([this] { logic_.btnMesAnteriorExtratoClick(); }); });
    connect(proximo, &QPushButton::clicked, this,
            [this] { run([this] { logic_.btnProximoMesExtratoClick(); }); });
    connect(atualizar, &QPushButton::clicked, this,
            [this] { run([this] { logic_.btnAtualizaExtratoClick(); }); });
    return page;
}

template <typename Handler> void FinanceiroView::run(Handler handler) {
    handler();
    refresh();
}

// Rebuilds the tree only when the logic's nodes differ from the copy last shown in text, key,
// depth or count, then selects the logic's node; the blocker keeps both steps from running
// TreeContaChange.
void FinanceiroView::showTree() {
    const QSignalBlocker quiet(tree_);
    const auto& nodes = logic_.TreeConta.nodes;
    const bool same = std::equal(nodes.begin(), nodes.end(), shownTree_.begin(), shownTree_.end(),
                                 [](const ArvoreContas::No& a, const ArvoreContas::No& b) {
                                     return a.text == b.text && a.key == b.key && a.depth == b.depth;
                                 });
    if (!same) {
        tree_->clear();
        std::vector<QTreeWidgetItem*> parents;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto depth = static_cast<std::size_t>(nodes[i].depth);
            // parents holds the chain of ancestors; trimming it to the node's depth leaves its
            // parent last. Depths 0, 1, 1, 0 give a root, two children of that root, then a second
            // root.
            parents.resize(depth);
            auto* item = depth == 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parents.back());
            item->setText(0, ToQString(nodes[i].text));
            // The node's index is the value TreeConta.selected holds, so the selection can be
            // matched below.
            item->setData(0, Qt::UserRole, static_cast<int>(i));
            parents.push_back(item);
        }
        tree_->expandAll();
        shownTree_ = nodes;
    }
    // Every item is checked against the logic's selected index; when none matches, the current
    // item stays as it was.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == logic_.TreeConta.selected) tree_->setCurrentItem(*it);
}

void FinanceiroView::refresh() {
    ShowCombo(cmMedico_, logic_.cmMedico);
    ShowCombo(cmSaldo_, logic_.cmSaldo);
    ShowCombo(cmBanco_, logic_.cmBanco);
    ShowCombo(cmBancoExtrato_, logic_.cmBancoExtrato);
    showTree();
    // Enabled states come from the logic after the contents are shown.
    tree_->setEnabled(logic_.TreeContaEnabled);
    {
        const QSignalBlocker quiet(tipoConta_);
        tipoConta_->setCurrentIndex(logic_.TabTipoConta);
        tipoConta_->setEnabled(logic_.TabTipoContaEnabled);
    }
    {
        const QSignalBlocker quiet(pages_);
        pages_->setCurrentIndex(logic_.PageVisao);
    }
    for (std::size_t i = 0; i < visao_.size(); ++i) {
        // Buttons beyond the logic's captions are left blank.
        visao_[i]->setText(i < logic_.tabVisaoLancamentoTabs.size()
                               ? ToQString(logic_.tabVisaoLancamentoTabs[i])
                               : QString());
        // Only the button matching the logic's view is checked; an index outside 0 to 3 leaves all
        // four unchecked.
        visao_[i]->setChecked(static_cast<int>(i) == logic_.tabVisaoLancamento);
    }
    for (std::size_t i = 0; i < meses_.size(); ++i)
        meses_[i]->setChecked(static_cast<int>(i) == logic_.tabMeses);
    for (std::size_t i = 0; i < mesesExtrato_.size(); ++i)
        mesesExtrato_[i]->setChecked(static_cast<int>(i) == logic_.tabMesesExtrato);
    // All four date boxes are set from the logic, each with its signals blocked so no date handler
    // runs.
    for (const auto& [box, day] :
         {std::pair{dataInicio_, logic_.DataInicio}, std::pair{dataFim_, logic_.DataFim},
          std::pair{dataInicioExtrato_, logic_.DataInicioExtrato},
          std::pair{dataFimExtrato_, logic_.DataFimExtrato}}) {
        const QSignalBlocker quiet(box);
        box->setDate(ToQDate(day));
    }
    // setText runs only when the logic's text differs, since it moves the cursor to the end and
    // would disturb typing.
    if (FromQString(edPesquisa_->text()) != logic_.edPesquisa)
        edPesquisa_->setText(ToQString(logic_.edPesquisa));
    // Totals, their captions, the entry count and the notices are plain texts taken from the
    // logic.
    tituloPago_->setText(ToQString(logic_.labelTituloPago));
    tituloPagar_->setText(ToQString(logic_.labelTituloPagar));
    labelTotalPago_->setText(ToQString(logic_.labelTotalPago));
    labelTotalPagar_->setText(ToQString(logic_.LabelTotalPagar));
    labelTotal_->setText(ToQString(logic_.LabelTotal));
    labelQuantidade_->setText(ToQString(logic_.LabelQuantidadeLancamentos));
    labelContasHoje_->setText(ToQString(logic_.labelContasHoje));
    labelContasAmanha_->setText(ToQString(logic_.labelContasAmanha));
}

} // namespace orvalis
