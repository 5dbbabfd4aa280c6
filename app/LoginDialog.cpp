/*
 * Qt front end for TdlgLogin: the logic holds the values and runs the rules, and the dialog copies
 * them back and forth. pull() writes the logic's fields into the widgets after each logic call,
 * and push() copies the edits back before OK. Changing the account or pressing Limpar updates the
 * logic and then pulls. Showing the dialog marks the logic visible and runs FormActivate.
 */
#include "app/LoginDialog.h"

#include "app/QtText.h"
#include "shell/TdlgLogin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace orvalis {

LoginDialog::LoginDialog(TdlgLogin& logic, QWidget* parent)
    : QDialog(parent), logic_(logic), cbConta_(new QComboBox(this)), edNumeroSerie_(new QLineEdit(this)),
      edUsuario_(new QLineEdit(this)), edSenha_(new QLineEdit(this)) {
    setWindowTitle(ToQString(TdlgLogin::kCaption));
    setObjectName("dlgLogin");
    cbConta_->setObjectName("cbConta");
    edNumeroSerie_->setObjectName("edNumeroSerie");
    edUsuario_->setObjectName("edUsuario");
    edSenha_->setObjectName("edSenha");
    edSenha_->setEchoMode(QLineEdit::Password);
    auto* limpar = new QPushButton(QStringLiteral("Limpar"), this);
    limpar->setObjectName("btnLimparConta");
    // With auto-default off, Enter in a field triggers OK rather than Limpar.
    limpar->setAutoDefault(false);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Conta:"), cbConta_);
    form->addRow(QStringLiteral("Número de serie:"), edNumeroSerie_);
    form->addRow(QStringLiteral("Usuário:"), edUsuario_);
    form->addRow(QStringLiteral("Senha:"), edSenha_);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancela"), QDialogButtonBox::RejectRole)->setObjectName("btnCancela");
    form->addRow(limpar, buttons);

    // The index is stored before cbContaChange() runs, so the handler sees the new account. pull()
    // then shows what it changed.
    connect(cbConta_, &QComboBox::currentIndexChanged, this, [this](int index) {
        logic_.cbContaIndex = index;
        logic_.cbContaChange();
        pull();
    });
    connect(limpar, &QPushButton::clicked, this, [this] {
        logic_.btnLimparContaClick();
        pull();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pull();
}

void LoginDialog::pull() {
    // Without the blocker, clear() and setCurrentIndex() would emit currentIndexChanged and
    // re-enter the handler above, running cbContaChange() again.
    const QSignalBlocker block(cbConta_);
    cbConta_->clear();
    for (const auto& item : logic_.cbContaItems)
        cbConta_->addItem(ToQString(item));
    cbConta_->setCurrentIndex(logic_.cbContaIndex);
    edNumeroSerie_->setText(ToQString(logic_.edNumeroSerie));
    edUsuario_->setText(ToQString(logic_.edUsuario));
    edSenha_->setText(ToQString(logic_.edSenha));
    if (logic_.senhaFocused) edSenha_->setFocus();
}

void LoginDialog::push() {
    logic_.cbContaIndex = cbConta_->currentIndex();
    logic_.edNumeroSerie = FromQString(edNumeroSerie_->text());
    logic_.edUsuario = FromQString(edUsuario_->text());
    logic_.edSenha = FromQString(edSenha_->text());
}

void LoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // visible is set before FormActivate(), so the logic sees itself as shown.
    logic_.visible = true;
    logic_.FormActivate();
    if (logic_.senhaFocused) edSenha_->setFocus();
}

void LoginDialog::confirm() {
    // The typed values are pushed first, so btnOKClick() checks what the user entered. The dialog
    // then closes as Accepted whatever btnOKClick() did.
    push();
    logic_.btnOKClick();
    accept();
}

} // namespace orvalis
