/*
 * Builds the medication dictionary window. The top toolbar holds a name filter and a type combo,
 * the left side a tab bar and a grid over the logic's tbMedicamento, and the right side a
 * scrolling panel of read-only details. Each user change is written into a field of the logic
 * object, and the matching handler is called through run, which then calls refresh to copy the
 * logic's whole state back into the widgets. refresh ends in refreshDetails, which also runs on
 * its own when the grid's current row changes or its model resets. The constructor calls
 * FormCreate before the first refresh, so the first drawing already shows the logic's initial
 * state.
 */
#include "app/MedicamentoView.h"

#include "app/QtText.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "app/TextViewerDialog.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvalis {

namespace {

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// A read-only box of about `lines` lines of text.
template <typename Box> Box* ReadOnlyBox(QWidget* parent, const char* name, int lines) {
    auto* box = new Box(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // The height is the line spacing times the line count plus 12 pixels for frame and margins.
    // With a 16-pixel line spacing and 3 lines, that gives 60 pixels. The height is fixed, so
    // longer text scrolls vertically inside the box.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 12);
    // With no horizontal bar, long lines rely on the box's own wrapping to stay visible.
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return box;
}

QLabel* Caption(QWidget* parent, const char* text) {
    auto* label = new QLabel(ToQString(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// This gives empty text when the table has no current record, for example when the filter matches
// nothing, so the details are cleared instead of being read from a missing row.
std::string TextOf(const Table& table, const char* field) {
    return table.hasCurrent() ? table.fieldByName(field).asString() : std::string();
}

} // namespace

MedicamentoView::MedicamentoView(TdmArquivo& dm, QWidget* parent) : QWidget(parent), logic_(dm) {
    setWindowTitle(ToQString(TfrmMedicamento::kCaption));

    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    principal->setObjectName("Principal");
    principal->addWidget(new QLabel(QStringLiteral(" Medicamento: "), principal));
    edMedicamento_ = new QLineEdit(principal);
    edMedicamento_->setObjectName("edMedicamento");
    edMedicamento_->setPlaceholderText(QStringLiteral("Digite o início do nome"));
    edMedicamento_->setClearButtonEnabled(true);
    edMedicamento_->setFixedWidth(320);
    principal->addWidget(edMedicamento_);
    principal->addSeparator();
    principal->addWidget(new QLabel(QStringLiteral(" Tipo: "), principal));
    cbTipo_ = new QComboBox(principal);
    cbTipo_->setObjectName("cbTipoMedicamento");
    cbTipo_->setMinimumWidth(200);
    principal->addWidget(cbTipo_);

    // The list on the left.
    auto* lista = new QWidget(this);
    tabNomes_ = new QTabBar(lista);
    tabNomes_->setObjectName("tabNomes");
    tabNomes_->setDocumentMode(true);
    tabNomes_->setExpanding(false);
    // The tab index is handed to the logic as it stands, so tab order must match the order of
    // TfrmMedicamento::kTabNomes.
    for (const char* caption : TfrmMedicamento::kTabNomes)
        tabNomes_->addTab(ToQString(caption));
    grid_ = new QTableView(lista);
    grid_->setObjectName("gridMedicamento");
    // The third value of each column is its width, which is later summed to size the list side of
    // the splitter.
    model_ = new TableModel(logic_.tbMedicamento,
                            {{"NomeMedicamento", "Nome", 50}, {"TipoMedicamento", "Tipo", 30}}, grid_);
    ShowTable(grid_, model_);
    contagem_ = new QLabel(lista);
    auto* listaLayout = new QVBoxLayout(lista);
    listaLayout->setContentsMargins(0, 0, 0, 0);
    listaLayout->addWidget(tabNomes_);
    listaLayout->addWidget(grid_, 1);
    listaLayout->addWidget(contagem_);

    // The details of the current medication on the right.
    auto* detalhes = new QWidget;
    titulo_ = new QLabel(detalhes);
    titulo_->setObjectName("NomeMedicamento");
    QFont tituloFont = titulo_->font();
    tituloFont.setBold(true);
    tituloFont.setPointSizeF(tituloFont.pointSizeF() * 1.4);
    titulo_->setFont(tituloFont);
    titulo_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The one-line fields with their captions beside them.
    auto* identificacao = new QGridLayout;
    identificacao->addWidget(Caption(detalhes, "Nomes comerciais:"), 0, 0);
    // There are three commercial-name edits, named edNomeComercial1 to edNomeComercial3.
    // refreshDetails reads the fields NomeComercial1 to NomeComercial3 by the same index plus one.
    for (std::size_t i = 0; i < comerciais_.size(); ++i) {
        const std::string name = "edNomeComercial" + std::to_string(i + 1);
        comerciais_[i] = ReadOnlyEdit(detalhes, name.c_str());
        comerciais_[i]->setMinimumWidth(60); // the three share a narrow panel
        identificacao->addWidget(comerciais_[i], 0, static_cast<int>(i) + 1);
    }
    identificacao->addWidget(Caption(detalhes, "Tipo:"), 1, 0);
    edTipo_ = ReadOnlyEdit(detalhes, "edTipo");
    identificacao->addWidget(edTipo_, 1, 1, 1, 3);

    auto* detalhesLayout = new QVBoxLayout(detalhes);
    detalhesLayout->addWidget(titulo_);
    detalhesLayout->addLayout(identificacao);
    // Each memo takes its object name and caption from kMemosInfo at the same index. Its text
    // comes from the logic's MemosInfo, not from a table field.
    for (std::size_t i = 0; i < memos_.size(); ++i) {
        const auto& memo = TfrmMedicamento::kMemosInfo[i];
        memos_[i] = ReadOnlyBox<QPlainTextEdit>(detalhes, memo.name, 3);
        detalhesLayout->addWidget(Caption(detalhes, memo.caption));
        detalhesLayout->addWidget(memos_[i]);
    }
    // Posologia is the one QTextEdit here, because it shows a rich-text document. The other boxes
    // are plain text.
    posologia_ = ReadOnlyBox<QTextEdit>(detalhes, "MemoPosologia", 5);
    detalhesLayout->addWidget(Caption(detalhes, "Posologia:"));
    detalhesLayout->addWidget(posologia_);
    memoDose_ = ReadOnlyBox<QPlainTextEdit>(detalhes, "MemoInfo", 2);
    detalhesLayout->addWidget(Caption(detalhes, "Info:"));
    detalhesLayout->addWidget(memoDose_);
    detalhesLayout->addStretch();
    // The scroll area takes ownership of the parentless details widget once it is set as its
    // widget.
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidget(detalhes);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(lista);
    splitter->addWidget(rolagem);
    // With stretch factors 0 and 1, any width gained when the window is resized goes to the
    // details only.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The list as wide as its two columns, the details taking the rest.
    int largura = grid_->verticalScrollBar()->sizeHint().width() + 4;
    for (int c = 0; c < model_->columnCount(); ++c)
        largura += grid_->columnWidth(c);
    splitter->setSizes({largura, 1000});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addWidget(splitter, 1);

    // textEdited fires only on typing, not on setText, so refresh writing the text back does not
    // call the handler again.
    connect(edMedicamento_, &QLineEdit::textEdited, this, [this](const QString& text) {
        logic_.edMedicamento = FromQString(text);
        run([this] { logic_.edMedicamentoCurChange(); });
    });
    // activated fires only on the user's choice. The rebuild in refresh is also done under a
    // signal blocker.
    connect(cbTipo_, &QComboBox::activated, this, [this](int index) {
        logic_.cbTipoMedicamentoIndex = index;
        run([this] { logic_.cbTipoMedicamentoChange(); });
    });
    // currentChanged also fires on programmatic changes, which is why refresh sets the tab under a
    // QSignalBlocker.
    connect(tabNomes_, &QTabBar::currentChanged, this, [this](int index) {
        logic_.tabNomes = index;
        run([this] { logic_.tabNomesChange(); });
    });
    // A row change only redraws the details. The filter, combo and count are left as they are.
    connect(model_, &TableModel::currentRowChanged, this, [this] { refreshDetails(); });
    // The model resets once more when the logic's table goes with the window: nothing is left to show.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->table()) refreshDetails();
    });

    // FormCreate must run before refresh, because refresh reads the lists and indexes it fills.
    logic_.FormCreate();
    refresh();
}

// Every user action goes through here, so the widgets are redrawn from the logic after each
// handler.
template <typename Handler> void MedicamentoView::run(Handler handler) {
    handler();
    refresh();
}

void MedicamentoView::refresh() {
    const QString texto = ToQString(logic_.edMedicamento);
    // The text is only set when it differs. setText would otherwise move the cursor to the end
    // while the user is typing in the middle.
    if (edMedicamento_->text() != texto) edMedicamento_->setText(texto);

    QStringList tipos;
    for (const std::string& tipo : logic_.cbTipoMedicamentoItems)
        tipos << ToQString(tipo);
    {
        const QSignalBlocker blocker(cbTipo_);
        QStringList atuais;
        for (int i = 0; i < cbTipo_->count(); ++i)
            atuais << cbTipo_->itemText(i);
        // The combo is only rebuilt when the item texts differ. An identical list keeps its items,
        // and only the index is set again.
        if (atuais != tipos) {
            cbTipo_->clear();
            cbTipo_->addItems(tipos);
        }
        cbTipo_->setCurrentIndex(logic_.cbTipoMedicamentoIndex);
    }
    {
        const QSignalBlocker blocker(tabNomes_);
        tabNomes_->setCurrentIndex(logic_.tabNomes);
    }
    const std::size_t count = logic_.tbMedicamento.recordCount();
    // A count of 1 reads "1 medicamento". Any other count, 0 included, reads for example "5
    // medicamentos".
    contagem_->setText(count == 1 ? QStringLiteral("1 medicamento")
                                  : QStringLiteral("%1 medicamentos").arg(count));
    refreshDetails();
}

void MedicamentoView::refreshDetails() {
    const Table& t = logic_.tbMedicamento;
    titulo_->setText(ToQString(TextOf(t, "NomeMedicamento")));
    for (std::size_t i = 0; i < comerciais_.size(); ++i)
        comerciais_[i]->setText(ToQString(TextOf(t, ("NomeComercial" + std::to_string(i + 1)).c_str())));
    edTipo_->setText(ToQString(TextOf(t, "TipoMedicamento")));
    for (std::size_t i = 0; i < memos_.size(); ++i)
        memos_[i]->setPlainText(ToQString(logic_.MemosInfo[i]));
    memoDose_->setPlainText(ToQString(TextOf(t, "DoseKg")));

    // Posologia is rich text: a new document for each medication, the previous one let go.
    QTextDocument* anterior = posologiaDoc_;
    posologiaDoc_ = BuildTextoAnexoDocument(TextOf(t, "Descricao"), posologia_);
    posologia_->setDocument(posologiaDoc_);
    delete anterior;
}

} // namespace orvalis
