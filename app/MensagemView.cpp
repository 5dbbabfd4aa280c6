/*
 * Builds the messages window: a toolbar of five actions over a grid of the logic's tbMensagem.
 * Before FormCreate, the logic is given callbacks that run the reading and writing dialogs modally
 * over this window. Each action, and a double-click on a row, calls its handler through run. run
 * then calls refresh, which copies the logic's enable flags onto the delete, reply and open
 * actions. Update and new are never disabled here.
 */
#include "app/MensagemView.h"

#include "app/LerMensagemDialog.h"
#include "app/NovaMensagemDialog.h"
#include "app/QtText.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "core/RtfReader.h"

#include <QAction>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// The message column shows the text of a rich-text message, not its markup.
class MensagemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        const std::string text = FromQString(value.toString());
        // Text that is not RTF is shown with the default formatting. RTF text is parsed and shown
        // as its plain text, so the grid never shows markup.
        if (!LooksLikeRtf(text)) return QStyledItemDelegate::displayText(value, locale);
        return ToQString(RichTextPlain(ReadRtf(text)));
    }
};

} // namespace

MensagemView::MensagemView(TdmArquivo& dm, Ui& ui, QWidget* parent) : QWidget(parent), logic_(dm, ui) {
    setWindowTitle(ToQString(TfrmMensagem::kCaption));
    // Both callbacks return whether the dialog was confirmed. They are set before FormCreate and
    // any handler can run.
    logic_.mostrarLerMensagem = [this](TdlgLerMensagem& d) { return ShowLerMensagem(d, this); };
    logic_.mostrarNovaMensagem = [this](TdlgNovaMensagem& d) { return ShowNovaMensagem(d, this); };

    auto* principal = new QToolBar(QStringLiteral("Principal"), this);
    // Each action gets its object name, so action() can find it later by name with findChild.
    const auto add = [this, principal](const char* name, const char* caption, auto handler) {
        QAction* a = principal->addAction(ToQString(caption), this, [this, handler] { run(handler); });
        a->setObjectName(name);
        return a;
    };
    acAtualizar_ = add("acAtualizar", "Atualizar", [this] { logic_.acAtualizarExecute(); });
    acNova_ = add("acNova", "Nova mensagem", [this] { logic_.acNovaExecute(); });
    acExcluir_ = add("acExcluir", "Excluir mensagem", [this] { logic_.acExcluirExecute(); });
    acResponder_ = add("acResponder", "Responder mensagem", [this] { logic_.acResponderExecute(); });
    acAbrir_ = add("acAbrir", "Abrir mensagem", [this] { logic_.acAbrirExecute(); });

    grid_ = new QTableView(this);
    grid_->setObjectName("gridMensagem");
    std::vector<TableModel::Column> columns;
    // The titles pair by index with the logic's grid columns, which supply each field and width.
    const char* titles[] = {"Data", "Hora", "Origem", "Mensagem"};
    for (std::size_t i = 0; i < TfrmMensagem::kGridMensagemColumns.size(); ++i)
        columns.push_back({TfrmMensagem::kGridMensagemColumns[i].field, titles[i],
                           TfrmMensagem::kGridMensagemColumns[i].width});
    mensagens_ = new TableModel(logic_.tbMensagem, columns, grid_);
    ShowTable(grid_, mensagens_);
    // Column 3 is the message text, the only column that may hold RTF.
    grid_->setItemDelegateForColumn(3, new MensagemDelegate(grid_));
    grid_->setWordWrap(true);
    // Date, time and sender as wide as they need; the text takes the rest and wraps.
    for (int column = 0; column < 3; ++column)
        grid_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Rows grow to fit the wrapped message text.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(grid_, &QTableView::doubleClicked, this, [this] { run([this] { logic_.acAbrirExecute(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(principal);
    layout->addWidget(grid_, 1);

    logic_.FormCreate();
    refresh();
}

QAction* MensagemView::action(const char* name) const {
    // Returns null when no action has that object name.
    return findChild<QAction*>(name);
}

template <typename Handler> void MensagemView::run(Handler handler) {
    handler();
    refresh();
}

void MensagemView::refresh() {
    acExcluir_->setEnabled(logic_.acExcluirEnabled);
    acResponder_->setEnabled(logic_.acResponderEnabled);
    acAbrir_->setEnabled(logic_.acAbrirEnabled);
}

} // namespace orvalis
