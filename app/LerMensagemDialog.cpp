/*
 * Builds the read-only message dialog from a TdlgLerMensagem's fields. Four sender labels sit in a
 * form, the body in a read-only QTextEdit, and Fechar and Responder buttons below. Each button
 * calls its handler on the logic and then closes the dialog. ShowLerMensagem decides from the
 * logic's Resultado, not from the dialog's own result.
 */
#include "app/LerMensagemDialog.h"

#include "app/QtText.h"
#include "app/TextViewerDialog.h"
#include "views/office/TdlgLerMensagem.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvalis {

LerMensagemDialog::LerMensagemDialog(TdlgLerMensagem& logic, QWidget* parent)
    : QDialog(parent), logic_(logic), memo_(new QTextEdit(this)) {
    setWindowTitle(ToQString(TdlgLerMensagem::kCaption));
    setObjectName("dlgLerMensagem");
    resize(480, 360);

    auto* enviadoPor = new QFormLayout;
    // Each entry pairs an object name with the logic's string. It lines up with captions by index
    // and is read once, so later changes to the logic do not show.
    const std::pair<const char*, const std::string*> values[] = {
        {"labelUsuario", &logic_.labelUsuario},
        {"LabelGrupo", &logic_.LabelGrupo},
        {"LabelEstacao", &logic_.LabelEstacao},
        {"LabelDataHora", &logic_.LabelDataHora},
    };
    const char* captions[] = {"Usu\xE1rio", "Grupo", "Esta\xE7\xE3o", "Hora e data"};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        auto* label = new QLabel(ToQString(*values[i].second), this);
        label->setObjectName(values[i].first);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        enviadoPor->addRow(ToQString(captions[i]), label);
    }

    memo_->setObjectName("MemoMensagem");
    memo_->setReadOnly(true);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The document gets memo_ as its parent.
    memo_->setDocument(BuildTextoAnexoDocument(logic_.MemoMensagem, memo_));

    auto* buttons = new QDialogButtonBox(this);
    auto* fechar = buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    fechar->setObjectName("btnFechar");
    auto* responder = buttons->addButton(QStringLiteral("Responder"), QDialogButtonBox::AcceptRole);
    responder->setObjectName("btnResponder");
    // The handler runs before accept(), so the logic's state is set by the time exec() returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        logic_.btnResponderClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        logic_.btnFecharClick();
        reject();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enviado por:"), this));
    layout->addLayout(enviadoPor);
    layout->addWidget(memo_, 1);
    layout->addWidget(buttons);
}

bool ShowLerMensagem(TdlgLerMensagem& logic, QWidget* parent) {
    LerMensagemDialog dialog(logic, parent);
    dialog.exec();
    // The answer comes from logic.Resultado, which btnResponderClick or btnFecharClick has set.
    return logic.Resultado == TdlgLerMensagem::ModalResult::Responder;
}

} // namespace orvalis
