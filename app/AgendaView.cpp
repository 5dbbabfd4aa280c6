/*
 * Builds the appointment book window around a TfrmAgenda: a toolbar with the day label, date box,
 * day arrows, agenda list and actions, and the slot grid between a period tab bar on its left and
 * an occupancy tab bar on its right. Each user action first writes the widget's value into the
 * logic's matching field, then calls its handler through run(), which ends in refresh(). refresh()
 * writes the logic's state back into the widgets with their signals blocked, so showing a value
 * never calls a handler again. Grid row indexes in the logic count the header row, one more than
 * the view's rows.
 */
#include "app/AgendaView.h"

#include "app/AgendaGridModel.h"
#include "app/ColumnFitter.h"
#include "app/ListActions.h"
#include "app/QtDate.h"
#include "app/QtText.h"
#include "app/ShortcutKeys.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// Builds a tab bar with one tab per caption, in order, each tab at its natural width. It runs
// before the currentChanged connections below, so adding the first tab calls no handler.
template <std::size_t N>
QTabBar* Tabs(const std::array<const char*, N>& captions, QTabBar::Shape shape, const char* name,
              QWidget* parent) {
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName(name);
    tabs->setShape(shape);
    tabs->setExpanding(false);
    for (const char* caption : captions)
        tabs->addTab(ToQString(caption));
    return tabs;
}

} // namespace

AgendaView::AgendaView(TdmArquivo& dm, Ui& ui, PatientWindowHost& paciente, QWidget* parent)
    : QWidget(parent), logic_(dm, ui, paciente) {
    setWindowTitle(ToQString(TfrmAgenda::kCaption));

    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    principal->setObjectName("Principal");
    principal->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    statDia_ = new QLabel(principal);
    statDia_->setObjectName("statDia");
    statDia_->setFixedWidth(250);
    statDia_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    principal->addWidget(statDia_);
    cmData_ = new QDateEdit(principal);
    cmData_->setObjectName("cmData");
    cmData_->setCalendarPopup(true);
    cmData_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cmData_->setMinimumWidth(80);
    // The day label takes the date box's height so both sit on one line in the toolbar.
    statDia_->setFixedHeight(cmData_->sizeHint().height());
    principal->addWidget(cmData_);
    AddSearchKey(this, cmData_);
    // Every toolbar action calls its logic handler through run(), so the window shows the new
    // state as soon as the handler returns.
    QAction* cmEsquerda = principal->addAction(style()->standardIcon(QStyle::SP_ArrowLeft), QString(), this,
                                               [this] { run([this] { logic_.cmEsquerdaClick(); }); });
    cmEsquerda->setObjectName("cmEsquerda");
    cmEsquerda->setToolTip(QStringLiteral("Dia anterior"));
    QAction* cmDireita = principal->addAction(style()->standardIcon(QStyle::SP_ArrowRight), QString(), this,
                                              [this] { run([this] { logic_.cmDireitaClick(); }); });
    cmDireita->setObjectName("cmDireita");
    cmDireita->setToolTip(QStringLiteral("Próximo dia"));
    principal->addSeparator();
    principal->addWidget(new QLabel(QStringLiteral(" Agenda: "), principal));
    cmAgendaAtual_ = new QComboBox(principal);
    cmAgendaAtual_->setObjectName("cmAgendaAtual");
    cmAgendaAtual_->setMinimumWidth(100);
    principal->addWidget(cmAgendaAtual_);
    principal->addSeparator();
    principal
        ->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("VER HOJE"), this,
                    [this] { run([this] { logic_.cmVerHojeClick(); }); })
        ->setObjectName("cmVerHoje");
    acMostraPaciente_ = principal->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                             QStringLiteral("Mostra paciente"), this,
                                             [this] { run([this] { logic_.acMostraPacienteExecute(); }); });
    acMostraPaciente_->setObjectName("acMostraPaciente");
    principal
        ->addAction(style()->standardIcon(QStyle::SP_FileDialogStart), QStringLiteral("Procura paciente"),
                    this, [this] { run([this] { logic_.acprocuraPacienteExecute(); }); })
        ->setObjectName("acprocuraPaciente");
    principal
        ->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Atualizar"), this,
                    [this] { run([this] { logic_.acAtualizarExecute(); }); })
        ->setObjectName("acAtualizar");

    tabPeriodo_ = Tabs(TfrmAgenda::kTabPeriodo, QTabBar::RoundedWest, "tabPeriodo", this);
    tabOcupado_ = Tabs(TfrmAgenda::kTabOcupado, QTabBar::RoundedEast, "tabOcupado", this);

    gridAgenda_ = new QTableView(this);
    gridAgenda_->setObjectName("gridAgenda");
    // The model keeps a reference to logic_.gridAgenda and is parented to the grid, so it is
    // destroyed with the grid.
    model_ = new AgendaGridModel(logic_.gridAgenda, gridAgenda_);
    gridAgenda_->setModel(model_);
    gridAgenda_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridAgenda_->setSelectionMode(QAbstractItemView::SingleSelection);
    gridAgenda_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridAgenda_->setTabKeyNavigation(false); // Tab goes on to the next field
    gridAgenda_->setAlternatingRowColors(true);
    gridAgenda_->setWordWrap(false); // line breaks still break; long texts end in an ellipsis
    gridAgenda_->verticalHeader()->setVisible(false);
    gridAgenda_->horizontalHeader()->setHighlightSections(false);
    // Widths are set before the ColumnFitter is created, because its constructor records the
    // current section sizes as each column's least width.
    for (std::size_t c = 0; c < DaySlotGrid::kColumnWidths.size(); ++c)
        gridAgenda_->setColumnWidth(static_cast<int>(c), DaySlotGrid::kColumnWidths[c]);
    gridAgenda_->horizontalHeader()->setStretchLastSection(false);
    // The widths above are the least; phones, types and attendants show whole, the patient takes the rest.
    new ColumnFitter(gridAgenda_, DaySlotGrid::Paciente);
    // The heading is built at print time from what the widgets show then: office, agenda name, the
    // two tab captions joined by a dash, and the logic's date. dm is captured by reference, so it
    // must outlive the view.
    AddListActions(this, principal, gridAgenda_, [this, &dm] {
        return ListHeading{OfficeName(dm),
                           "Agenda " + FromQString(cmAgendaAtual_->currentText()),
                           FromQString(tabPeriodo_->tabText(tabPeriodo_->currentIndex()) + " - " +
                                       tabOcupado_->tabText(tabOcupado_->currentIndex())),
                           logic_.cmData,
                           {}};
    });

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(tabPeriodo_, 0, Qt::AlignTop);
    body->addWidget(gridAgenda_, 1);
    body->addWidget(tabOcupado_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addLayout(body, 1);

    // Each signal copies the widget's new value into the logic before running the handler, since
    // the handlers read those fields rather than the widgets.
    connect(cmData_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        logic_.cmData = FromQDate(date);
        run([this] { logic_.cmDataChange(); });
    });
    connect(cmAgendaAtual_, &QComboBox::activated, this, [this](int index) {
        logic_.cmAgendaAtualIndex = index;
        run([this] { logic_.cmAgendaAtualChange(); });
    });
    connect(tabPeriodo_, &QTabBar::currentChanged, this, [this](int index) {
        logic_.tabPeriodo = index;
        run([this] { logic_.tabPeriodoChange(); });
    });
    connect(tabOcupado_, &QTabBar::currentChanged, this, [this](int index) {
        logic_.tabOcupado = index;
        run([this] { logic_.tabOcupadoChange(); });
    });
    // Selection is only recorded, not passed through run(), so moving the current row does not
    // refresh the window. The +1 turns a view row into a grid row; an invalid index keeps the
    // previous row.
    connect(gridAgenda_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) logic_.gridAgendaRow = static_cast<std::size_t>(current.row()) + 1;
            });
    connect(gridAgenda_, &QTableView::doubleClicked, this,
            [this] { run([this] { logic_.acMostraPacienteExecute(); }); });

    // FormCreate fills the logic's initial state before the first refresh draws it.
    logic_.FormCreate();
    refresh();
}

