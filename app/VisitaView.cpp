/*
 * Builds the day's visits window around a TfrmVisita it owns: two toolbars with doctor, insurance
 * and order combos, a date field, day and list actions, and a grid showing the logic's tbVisita
 * through a TableModel. Every user action goes through run, which calls one TfrmVisita handler and
 * then refresh. refresh copies the logic's combo states, date and count back into the widgets, so
 * data flows one way from widget to logic and back only through refresh. The constructor wires
 * everything first, then calls FormCreate and a first refresh so the widgets start from the
 * logic's own state.
 */
#include "app/VisitaView.h"

#include "app/ComboBoxes.h"
#include "app/ListActions.h"
#include "app/QtDate.h"
#include "app/QtText.h"
#include "app/ShortcutKeys.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace orvalis {

namespace {

// Adds a caption label and then a named combo box to the toolbar; the box is sized to `characters`
// characters plus room for an icon, whatever its items hold.
QComboBox* AddCombo(QToolBar* bar, const QString& caption, const char* name, int characters) {
    bar->addWidget(new QLabel(caption, bar));
    auto* box = new QComboBox(bar);
    box->setObjectName(name);
    box->setMinimumContentsLength(characters);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(box);
    return box;
}

} // namespace

VisitaView::VisitaView(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes, QWidget* parent)
    : QWidget(parent), logic_(dm, ui, pacientes) {
    setWindowTitle(ToQString(TfrmVisita::kCaption));
    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    cmMedico_ = AddCombo(principal, QStringLiteral("Médico: "), "cmMedico", 10);
    cmConvenio_ = AddCombo(principal, QStringLiteral(" Convênio: "), "cmConvenio", 20);
    principal->addWidget(new QLabel(QStringLiteral(" Data: "), principal));
    cmData_ = new QDateEdit(principal);
    cmData_->setObjectName("cmData");
    cmData_->setCalendarPopup(true);
    cmData_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    principal->addWidget(cmData_);
    AddSearchKey(this, cmData_);
    // Each toolbar action runs through run, so the widgets are redrawn from the logic after its
    // handler.
    principal->addAction(QStringLiteral("◀ Esquerda"), this,
                         [this] { run([this] { logic_.acEsquerdaExecute(); }); });
    principal->addAction(QStringLiteral("Direita ▶"), this,
                         [this] { run([this] { logic_.acDireitaExecute(); }); });

    auto* secundaria = new QToolBar(QStringLiteral("Secundaria"), this);
    secundaria->addAction(QStringLiteral("Atualizar"), this,
                          [this] { run([this] { logic_.acAtualizarExecute(); }); });
    secundaria->addAction(QStringLiteral("HOJE"), this, [this] { run([this] { logic_.cmHojeClick(); }); });
    secundaria->addAction(QStringLiteral("ONTEM"), this, [this] { run([this] { logic_.cmOntemClick(); }); });
    cmOrdem_ = AddCombo(secundaria, QStringLiteral(" Ordem: "), "cmOrdem", 10);
    secundaria->addAction(QStringLiteral("Ficha paciente"), this,
                          [this] { run([this] { logic_.acFichaPacienteExecute(); }); });
    secundaria->addSeparator();
    statQuantidade_ = new QLabel(secundaria);
    statQuantidade_->setObjectName("statQuantidade");
    secundaria->addWidget(statQuantidade_);

    grid_ = new QTableView(this);
    grid_->setObjectName("gridVisita");
    // One width per grid column, paired by index with kGridColumns; more widths than columns fails
    // to compile, and fewer leave the remaining widths zero.
    const std::array<int, TfrmVisita::kGridColumns.size()> widths = {11, 7, 36, 24, 10, 14, 12, 10};
    std::vector<TableModel::Column> columns;
    for (std::size_t i = 0; i < widths.size(); ++i)
        columns.push_back({TfrmVisita::kGridColumns[i], "", widths[i]});
    model_ = new TableModel(logic_.tbVisita, columns, grid_);
    ShowTable(grid_, model_);
    // The heading is built each time it is asked for, so it carries the combo texts and the
    // logic's date as they are at that moment.
    AddListActions(this, secundaria, grid_, [this, &dm] {
        return ListHeading{OfficeName(dm),
                           TfrmVisita::kCaption,
                           FromQString(QStringLiteral("Médico: ") + cmMedico_->currentText() +
                                       QStringLiteral("; Convênio: ") + cmConvenio_->currentText() +
                                       QStringLiteral("; Ordem: ") + cmOrdem_->currentText()),
                           logic_.cmData,
                           {}};
    });

    // The index is stored in the logic's ComboBoxState before the handler runs, so the handler
    // reads the new choice. activated is emitted only for a user's choice, not when refresh sets
    // the box, so redrawing never calls a handler again.
    const auto choose = [this](QComboBox* box, ComboBoxState& state, void (TfrmVisita::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, &state, handler](int index) {
            state.itemIndex = index;
            run([this, handler] { (logic_.*handler)(); });
        });
    };
    choose(cmMedico_, logic_.cmMedico, &TfrmVisita::cmMedicoChange);
    choose(cmConvenio_, logic_.cmConvenio, &TfrmVisita::cmConvenioChange);
    choose(cmOrdem_, logic_.cmOrdem, &TfrmVisita::cmOrdemChange);
    // The date is written into the logic before cmDataChange runs, which then reads it.
    connect(cmData_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        logic_.cmData = FromQDate(date);
        run([this] { logic_.cmDataChange(); });
    });
    // A double-click on a row does the same as the "Ficha paciente" action.
    connect(grid_, &QTableView::doubleClicked, this,
            [this] { run([this] { logic_.acFichaPacienteExecute(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addWidget(secundaria);
    layout->addWidget(grid_, 1);

    // Runs only after all connections exist; the refresh then shows the combos, date and count
    // FormCreate left in the logic.
    logic_.FormCreate();
    refresh();
}

// Each handler is followed by a full refresh, even when it changed nothing the widgets show.
template <typename Handler> void VisitaView::run(Handler handler) {
    handler();
    refresh();
}

void VisitaView::refresh() {
    ShowCombo(cmMedico_, logic_.cmMedico);
    ShowCombo(cmConvenio_, logic_.cmConvenio);
    ShowCombo(cmOrdem_, logic_.cmOrdem);
    {
        // Without the blocker setDate would emit dateChanged, which writes the date back, calls
        // cmDataChange and refreshes again.
        const QSignalBlocker quiet(cmData_);
        cmData_->setDate(ToQDate(logic_.cmData));
    }
    statQuantidade_->setText(ToQString(logic_.statQuantidade));
}

} // namespace orvalis
