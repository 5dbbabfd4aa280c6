/*
 * Builds the phone book window around a TfrmTelefone that holds all of its state. Widgets write
 * their input into the logic's fields and call its handlers through run. run then calls refresh,
 * which copies the logic's state back into the widgets. The search panel lists matching contacts
 * from tbTelefone. The contact panel shows the current record of tbTelefoneAtual in read-only
 * edits bound by field name. FormCreate runs once all widgets exist, followed by the first
 * refresh.
 */
#include "app/TelefoneView.h"

#include "app/ListActions.h"
#include "app/QtText.h"
#include "app/ShortcutKeys.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvalis {

TelefoneView::TelefoneView(TdmArquivo& dm, Ui& ui, QWidget* parent) : QWidget(parent), logic_(dm, ui) {
    setWindowTitle(ToQString(TfrmTelefone::kCaption));

    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    // Every action goes through run so the window is redrawn after the handler changes the logic's
    // state.
    principal->addAction(QStringLiteral("Nova pesquisa"), this,
                         [this] { run([this] { logic_.acNovaPesquisaExecute(); }); });

    // The search panel: text, place and button on the left, the matches on the right.
    auto* panelPesquisa = new QGroupBox(QStringLiteral("Pesquisar contato"), this);
    panelPesquisa->setObjectName("PanelPesquisaTelefone");
    pesquisaContents_ = new QWidget(panelPesquisa);
    edPesquisa_ = new QLineEdit(pesquisaContents_);
    edPesquisa_->setObjectName("edPesquisaTelefone");
    AddSearchKey(this, edPesquisa_);
    cbLocal_ = new QComboBox(pesquisaContents_);
    cbLocal_->setObjectName("cbLocalPesquisa");
    // The combo's items follow the order of kLocaisPesquisa, so the index stored in
    // cbLocalPesquisa is a position in that list.
    for (const char* local : TfrmTelefone::kLocaisPesquisa)
        cbLocal_->addItem(ToQString(local));
    auto* pesquisar = new QPushButton(QStringLiteral("Pesquisar"), pesquisaContents_);
    pesquisar->setObjectName("btnPesquisaTelefone");
    grid_ = new QTableView(pesquisaContents_);
    grid_->setObjectName("gridTelefone");
    std::vector<TableModel::Column> columns;
    for (const char* field : TfrmTelefone::kGridTelefoneColumns)
        columns.push_back({field, "", 0});
    // The model is parented to the grid, so it is deleted with the grid. It shows only the fields
    // named in kGridTelefoneColumns.
    contatos_ = new TableModel(logic_.tbTelefone, columns, grid_);
    ShowTable(grid_, contatos_);
    // The heading lambda reads the search text and place each time it is called, not now, so it
    // reflects the search on screen at that moment. A search for ana gives the quoted text, then "
    // em ", then the place shown in the combo.
    AddListActions(this, principal, grid_, [this, &dm] {
        return ListHeading{OfficeName(dm),
                           "Telefones",
                           FromQString(QStringLiteral("\"") + edPesquisa_->text() + QStringLiteral("\" em ") +
                                       cbLocal_->currentText()),
                           DatePart(Now()),
                           {}};
    });
    auto* buscar = new QPushButton(QStringLiteral("Buscar contato"), pesquisaContents_);
    buscar->setObjectName("btnBuscarTelefone");
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Texto da pesquisa:"), pesquisaContents_));
    left->addWidget(edPesquisa_);
    left->addWidget(new QLabel(QStringLiteral("Local pesquisa:"), pesquisaContents_));
    left->addWidget(cbLocal_);
    left->addWidget(pesquisar);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(grid_);
    right->addWidget(buscar, 0, Qt::AlignLeft);
    auto* pesquisaLayout = new QHBoxLayout(pesquisaContents_);
    // With stretch 1 against 3, the controls get a quarter of the spare width and the matches get
    // three quarters.
    pesquisaLayout->addLayout(left, 1);
    pesquisaLayout->addLayout(right, 3);
    (new QVBoxLayout(panelPesquisa))->addWidget(pesquisaContents_);

    // The typed text is copied into the logic before the handler runs, because the handler works
    // from edPesquisaTelefone and not from the widget. refresh then writes back whatever the
    // handler left.
    auto search = [this] {
        logic_.edPesquisaTelefone = FromQString(edPesquisa_->text());
        run([this] { logic_.btnPesquisaTelefoneClick(); });
    };
    connect(pesquisar, &QPushButton::clicked, this, search);
    connect(edPesquisa_, &QLineEdit::returnPressed, this, search);
    // A change of place is stored straight into the logic, without a refresh. refresh blocks this
    // signal when it sets the index itself.
    connect(cbLocal_, &QComboBox::currentIndexChanged, this,
            [this](int index) { logic_.cbLocalPesquisa = index; });
    connect(buscar, &QPushButton::clicked, this,
            [this] { run([this] { logic_.btnBuscarTelefoneClick(); }); });
    // A double-click on a match does the same as the Buscar contato button.
    connect(grid_, &QTableView::doubleClicked, this,
            [this] { run([this] { logic_.btnBuscarTelefoneClick(); }); });

    // The contact: personal data beside business data, every value read-only.
    panelTelefone_ = new QGroupBox(this);
    panelTelefone_->setObjectName("PanelTelefone");
    auto* pessoal = new QGroupBox(QStringLiteral("Pessoal"), panelTelefone_);
    auto* pessoalForm = new QFormLayout(pessoal);
    // Each pair is a caption and the name of the field in tbTelefoneAtual that its edit shows. The
    // field name also becomes the edit's object name.
    const std::pair<const char*, const char*> personal[] = {
        {"Nome:", "Nome"},     {"Nasc:", "DtAniversario"}, {"Endere\xE7o:", "Endereco"},
        {"Bairro:", "Bairro"}, {"Cidade:", "Cidade"},      {"Estado:", "Estado"},
        {"CEP:", "CEP"},       {"Fone:", "Fone"},          {"Email:", "EMailPessoal"},
    };
    for (const auto& [caption, field] : personal)
        addValue(pessoal, pessoalForm, caption, field);
    auto* comercial = new QGroupBox(QStringLiteral("Comercial"), panelTelefone_);
    auto* comercialForm = new QFormLayout(comercial);
    const std::pair<const char*, const char*> business[] = {
        {"Empresa:", "Empresa"},  {"Endere\xE7o:", "EnderecoEmp"}, {"Bairro:", "BairroEmp"},
        {"Cidade:", "CidadeEmp"}, {"Estado:", "EstadoEmp"},        {"CEP:", "CEPEmp"},
        {"Fone:", "FoneEmp"},     {"Email:", "EMailEmpresa"},
    };
    for (const auto& [caption, field] : business)
        addValue(comercial, comercialForm, caption, field);
    auto* contatoLayout = new QHBoxLayout(panelTelefone_);
    contatoLayout->addWidget(pessoal);
    contatoLayout->addWidget(comercial);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addWidget(panelPesquisa);
    layout->addWidget(panelTelefone_);
    layout->addStretch();

    logic_.FormCreate();
    refresh();
}

