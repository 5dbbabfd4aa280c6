#include "app/PacienteView.h"

#include "app/HistoricoPanel.h"
#include "app/ImagemDialog.h"
#include "app/QtPicture.h"
#include "app/QtText.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "app/TextViewerDialog.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvalis {

PacienteView::PacienteView(TdmArquivo& dm, Ui& ui, QWidget* parent) : QWidget(parent), logic_(dm, ui) {
    setWindowTitle(ToQString(TfrmPaciente::kCaption));
    logic_.textoAnexoViewer = [this](const std::string&, const std::string& text) {
        ShowTextoAnexo(this, text);
    };
    logic_.mostrarImagemAnexa = [this](const Picture& picture, int place, int count) {
        return MostrarImagemAnexa(this, picture, place, count);
    };

    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    principal->addAction(QStringLiteral("Nova pesquisa"), this,
                         [this] { run([this] { logic_.acNovaPesquisaExecute(); }); });

    toolbarVisao_ = new QToolBar(QStringLiteral("Visao"), this);
    toolbarVisao_->addWidget(new QLabel(QStringLiteral("Visão: "), toolbarVisao_));
    cmHistorico_ = toolbarVisao_->addAction(QStringLiteral("Histórico"), this,
                                            [this] { run([this] { logic_.cmHistoricoClick(); }); });
    cmVisita_ = toolbarVisao_->addAction(QStringLiteral("Visitas"), this,
                                         [this] { run([this] { logic_.cmVisitaClick(); }); });
    cmHistorico_->setCheckable(true);
    cmVisita_->setCheckable(true);
    acVerObservacao_ = toolbarVisao_->addAction(QStringLiteral("Ver observação"), this,
                                                [this] { run([this] { logic_.acVerObservacaoExecute(); }); });
    acVerLembrete_ = toolbarVisao_->addAction(QStringLiteral("Ver lembrete"), this,
                                              [this] { run([this] { logic_.acVerLembreteExecute(); }); });

    // The search panel: text and button on the left, the matches on the right.
    panelPesquisa_ = new QGroupBox(QStringLiteral("Pesquisar paciente"), this);
    pesquisaContents_ = new QWidget(panelPesquisa_);
    edPesquisa_ = new QLineEdit(pesquisaContents_);
    edPesquisa_->setObjectName("edPesquisaPaciente");
    auto* pesquisar = new QPushButton(QStringLiteral("Pesquisar"), pesquisaContents_);
    pesquisar->setObjectName("btnPesquisapaciente");
    gridPaciente_ = new QTableView(pesquisaContents_);
    gridPaciente_->setObjectName("gridPaciente");
    pacientes_ = new TableModel(logic_.tbPaciente,
                                {{"CodPaciente",
                                  "C\xF3"
                                  "digo",
                                  8},
                                 {"Nome", "", 40},
                                 {"DataNascimento", "", 10},
                                 {"Mae", "", 30}},
                                gridPaciente_);
    ShowTable(gridPaciente_, pacientes_);
    auto* buscar = new QPushButton(QStringLiteral("Buscar paciente"), pesquisaContents_);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Texto da pesquisa:"), pesquisaContents_));
    left->addWidget(edPesquisa_);
    left->addWidget(pesquisar);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(gridPaciente_);
    right->addWidget(buscar, 0, Qt::AlignLeft);
    auto* pesquisaLayout = new QHBoxLayout(pesquisaContents_);
    pesquisaLayout->addLayout(left, 1);
    pesquisaLayout->addLayout(right, 3);
    (new QVBoxLayout(panelPesquisa_))->addWidget(pesquisaContents_);

    auto search = [this] {
        logic_.edPesquisaPaciente = FromQString(edPesquisa_->text());
        run([this] { logic_.btnPesquisarClick(); });
    };
    connect(pesquisar, &QPushButton::clicked, this, search);
    connect(edPesquisa_, &QLineEdit::returnPressed, this, search);
    connect(buscar, &QPushButton::clicked, this,
            [this] { run([this] { logic_.btnBuscarPacienteClick(); }); });
    connect(gridPaciente_, &QTableView::doubleClicked, this,
            [this] { run([this] { logic_.btnBuscarPacienteClick(); }); });

    // The record: personal data on the left, number, doctor and photo beside it.
    panelPaciente_ = new QGroupBox(this);
    auto* form = new QFormLayout;
    const std::pair<const char*, const char*> personal[] = {
        {"Cliente:", "Nome"},
        {"Nascimento:", "DataNascimentoFormatada"},
        {"Sexo:", "Sexo"},
        {"Cor:", "CorFormatada"},
        {"Estado civil:", "EstadoCivilFormatado"},
        {"Entrada:", "DataEntradaFormatada"},
        {"Endere\xE7o:", "Endereco"},
        {"Cidade:", "Cidade"},
        {"Estado:", "Estado"},
        {"Fone:", "Fone"},
        {"Filia\xE7\xE3o:", "Mae"},
        {"C\xF4njuge:", "Conjuge"},
        {"Categoria:", "NomeConvenio"},
        {"Atendimento:", "DataUltimaConsultaFormatada"},
        {"Retorno:", "DataRetornoFormatada"},
    };
    // Two columns of personal data keep the record short, so the history and visits below get room.
    auto* form2 = new QFormLayout;
    int n = 0;
    for (const auto& [caption, field] : personal)
        addRecordLabel(panelPaciente_, n++ < 8 ? form : form2, caption, logic_.tbPacienteAtual, field);
    addRecordLabel(panelPaciente_, form2, "CPF:", logic_.tbGuia, "CPF");
    addRecordLabel(panelPaciente_, form2,
                   "Matr\xED"
                   "cula:",
                   logic_.tbGuia, "Matricula");
    auto* side = new QFormLayout;
    addRecordLabel(panelPaciente_, side, "N\xFAmero:", logic_.tbPacienteAtual, "CodPaciente");
    addRecordLabel(panelPaciente_, side,
                   "M\xE9"
                   "dico:",
                   logic_.tbPacienteAtual, "NomeUsrMedico");
    foto_ = new QLabel(panelPaciente_);
    foto_->setObjectName("FotoPaciente");
    foto_->setFixedSize(120, 120);
    foto_->setAlignment(Qt::AlignCenter);
    side->addRow(foto_);
    auto* recordLayout = new QHBoxLayout(panelPaciente_);
    recordLayout->addLayout(form, 2);
    recordLayout->addLayout(form2, 2);
    recordLayout->addLayout(side, 1);

    panelVisita_ = new QGroupBox(QStringLiteral("Visitas"), this);
    auto* gridVisita = new QTableView(panelVisita_);
    gridVisita->setObjectName("gridVisita");
    std::vector<TableModel::Column> visitColumns;
    for (const char* field : TfrmPaciente::kGridVisitaColumns)
        visitColumns.push_back({field, "", 0});
    visitas_ = new TableModel(logic_.tbVisita, visitColumns, gridVisita);
    ShowTable(gridVisita, visitas_);
    (new QVBoxLayout(panelVisita_))->addWidget(gridVisita);

    panelHistorico_ = new HistoricoPanel(
        logic_, [this](const std::function<void()>& handler) { run(handler); }, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addWidget(toolbarVisao_);
    layout->addWidget(panelPesquisa_);
    layout->addWidget(panelPaciente_);
    layout->addWidget(panelVisita_, 1);
    layout->addWidget(panelHistorico_, 1);
    layout->addStretch();

    logic_.FormCreate();
    refresh();
}

void PacienteView::addRecordLabel(QWidget* parent, QFormLayout* form, const char* caption, Table& table,
                                  const char* field) {
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(ToQString(caption), label);
    labels_.push_back({label, &table, field});
}

template <typename Handler> void PacienteView::run(Handler handler) {
    handler();
    refresh();
}

void PacienteView::refresh() {
    toolbarVisao_->setVisible(logic_.toolbarVisaoVisible);
    cmHistorico_->setEnabled(logic_.cmHistoricoEnabled);
    cmHistorico_->setChecked(logic_.visao == TfrmPaciente::Visao::Historico);
    cmVisita_->setChecked(logic_.visao == TfrmPaciente::Visao::Visita);
    acVerObservacao_->setEnabled(logic_.acVerObservacaoEnabled);
    acVerLembrete_->setEnabled(logic_.acVerLembreteEnabled);
    pesquisaContents_->setVisible(logic_.panelPesquisaExpanded);
    edPesquisa_->setText(ToQString(logic_.edPesquisaPaciente));
    if (logic_.edPesquisaPacienteFocused) edPesquisa_->setFocus();
    panelPaciente_->setVisible(logic_.panelPacienteVisible);
    panelPaciente_->setTitle(ToQString(logic_.PanelPacienteCaption));
    for (const BoundLabel& b : labels_) {
        const Field* f = b.table->findField(b.field);
        b.label->setText(f && b.table->hasCurrent() ? ToQString(f->asString()) : QString());
    }
    foto_->setPixmap(logic_.FotoPaciente
                         ? QPixmap::fromImage(ToQImage(*logic_.FotoPaciente))
                               .scaled(foto_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : QPixmap());
    panelVisita_->setVisible(logic_.visao == TfrmPaciente::Visao::Visita);
    panelHistorico_->setVisible(logic_.visao == TfrmPaciente::Visao::Historico);
    panelHistorico_->refresh();
}

} // namespace orvalis