AgendaView::~AgendaView() {
    // The widgets read the logic (the grid's model) and signal to it as they go (a tab bar losing its
    // tabs changes its tab), so they go first, and quietly, while the logic is still there.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // Only direct child widgets are deleted here; the model and the ColumnFitter are children of
    // the grid and go with it, and logic_ is destroyed after this body ends.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

template <typename Handler> void AgendaView::run(Handler handler) {
    handler();
    refresh();
}

// Without the blocker, setDate would emit dateChanged and run cmDataChange again for a value that
// came from the logic.
void AgendaView::refresh() {
    statDia_->setText(ToQString(logic_.statDia));
    {
        const QSignalBlocker block(cmData_);
        cmData_->setDate(ToQDate(logic_.cmData));
    }
    {
        const QSignalBlocker block(cmAgendaAtual_);
        QStringList items;
        for (const std::string& item : logic_.cmAgendaAtualItems)
            items.append(ToQString(item));
        QStringList shown;
        for (int i = 0; i < cmAgendaAtual_->count(); ++i)
            shown.append(cmAgendaAtual_->itemText(i));
        // The list is rebuilt only when its texts differ, so an unchanged agenda list is not
        // cleared and refilled on every refresh.
        if (items != shown) {
            cmAgendaAtual_->clear();
            cmAgendaAtual_->addItems(items);
        }
        // Set after a possible rebuild, since clear() resets the current index.
        cmAgendaAtual_->setCurrentIndex(logic_.cmAgendaAtualIndex);
    }
    {
        const QSignalBlocker periodo(tabPeriodo_);
        const QSignalBlocker ocupado(tabOcupado_);
        tabPeriodo_->setCurrentIndex(logic_.tabPeriodo);
        tabOcupado_->setCurrentIndex(logic_.tabOcupado);
    }
    showGrid();
}

void AgendaView::showGrid() {
    // The reset makes the view ask for the new rows; row hiding and heights are then set again for
    // every body row from the grid.
    model_->reload();
    const auto& rows = logic_.gridAgenda.rows();
    const int lineHeight = gridAgenda_->fontMetrics().lineSpacing();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) - 1;
        gridAgenda_->setRowHidden(row, rows[i].hidden);
        // Height is the row's line count times the font's line spacing plus 6 pixels: 3 lines at
        // 15 pixels give 51.
        gridAgenda_->setRowHeight(row, rows[i].lines * lineHeight + 6);
    }
    // gridAgendaRow counts the header row, so a value of 1 selects the first view row.
    gridAgenda_->selectRow(static_cast<int>(logic_.gridAgendaRow) - 1);
}

} // namespace orvalis
