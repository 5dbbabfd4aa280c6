/*
 * Builds the waiting list window around a TfrmEspera: a toolbar with the doctor list, refresh and
 * show-patient actions, the order list and a count label, above a grid that shows logic_.tbEspera
 * through a TableModel. Each list choice sets the logic's item index and then runs its handler
 * through run(), which redraws both lists and the count from the logic. A one-minute timer updates
 * the waiting times in the logic.
 */
#include "app/EsperaView.h"

#include "app/ComboBoxes.h"
#include "app/ListActions.h"
#include "app/QtText.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvalis {

namespace {

constexpr int kMinute = 60 * 1000;

} // namespace

EsperaView::EsperaView(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes, QWidget* parent)
    : QWidget(parent), logic_(dm, ui, pacientes) {
    setWindowTitle(ToQString(TfrmEspera::kCaption));
    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    principal->addWidget(new QLabel(QStringLiteral("Lista de espera: "), principal));
    cmMedico_ = new QComboBox(principal);
    cmMedico_->setObjectName("cmMedico");
    cmMedico_->setMinimumContentsLength(12);
    principal->addWidget(cmMedico_);
    principal->addAction(QStringLiteral("Atualizar"), this,
                         [this] { run([this] { logic_.acAtualizarExecute(); }); });
    principal->addAction(QStringLiteral("Mostra paciente"), this,
                         [this] { run([this] { logic_.acMostraPacienteExecute(); }); });
    principal->addSeparator();
    principal->addWidget(new QLabel(QStringLiteral("Ordem "), principal));
    cmOrdem_ = new QComboBox(principal);
    cmOrdem_->setObjectName("cmOrdem");
    principal->addWidget(cmOrdem_);
    principal->addSeparator();
    statQuantidade_ = new QLabel(principal);
    statQuantidade_->setObjectName("statQuantidade");
    principal->addWidget(statQuantidade_);

    grid_ = new QTableView(this);
    grid_->setObjectName("gridEspera");
    // Widths follow kGridColumns order; the array's size is tied to the column count, so a width
    // list longer than the columns does not compile.
    const std::array<int, TfrmEspera::kGridColumns.size()> widths = {12, 15, 13, 9, 14, 6, 36, 29};
    std::vector<TableModel::Column> columns;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string field = TfrmEspera::kGridColumns[i];
        // The three time columns are centred; every other column keeps the default alignment.
        const bool centred = field == "Hora" || field == "TempoEspera" || field == "HoraMarcada";
        columns.push_back({field, "", widths[i], centred ? Qt::AlignHCenter : Qt::Alignment{}});
    }
    model_ = new TableModel(logic_.tbEspera, columns, grid_);
    ShowTable(grid_, model_, 6); // the patient's name takes the spare width
    // The heading reads the lists' texts at print time and dates the list with today's date, not a
    // date from the logic.
    AddListActions(this, principal, grid_, [this, &dm] {
        return ListHeading{OfficeName(dm),
                           "Lista de espera " + FromQString(cmMedico_->currentText()),
                           "Ordem: " + FromQString(cmOrdem_->currentText()),
                           DatePart(Now()),
                           {}};
    });

    connect(cmMedico_, &QComboBox::activated, this, [this](int index) {
        logic_.cmMedico.itemIndex = index;
        run([this] { logic_.cmMedicoChange(); });
    });
    connect(cmOrdem_, &QComboBox::activated, this, [this](int index) {
        logic_.cmOrdem.itemIndex = index;
        run([this] { logic_.cmOrdemChange(); });
    });
    connect(grid_, &QTableView::doubleClicked, this,
            [this] { run([this] { logic_.acMostraPacienteExecute(); }); });
    auto* minute = new QTimer(this);
    // The timer calls the logic directly rather than through run(), so the lists and count label
    // are not redrawn each minute.
    connect(minute, &QTimer::timeout, this, [this] { logic_.AtualizarTempos(); });
    minute->start(kMinute);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addWidget(grid_, 1);

    // FormCreate sets the logic's initial state before the first refresh draws it.
    logic_.FormCreate();
    refresh();
}

template <typename Handler> void EsperaView::run(Handler handler) {
    handler();
    refresh();
}

void EsperaView::refresh() {
    // ShowCombo blocks each box's signals and rebuilds it only when its item texts changed.
    ShowCombo(cmMedico_, logic_.cmMedico);
    ShowCombo(cmOrdem_, logic_.cmOrdem);
    statQuantidade_->setText(ToQString(logic_.statQuantidade));
}

} // namespace orvalis
