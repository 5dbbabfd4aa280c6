/*
 * Builds the SMS sending window as a Qt face over a TfrmSMS object, which holds the state and
 * behaviour. Edits flow one way as they happen: each widget's change signal copies its value into
 * the matching TfrmSMS field. Commands go through run(), which calls one TfrmSMS handler and then
 * refresh(). refresh copies the logic's fields back into the widgets, blocking signals where a
 * write would echo back. The logic can also ask for a refresh itself through AoAtualizar; its
 * tbSMS and tbEnvio tables are shown through TableModel, and the send timer follows the logic's
 * TimerAgendaEnvio flag.
 */
#include "app/SmsView.h"

#include "app/QtDate.h"
#include "app/QtText.h"
#include "app/ReportPreviewDialog.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "remote/Arquivo.h"
#include "shell/Settings.h"
#include "sms/ReportLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// Reads the server settings from the settings file in folder. It then builds the logic with two
// separate HTTP getters, both using the settings' CA file.
std::unique_ptr<TfrmSMS> MakeLogic(TdmArquivo& dm, TdlgOpcoes& opcoes, const std::string& folder) {
    SmsServidores servidores = ReadSmsServidores(SettingsPath(folder));
    const HttpGetOptions http{.caFile = servidores.arquivoCA};
    return std::make_unique<TfrmSMS>(dm, opcoes, std::move(servidores), MakeCurlHttpGet(http),
                                     MakeCurlHttpGet(http), folder);
}

