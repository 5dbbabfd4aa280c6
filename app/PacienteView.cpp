/*
 * Builds the patient window: two toolbars, a search panel that can collapse, a record panel of
 * labels bound to table fields, the visits grid and the history panel. Every user action calls the
 * logic's handler through run, and run then calls refresh. refresh copies the logic's flags into
 * what is visible, enabled and checked, rebuilds each bound label from its fields, and scales the
 * photo. The history panel is given the same run, so its handlers also redraw the whole view.
 * ficha turns what the labels and the visits grid show at that moment into a printable report.
 */
#include "app/PacienteView.h"

#include "app/GridSnapshot.h"
#include "app/HistoricoPanel.h"
#include "app/ImagemDialog.h"
#include "app/ListActions.h"
#include "app/QtPicture.h"
#include "app/QtText.h"
#include "app/ReportPreviewDialog.h"
#include "app/ShortcutKeys.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "app/TextViewerDialog.h"
#include "listing/FichaPaciente.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>

namespace orvalis {

PacienteView::PacienteView(TdmArquivo& dm, Ui& ui, QWidget* parent)
    : QWidget(parent), logic_(dm, ui), office_(OfficeName(dm)) {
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
    imprimir_ = principal->addAction(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Imprimir"), this, [this] {
            // The report is built when the button is clicked, so the preview shows the labels and
            // visits as they are at that moment.
            ReportPreviewDialog preview(ficha(), this, QStringLiteral("FichaPaciente.pdf"));
            preview.exec();
        });
    imprimir_->setObjectName("acImprimir");
    imprimir_->setShortcut(QKeySequence::Print);
    // The shortcut is active only while focus is inside this window. Several open patient windows
    // therefore do not compete for Ctrl+P.
    imprimir_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    imprimir_->setToolTip(QStringLiteral("Imprimir a ficha (Ctrl+P)"));
    addAction(imprimir_); // Ctrl+P anywhere in the window

    toolbarVisao_ = new QToolBar(QStringLiteral("Visao"), this);
    toolbarVisao_->addWidget(new QLabel(QStringLiteral("Visão: "), toolbarVisao_));
    cmHistorico_ = toolbarVisao_->addAction(QStringLiteral("Histórico"), this,
                                            [this] { run([this] { logic_.cmHistoricoClick(); }); });
    cmVisita_ = toolbarVisao_->addAction(QStringLiteral("Visitas"), this,
                                         [this] { run([this] { logic_.cmVisitaClick(); }); });
    // Clicking toggles the check, but refresh sets it again from logic_.visao. Only the logic
    // decides which view is checked.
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
    AddSearchKey(this, edPesquisa_);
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

    // The typed text is copied into the logic before the handler runs. The button and the Return
    // key share this step.
    auto search = [this] {
        logic_.edPesquisaPaciente = FromQString(edPesquisa_->text());
        run([this] { logic_.btnPesquisarClick(); });
    };
    connect(pesquisar, &QPushButton::clicked, this, search);
    connect(edPesquisa_, &QLineEdit::returnPressed, this, search);
    connect(buscar, &QPushButton::clicked, this,
            [this] { run([this] { logic_.btnBuscarPacienteClick(); }); });
    // A double-click on a match does the same as the Buscar paciente button.
    connect(gridPaciente_, &QTableView::doubleClicked, this,
            [this] { run([this] { logic_.btnBuscarPacienteClick(); }); });