void TelefoneView::addValue(QWidget* parent, QFormLayout* form, const char* caption, const char* field) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(field);
    edit->setReadOnly(true);
    form->addRow(ToQString(caption), edit);
    // The field pointer comes from the string literals in the tables above, so it stays valid for
    // the life of the program.
    values_.push_back({edit, field});
}

template <typename Handler> void TelefoneView::run(Handler handler) {
    handler();
    refresh();
}

void TelefoneView::refresh() {
    {
        // The blocker keeps setCurrentIndex from firing the handler, which would only write the
        // same index back.
        const QSignalBlocker block(cbLocal_);
        cbLocal_->setCurrentIndex(logic_.cbLocalPesquisa);
    }
    cbLocal_->setEnabled(logic_.cbLocalPesquisaEnabled);
    pesquisaContents_->setVisible(logic_.panelPesquisaExpanded);
    edPesquisa_->setText(ToQString(logic_.edPesquisaTelefone));
    // Focus is taken only when the logic asks for it; otherwise it stays where the user left it.
    if (logic_.edPesquisaTelefoneFocused) edPesquisa_->setFocus();
    panelTelefone_->setVisible(logic_.panelTelefoneVisible);
    panelTelefone_->setTitle(ToQString(logic_.PanelTelefoneCaption));
    const Table& contato = logic_.tbTelefoneAtual;
    for (const BoundValue& v : values_) {
        const Field* f = contato.findField(v.field);
        // A missing field or no current record clears the edit, so a previous contact's value
        // never lingers.
        v.edit->setText(f && contato.hasCurrent() ? ToQString(f->asString()) : QString());
        // The cursor is moved to the start so a long value shows its beginning rather than its
        // end.
        v.edit->setCursorPosition(0);
    }
}

} // namespace orvalis