// A bold label used as a section heading.
QLabel* Titulo(const char* text, QWidget* parent) {
    auto* label = new QLabel(ToQString(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Builds three toolbars and the two body columns and wires every control to logic_. FormCreate and
// refresh run last, since refresh writes into every widget and needs them all to exist.
SmsView::SmsView(TdmArquivo& dm, TdlgOpcoes& opcoes, const std::string& folder,
                 std::function<bool()> mostrarOpcoes, QWidget* parent)
    : QWidget(parent), logic_(MakeLogic(dm, opcoes, folder)) {
    setWindowTitle(ToQString(TfrmSMS::kCaption));
    // MostrarOpcoes is the caller's hook for showing the options. AoAtualizar lets the logic
    // trigger refresh itself, outside run().
    logic_->MostrarOpcoes = std::move(mostrarOpcoes);
    logic_->AoAtualizar = [this] { refresh(); };

    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    principal->addWidget(new QLabel(QStringLiteral("Data agendamentos para envio "), principal));
    cmData_ = new QDateEdit(principal);
    cmData_->setObjectName("cmData");
    cmData_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cmData_->setCalendarPopup(true);
    principal->addWidget(cmData_);
    // Each command goes through run, so the widgets show the logic's state as soon as the handler
    // returns.
    principal->addAction(QStringLiteral("HOJE"), this, [this] { run([this] { logic_->acHojeExecute(); }); });
    principal->addAction(ToQString("AMANH\xC3"), this,
                         [this] { run([this] { logic_->acAmanhaExecute(); }); });
    principal->addSeparator();
    principal->addAction(ToQString("Cr\xE9"
                                   "ditos:"),
                         this, [this] { run([this] { logic_->acAtualizaCreditoExecute(); }); });
    edCredito_ = new QLineEdit(principal);
    edCredito_->setObjectName("edCredito");
    edCredito_->setReadOnly(true);
    edCredito_->setMaximumWidth(90);
    principal->addWidget(edCredito_);
    principal->addSeparator();
    acLimpaLog_ = principal->addAction(QStringLiteral("Limpar log de envio"), this,
                                       [this] { run([this] { logic_->acLimpaLogExecute(); }); });
    principal->addAction(ToQString("Op\xE7\xF5"
                                   "es SMS"),
                         this, [this] { run([this] { logic_->acOpcoesSMSExecute(); }); });

    auto* relatorio = new QToolBar(QStringLiteral("Relatorio"), this);
    const auto dateBox = [relatorio](const QString& caption, const char* name) {
        relatorio->addWidget(new QLabel(caption, relatorio));
        auto* box = new QDateEdit(relatorio);
        box->setObjectName(name);
        box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        box->setCalendarPopup(true);
        relatorio->addWidget(box);
        return box;
    };
    cmInicioRelatorio_ = dateBox(QStringLiteral("Início relatório: "), "cmInicioRelatorio");
    cmFimRelatorio_ = dateBox(QStringLiteral(" Fim relatório: "), "cmFimRelatorio");
    // The report period goes to the logic as it changes. refresh does not block these two boxes,
    // so its writes come back here carrying the date just shown.
    connect(cmInicioRelatorio_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { logic_->cmInicioRelatorio = FromQDate(date); });
    connect(cmFimRelatorio_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { logic_->cmFimRelatorio = FromQDate(date); });
    acRelatorio_ = relatorio->addAction(QStringLiteral("Gerar relatório"), this,
                                        [this] { run([this] { logic_->acRelatorioExecute(); }); });
    acRelatorio_->setObjectName("acRelatorio");
    // Called by the logic with its report table. It opens a maximised modal preview of that table
    // in the RelatorioEnvios layout, stamped with the current time.
    logic_->mostrarRelatorio = [this](Table& tbRelatorioSMS) {
        ReportPreviewDialog preview(ReportOverTable(RelatorioEnvios(), tbRelatorioSMS, Now()), this);
        preview.showMaximized();
        preview.exec();
    };
    relatorio->addSeparator();
    acCarregarUltimoLog_ = relatorio->addAction(ToQString("Carregar \xFAltimo log de erros"), this, [this] {
        run([this] { logic_->acCarregarUltimoLogExecute(); });
    });
    acMarcaAgendamentosErroLog_ =
        relatorio->addAction(ToQString("Marca agendamentos n\xE3o enviados pelo log"), this,
                             [this] { run([this] { logic_->acMarcaAgendamentosErroLogExecute(); }); });

    auto* secundaria = new QToolBar(QStringLiteral("Secundaria"), this);
    secundaria->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acPreparaListaEnvio_ = secundaria->addAction(QStringLiteral("Prepara lista para envio"), this, [this] {
        run([this] { logic_->acPreparaListaEnvioExecute(); });
    });
    acEnviaSMS_ = secundaria->addAction(QStringLiteral("Envia lista por SMS"), this,
                                        [this] { run([this] { logic_->acEnviaSMSExecute(); }); });
    // The two main steps get bold text 15 % larger and taller buttons; widgetForAction returns the
    // tool button made for each action.
    for (QAction* a : {acPreparaListaEnvio_, acEnviaSMS_}) {
        QWidget* button = secundaria->widgetForAction(a);
        QFont font = button->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.15);
        button->setFont(font);
        button->setMinimumHeight(34);
    }

    // The send steps sit on the left and the report tools on the right, with the stretch between
    // them.
    auto* acoes = new QHBoxLayout;
    acoes->addWidget(secundaria);
    acoes->addStretch(1);
    acoes->addWidget(relatorio);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(ColunaEsquerda());
    corpo->addWidget(LadoDireito(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addLayout(acoes);
    layout->addLayout(corpo, 1);

    // Connected after every widget exists. refresh blocks this box's signals, so only user edits
    // reach cmData.
    connect(cmData_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { logic_->cmData = FromQDate(date); });
    // The scheduled-send timer ticks every kIntervaloTimerMs. refresh starts or stops it, and each
    // tick runs through run like a command.
    timerAgendaEnvio_ = new QTimer(this);
    timerAgendaEnvio_->setInterval(TfrmSMS::kIntervaloTimerMs);
    connect(timerAgendaEnvio_, &QTimer::timeout, this,
            [this] { run([this] { logic_->TimerAgendaEnvioTimer(); }); });

    resize(1180, 740);
    logic_->FormCreate();
    refresh();
}

// Left column, fixed at 250 pixels wide: the automatic-send schedule, the agenda check list and a
// test send.
QWidget* SmsView::ColunaEsquerda() {
    auto* coluna = new QWidget(this);
    coluna->setFixedWidth(250);
    auto* layout = new QVBoxLayout(coluna);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* agendar = new QGroupBox(ToQString("Agendar envio autom\xE1tico"), coluna);
    agendar->setObjectName("PanelAgendarEnvio");
    auto* form = new QFormLayout(agendar);
    cbAtivarAgendaEnvio_ = new QCheckBox(QStringLiteral("Ativado"), agendar);
    cbAtivarAgendaEnvio_->setObjectName("cbAtivarAgendaEnvio");
    form->addRow(cbAtivarAgendaEnvio_);
    edAgendaHora_ = new QComboBox(agendar);
    edAgendaHora_->setObjectName("edAgendaHora");
    edAgendaHora_->setEditable(true);
    for (const char* hora : TfrmSMS::kHorarios)
        edAgendaHora_->addItem(QString::fromLatin1(hora));
    // The mask requires two digits, a colon and two digits, including in typed text.
    edAgendaHora_->lineEdit()->setInputMask(QStringLiteral("99:99"));
    form->addRow(ToQString("Hor\xE1rio para envio:"), edAgendaHora_);
    cbAgendaHoraDiasAntecedencia_ = new QComboBox(agendar);
    cbAgendaHoraDiasAntecedencia_->setObjectName("cbAgendaHoraDiasAntecedencia");
    // The item index equals the number of days, from 0 to kDiasAntecedencia - 1, so the index is
    // stored directly as the count.
    for (int dias = 0; dias < TfrmSMS::kDiasAntecedencia; ++dias)
        cbAgendaHoraDiasAntecedencia_->addItem(QString::number(dias));
    form->addRow(ToQString("Dias anteced\xEAncia:"), cbAgendaHoraDiasAntecedencia_);
    labelUltimoEnvio_ = new QLabel(agendar);
    labelUltimoEnvio_->setObjectName("LabelUltimoEnvio");
    form->addRow(labelUltimoEnvio_);
    layout->addWidget(agendar);

    layout->addWidget(Titulo("Agendas", coluna));
    listaAgenda_ = new QListWidget(coluna);
    listaAgenda_->setObjectName("ListaAgenda");
    layout->addWidget(listaAgenda_, 1);

    auto* teste = new QGroupBox(QStringLiteral("Teste de envio"), coluna);
    auto* testeLayout = new QFormLayout(teste);
    edNumeroTeste_ = new QLineEdit(teste);
    testeLayout->addRow(ToQString("N\xFAmero:"), edNumeroTeste_);
    memoMensagemTeste_ = new QPlainTextEdit(teste);
    memoMensagemTeste_->setMaximumHeight(70);
    testeLayout->addRow(QStringLiteral("Mensagem:"), memoMensagemTeste_);
    auto* btTeste = new QPushButton(QStringLiteral("Enviar teste"), teste);
    testeLayout->addRow(btTeste);
    layout->addWidget(teste);

    // clicked comes only from the user, not from setChecked in refresh. The value is stored before
    // the handler runs, so the handler sees the new state.
    connect(cbAtivarAgendaEnvio_, &QCheckBox::clicked, this, [this](bool on) {
        logic_->cbAtivarAgendaEnvio = on;
        run([this] { logic_->cbAtivarAgendaEnvioClick(); });
    });
    connect(edAgendaHora_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { logic_->edAgendaHora = FromQString(text); });
    // activated fires only on a user choice, unlike currentIndexChanged.
    connect(cbAgendaHoraDiasAntecedencia_, &QComboBox::activated, this,
            [this](int index) { logic_->cbAgendaHoraDiasAntecedencia = index; });
    // The row's check state goes into the matching ListaAgenda entry before the click handler
    // runs; a row outside the logic's list is ignored.
    connect(listaAgenda_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int index = listaAgenda_->row(item);
        if (index < 0 || index >= static_cast<int>(logic_->ListaAgenda.size())) return;
        logic_->ListaAgenda[static_cast<std::size_t>(index)].marcado = item->checkState() == Qt::Checked;
        run([this, index] { logic_->ListaAgendaClickCheck(index); });
    });
    connect(edNumeroTeste_, &QLineEdit::textChanged, this,
            [this](const QString& text) { logic_->edNumeroTeste = FromQString(text); });
    connect(memoMensagemTeste_, &QPlainTextEdit::textChanged, this, [this] {
        // The logic receives CRLF line ends: each \n from Qt's plain text becomes \r\n.
        logic_->MemoMensagemTeste = FromQString(memoMensagemTeste_->toPlainText().replace('\n', "\r\n"));
    });
    connect(btTeste, &QPushButton::clicked, this, [this] { run([this] { logic_->btTesteClick(); }); });
    return coluna;
}

// Right side: the send list above and the operation summary below, in a vertical splitter sized 3
// to 2.
QWidget* SmsView::LadoDireito() {
    auto* splitter = new QSplitter(Qt::Vertical, this);

    auto* lista = new QWidget(splitter);
    auto* listaLayout = new QVBoxLayout(lista);
    listaLayout->setContentsMargins(0, 0, 0, 0);
    auto* listaTitulo = new QHBoxLayout;
    listaTitulo->addWidget(Titulo("Lista para envio de SMS", lista));
    listaTitulo->addStretch(1);
    cbSMSMostrarErros_ = new QCheckBox(QStringLiteral("Mostrar somente erros"), lista);
    cbSMSMostrarErros_->setObjectName("cbSMSMostrarErros");
    listaTitulo->addWidget(cbSMSMostrarErros_);
    listaLayout->addLayout(listaTitulo);
    gridSMS_ = new QTableView(lista);
    gridSMS_->setObjectName("gridSMS");
    // Widths in characters, a little wider than the fields where their full text must show.
    const std::vector<TableModel::Column> colunasSMS = {{"NomeAgenda", "", 10, {}},
                                                        {"Data", "", 11, {}},
                                                        {"HoraEx", "", 6, Qt::AlignHCenter},
                                                        {"NomePaciente", "", 34, {}},
                                                        {"Telefone", "", 17, {}},
                                                        {"Telefone2", "", 17, {}},
                                                        {"Tipo", "", 15, {}},
                                                        {"CodAgendamento", "", 8, {}},
                                                        {"SucessoString", "", 8, Qt::AlignHCenter}};
    // The model wraps logic_->tbSMS, so the grid shows that table's rows directly.
    ShowTable(gridSMS_, new TableModel(logic_->tbSMS, colunasSMS, gridSMS_));
    listaLayout->addWidget(gridSMS_, 1);

    auto* resumo = new QWidget(splitter);
    auto* resumoLayout = new QVBoxLayout(resumo);
    resumoLayout->setContentsMargins(0, 0, 0, 0);
    auto* resumoTitulo = new QHBoxLayout;
    resumoTitulo->addWidget(Titulo("Resumo Opera\xE7\xE3o", resumo));
    resumoTitulo->addStretch(1);
    cbMostrarSomenteErros_ = new QCheckBox(QStringLiteral("Mostrar somente erros"), resumo);
    cbMostrarSomenteErros_->setObjectName("cbMostrarSomenteErros");
    resumoTitulo->addWidget(cbMostrarSomenteErros_);
    resumoLayout->addLayout(resumoTitulo);

    // Progress bar and Cancelar button, shown only while the logic sets PanelProgressoVisivel.
    panelProgresso_ = new QWidget(resumo);
    panelProgresso_->setObjectName("PanelProgresso");
    auto* progresso = new QHBoxLayout(panelProgresso_);
    progresso->setContentsMargins(0, 0, 0, 0);
    barraProgresso_ = new QProgressBar(panelProgresso_);
    barraProgresso_->setObjectName("BarraProgresso");
    progresso->addWidget(barraProgresso_, 1);
    btnCancelar_ = new QPushButton(QStringLiteral("Cancelar"), panelProgresso_);
    btnCancelar_->setObjectName("btnCancelar");
    progresso->addWidget(btnCancelar_);
    resumoLayout->addWidget(panelProgresso_);
    // What the run costs, shown before its first message goes.
    previsaoEnvio_ = new QLabel(resumo);
    previsaoEnvio_->setObjectName("PrevisaoEnvio");
    resumoLayout->addWidget(previsaoEnvio_);

    auto* abaixo = new QHBoxLayout;
    // Three rows, each a title and a value. Titles come from kTitulosResumo; values are filled by
    // refresh from gridResumo.
    gridResumo_ = new QTableWidget(3, 2, resumo);
    gridResumo_->setObjectName("gridResumo");
    gridResumo_->horizontalHeader()->hide();
    gridResumo_->verticalHeader()->hide();
    gridResumo_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridResumo_->setSelectionMode(QAbstractItemView::NoSelection);
    gridResumo_->setTabKeyNavigation(false);
    for (int row = 0; row < 3; ++row) {
        auto* title = new QTableWidgetItem(ToQString(TfrmSMS::kTitulosResumo[static_cast<std::size_t>(row)]));
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        gridResumo_->setItem(row, 0, title);
        gridResumo_->setItem(row, 1, new QTableWidgetItem);
    }
    gridResumo_->setColumnWidth(0, 110);
    gridResumo_->horizontalHeader()->setStretchLastSection(true);
    gridResumo_->setFixedWidth(420);
    // Without headers, the height is three rows plus 4 pixels; with 30-pixel rows that is 3 * 30 +
    // 4 = 94.
    gridResumo_->setFixedHeight(3 * gridResumo_->rowHeight(0) + 4);
    abaixo->addWidget(gridResumo_, 0, Qt::AlignTop);
    abaixo->addStretch(1);
    resumoLayout->addLayout(abaixo);

    gridEnvio_ = new QTableView(resumo);
    gridEnvio_->setObjectName("gridEnvio");
    const std::vector<TableModel::Column> colunasEnvio = {{"DataHoraEnvio", "", 19, {}},
                                                          {"NomeAgenda", "", 10, {}},
                                                          {"NomePaciente", "", 30, {}},
                                                          {"TelefoneEnviado", "", 17, {}},
                                                          {"TextoEnviado", "", 40, {}},
                                                          {"QuantidadeCaracteres", "", 5, {}},
                                                          {"SucessoString", "", 8, Qt::AlignHCenter},
                                                          {"StatusEnvio", "", 32, {}}};
    ShowTable(gridEnvio_, new TableModel(logic_->tbEnvio, colunasEnvio, gridEnvio_));
    // Long sent texts and statuses wrap within their cells.
    gridEnvio_->setWordWrap(true);
    resumoLayout->addWidget(gridEnvio_, 1);

    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    connect(cbSMSMostrarErros_, &QCheckBox::clicked, this, [this](bool on) {
        logic_->cbSMSMostrarErros = on;
        run([this] { logic_->cbSMSMostrarErrosClick(); });
    });
    connect(cbMostrarSomenteErros_, &QCheckBox::clicked, this, [this](bool on) {
        logic_->cbMostrarSomenteErros = on;
        run([this] { logic_->cbMostrarSomenteErrosClick(); });
    });
    connect(btnCancelar_, &QPushButton::clicked, this,
            [this] { run([this] { logic_->btnCancelarClick(); }); });
    return splitter;
}

// Every user command ends in a refresh, so the widgets never lag behind the logic.
template <typename Handler> void SmsView::run(Handler handler) {
    handler();
    refresh();
}

// Copies the logic's state into every widget. The blockers stop these writes from echoing back as
// user edits; without them, rebuilding the agenda list would fire itemChanged and rerun
// ListaAgendaClickCheck.
void SmsView::refresh() {
    TfrmSMS& l = *logic_;
    {
        const QSignalBlocker quiet(cmData_);
        cmData_->setDate(ToQDate(l.cmData));
        cmInicioRelatorio_->setDate(ToQDate(l.cmInicioRelatorio));
        cmFimRelatorio_->setDate(ToQDate(l.cmFimRelatorio));
    }
    edCredito_->setText(ToQString(l.edCredito));
    // While a send is in progress, the log and log-marking actions are disabled. The two send
    // actions and Cancelar follow their own enabled flags in the logic.
    const bool livre = !l.EnvioEmCurso();
    acPreparaListaEnvio_->setEnabled(l.acPreparaListaEnvio.enabled);
    acEnviaSMS_->setEnabled(l.acEnviaSMS.enabled);
    for (QAction* a : {acLimpaLog_, acCarregarUltimoLog_, acMarcaAgendamentosErroLog_})
        a->setEnabled(livre);
    btnCancelar_->setEnabled(l.acCancelar.enabled);

    {
        const QSignalBlocker quiet(listaAgenda_);
        // The list is rebuilt only when its count differs from the logic's. Otherwise rows are
        // updated in place rather than cleared on every refresh.
        if (listaAgenda_->count() != static_cast<int>(l.ListaAgenda.size())) {
            listaAgenda_->clear();
            for (const auto& item : l.ListaAgenda) {
                auto* row = new QListWidgetItem(ToQString(item.texto), listaAgenda_);
                row->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
        }
        for (int i = 0; i < listaAgenda_->count(); ++i) {
            const auto& item = l.ListaAgenda[static_cast<std::size_t>(i)];
            listaAgenda_->item(i)->setText(ToQString(item.texto));
            listaAgenda_->item(i)->setCheckState(item.marcado ? Qt::Checked : Qt::Unchecked);
        }
        // A ListaAgendaIndex of -1 leaves no current row.
        listaAgenda_->setCurrentRow(l.ListaAgendaIndex);
    }

    {
        const QSignalBlocker quiet1(cbAtivarAgendaEnvio_);
        const QSignalBlocker quiet2(edAgendaHora_);
        const QSignalBlocker quiet3(cbAgendaHoraDiasAntecedencia_);
        cbAtivarAgendaEnvio_->setChecked(l.cbAtivarAgendaEnvio);
        // While the user types, currentTextChanged has already copied the text into the logic. The
        // texts then match, so the line edit is not rewritten under the cursor.
        if (edAgendaHora_->currentText() != ToQString(l.edAgendaHora))
            edAgendaHora_->setEditText(ToQString(l.edAgendaHora));
        cbAgendaHoraDiasAntecedencia_->setCurrentIndex(l.cbAgendaHoraDiasAntecedencia);
        edAgendaHora_->setEnabled(l.AgendaControlesEnabled);
        cbAgendaHoraDiasAntecedencia_->setEnabled(l.AgendaControlesEnabled);
    }
    labelUltimoEnvio_->setText(ToQString(l.LabelUltimoEnvio));
    // start is called only on an inactive timer because start restarts the interval. Calling it on
    // every refresh would keep pushing the next tick back.
    if (l.TimerAgendaEnvio && !timerAgendaEnvio_->isActive()) timerAgendaEnvio_->start();
    if (!l.TimerAgendaEnvio) timerAgendaEnvio_->stop();

    // No blockers are needed here: setChecked never emits clicked, the only signal these boxes are
    // connected to.
    cbSMSMostrarErros_->setChecked(l.cbSMSMostrarErros);
    cbMostrarSomenteErros_->setChecked(l.cbMostrarSomenteErros);
    panelProgresso_->setVisible(l.PanelProgressoVisivel);
    // A 0 to 0 range turns a QProgressBar into a busy indicator, so the maximum is at least 1.
    // With BarraProgressoMax 0 and position 0, the bar shows empty.
    barraProgresso_->setRange(0, std::max(l.BarraProgressoMax, 1));
    barraProgresso_->setValue(l.BarraProgressoPos);
    previsaoEnvio_->setText(ToQString(l.PrevisaoEnvio));
    // Fills the value column from the logic's gridResumo entries 0 to 2.
    for (int row = 0; row < 3; ++row)
        gridResumo_->item(row, 1)->setText(ToQString(l.gridResumo[static_cast<std::size_t>(row)]));
}

// FormCloseQuery decides whether the window may close. On yes, the timer stops so no tick reaches
// the logic after closing. On no, the close is ignored and refresh shows whatever state the query
// left.
void SmsView::closeEvent(QCloseEvent* event) {
    if (logic_->FormCloseQuery()) {
        timerAgendaEnvio_->stop();
        event->accept();
    } else {
        event->ignore();
        refresh();
    }
}

} // namespace orvalis