    // The record in three columns of label and value (personal data, then family and plan), the
    // number, doctor and photo beside them: short enough to leave the history and visits room below.
    panelPaciente_ = new QGroupBox(this);
    Table& atual = logic_.tbPacienteAtual;
    Table& guia = logic_.tbGuia;
    // Each row is a caption, one or more table fields and a joiner. Values come from the current
    // patient record, or from tbGuia for CPF, RG, email and Matrícula.
    const std::vector<std::vector<RecordRow>> columns = {
        {{"Cliente:", {{&atual, "Nome"}}},
         {"Nascimento:", {{&atual, "DataNascimentoFormatada"}}},
         {"Sexo:", {{&atual, "Sexo"}}},
         {"Cor:", {{&atual, "CorFormatada"}}},
         {"Estado civil:", {{&atual, "EstadoCivilFormatado"}}},
         {"Entrada:", {{&atual, "DataEntradaFormatada"}}},
         {"Naturalidade:", {{&atual, "Naturalidade"}}},
         {"Proced\xEAncia:", {{&atual, "Procedencia"}}},
         {"Profiss\xE3o:", {{&atual, "Profissao"}}}},
        {{"Endere\xE7o:", {{&atual, "Endereco"}}},
         {"Cidade:", {{&atual, "Cidade"}}},
         {"Estado:", {{&atual, "Estado"}}},
         {"CEP:", {{&atual, "CEP"}}},
         {"Fone:", {{&atual, "Fone"}}},
         {"CPF:", {{&guia, "CPF"}}},
         {"RG:", {{&guia, "Documento"}}},
         {"Email:", {{&guia, "EMail"}}}},
        {{"Filia\xE7\xE3o:", {{&atual, "Mae"}, {&atual, "Pai"}}, " e "},
         {"C\xF4njuge:", {{&atual, "Conjuge"}}},
         {"Profiss\xE3o:", {{&atual, "ProfConjuge"}}},
         {"Indica\xE7\xE3o:", {{&atual, "Medico"}}},
         {"Fone:", {{&atual, "FoneIndicacao"}}},
         {"Categoria:", {{&atual, "CodConvenio"}, {&atual, "NomeConvenio"}}, " - "},
         {"Matr\xED"
          "cula:",
          {{&guia, "Matricula"}}},
         {"Atendimento:", {{&atual, "DataUltimaConsultaFormatada"}}},
         {"Retorno:", {{&atual, "DataRetornoFormatada"}}}},
    };
    auto* recordLayout = new QHBoxLayout(panelPaciente_);
    for (const auto& column : columns) {
        auto* form = new QFormLayout;
        for (const RecordRow& row : column)
            addRecordLabel(panelPaciente_, form, row);
        // The three field columns get stretch 2 each, and the number, doctor and photo column gets
        // stretch 1.
        recordLayout->addLayout(form, 2);
    }
    auto* side = new QFormLayout;
    addRecordLabel(panelPaciente_, side, {"N\xFAmero:", {{&atual, "CodPaciente"}}});
    addRecordLabel(panelPaciente_, side,
                   {"M\xE9"
                    "dico:",
                    {{&atual, "NomeUsrMedico"}}});
    foto_ = new QLabel(panelPaciente_);
    foto_->setObjectName("FotoPaciente");
    foto_->setFixedSize(120, 120);
    foto_->setAlignment(Qt::AlignCenter);
    side->addRow(foto_);
    recordLayout->addLayout(side, 1);

    panelVisita_ = new QGroupBox(QStringLiteral("Visitas"), this);
    auto* gridVisita = gridVisita_ = new QTableView(panelVisita_);
    gridVisita->setObjectName("gridVisita");
    // Widths in characters: room for a whole date, a doctor's code and the titles.
    constexpr std::array<int, TfrmPaciente::kGridVisitaColumns.size()> kVisitWidths = {11, 6,  14, 12,
                                                                                       10, 24, 10};
    std::vector<TableModel::Column> visitColumns;
    for (std::size_t i = 0; i < kVisitWidths.size(); ++i)
        visitColumns.push_back({TfrmPaciente::kGridVisitaColumns[i], "", kVisitWidths[i]});
    visitas_ = new TableModel(logic_.tbVisita, visitColumns, gridVisita);
    ShowTable(gridVisita, visitas_);
    connect(gridVisita, &QTableView::doubleClicked, this,
            [this] { run([this] { logic_.gridVisitaDblClick(); }); });
    (new QVBoxLayout(panelVisita_))->addWidget(gridVisita);

