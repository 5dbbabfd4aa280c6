/*
 * Shows the dialog for writing a new message: a combo of addressees and a plain-text memo, both
 * seeded from the logic. Every change is copied back into the logic by push, which also enables OK
 * according to btnOKEnabled. Pressing OK pushes once more and only closes when the logic still
 * allows sending. ShowNovaMensagem runs the dialog modally and reports whether it was accepted.
 */
#include "app/NovaMensagemDialog.h"

#include "app/QtText.h"
#include "app/TextViewerDialog.h"
#include "views/office/TdlgNovaMensagem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvalis {

NovaMensagemDialog::NovaMensagemDialog(TdlgNovaMensagem& logic, QWidget* parent)
    : QDialog(parent), logic_(logic), cbDestinatario_(new QComboBox(this)), memo_(new QTextEdit(this)) {
    setWindowTitle(ToQString(TdlgNovaMensagem::kCaption));
    setObjectName("dlgNovaMensagem");
    resize(480, 320);
    cbDestinatario_->setObjectName("cbDestinatario");
    for (const std::string& usuario : logic_.cbDestinatario)
        cbDestinatario_->addItem(ToQString(usuario));
    // The seeding here fires no push, because the change signals are only connected further down,
    // once ok_ exists.
    cbDestinatario_->setCurrentIndex(logic_.cbDestinatarioIndex);
    memo_->setObjectName("MemoMensagem");
    memo_->setAcceptRichText(false); // the message travels as the text typed
    memo_->setPlainText(ToQString(logic_.MemoMensagem));

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName("btnOK");
    ok_->setDefault(true);
    buttons->addButton(QStringLiteral("Cancela"), QDialogButtonBox::RejectRole)->setObjectName("btnCancela");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A push before the check makes the decision rest on what is in the widgets right now.
        push();
        if (logic_.btnOKEnabled()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // After setup, any change to the addressee or the text updates the logic and the OK button.
    connect(cbDestinatario_, &QComboBox::currentIndexChanged, this, &NovaMensagemDialog::push);
    connect(memo_, &QTextEdit::textChanged, this, &NovaMensagemDialog::push);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Envia para:"), this));
    layout->addWidget(cbDestinatario_);
    layout->addWidget(new QLabel(QStringLiteral("Texto da mensagem:"), this));
    layout->addWidget(memo_, 1);
    layout->addWidget(buttons);
    // This first push makes the OK button match the seeded values before the dialog is shown.
    push();
}

void NovaMensagemDialog::push() {
    logic_.cbDestinatarioIndex = cbDestinatario_->currentIndex();
    // The memo's text goes through NormalizeLineBreaks before the logic stores it.
    logic_.MemoMensagem = NormalizeLineBreaks(FromQString(memo_->toPlainText()));
    ok_->setEnabled(logic_.btnOKEnabled());
}

bool ShowNovaMensagem(TdlgNovaMensagem& logic, QWidget* parent) {
    NovaMensagemDialog dialog(logic, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace orvalis