    // The history panel's handlers run through this view's run, so every change it makes also
    // refreshes the record and the toolbars.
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

// Each label is kept with its row in labels_, in creation order. refresh fills the labels from
// this list, and ficha lists them in this same order.
void PacienteView::addRecordLabel(QWidget* parent, QFormLayout* form, const RecordRow& row) {
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(ToQString(row.caption), label);
    labels_.push_back({label, row});
}

// Every handler is followed by a full refresh, so the widgets always end up drawn from the logic's
// state.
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
    imprimir_->setEnabled(logic_.panelPacienteVisible);
    pesquisaContents_->setVisible(logic_.panelPesquisaExpanded);
    edPesquisa_->setText(ToQString(logic_.edPesquisaPaciente));
    // Focus is only moved when the logic asks for it. Otherwise it is left where the user put it.
    if (logic_.edPesquisaPacienteFocused) edPesquisa_->setFocus();
    panelPaciente_->setVisible(logic_.panelPacienteVisible);
    panelPaciente_->setTitle(ToQString(logic_.PanelPacienteCaption));
    for (const BoundLabel& b : labels_) {
        // Parts are joined only when both hold something, so an unknown father leaves no dangling "e".
        std::string text;
        // A field that is missing, or read when the table has no current record, counts as empty.
        // With mother and father set, the text is the mother's name, then " e ", then the
        // father's. With only the mother set, it is her name alone. Category code 12 and plan name
        // Plano give "12 - Plano".
        for (const auto& [table, field] : b.row.fields) {
            const Field* f = table->findField(field);
            const std::string part = f && table->hasCurrent() ? f->asString() : std::string();
            if (part.empty()) continue;
            text += (text.empty() ? "" : b.row.joiner) + part;
        }
        b.label->setText(ToQString(text));
    }
    // The photo is scaled into the fixed 120 by 120 label, keeping its aspect ratio. With no
    // photo, an empty pixmap clears the previous picture.
    foto_->setPixmap(logic_.FotoPaciente
                         ? QPixmap::fromImage(ToQImage(*logic_.FotoPaciente))
                               .scaled(foto_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : QPixmap());
    panelVisita_->setVisible(logic_.visao == TfrmPaciente::Visao::Visita);
    panelHistorico_->setVisible(logic_.visao == TfrmPaciente::Visao::Historico);
    // The history panel is refreshed even while it is hidden, so it is up to date when the view
    // switches to it.
    panelHistorico_->refresh();
}

ReportDocument PacienteView::ficha() const {
    std::vector<std::pair<std::string, std::string>> dados;
    // The report data is the pairs of caption and label text, so it prints exactly what refresh
    // last showed.
    for (const BoundLabel& b : labels_)
        dados.emplace_back(b.row.caption, FromQString(b.label->text()));
    const std::string nome = logic_.tbPacienteAtual.hasCurrent()
                                 ? logic_.tbPacienteAtual.fieldByName("Nome").asString()
                                 : std::string();
    const ListHeading heading{office_, "Ficha do paciente - " + nome, "", DatePart(Now()), {}};
    // The visits snapshot is shared with the value callback, which keeps it alive after ficha
    // returns.
    auto visitas = std::make_shared<const GridContent>(GridContentOf(*gridVisita_));
    ReportLayout layout = FichaPacienteLayout(heading, dados, *visitas);
    // The pages are laid out for as many records as the snapshot has rows.
    std::vector<ReportPage> pages = PaginateReport(layout, visitas->rows.size());
    auto value = [visitas](std::size_t record, const std::string& field) {
        return ListReportValue(*visitas, record, field);
    };
    const QImage foto = logic_.FotoPaciente ? ToQImage(*logic_.FotoPaciente) : QImage();
    // Only the picture named "Foto" is the patient's photo. Any other name gets an empty image.
    auto picture = [foto](const std::string& name) { return name == "Foto" ? foto : QImage(); };
    return {std::move(layout), std::move(pages), std::move(value), Now(), heading.title, std::move(picture)};
}

} // namespace orvalis
