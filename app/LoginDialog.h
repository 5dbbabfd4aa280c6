#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace orvalis {

class TdlgLogin;

// Draws the login dialog's state and hands the user's actions to its logic.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(TdlgLogin& logic, QWidget* parent = nullptr);

    QComboBox* cbConta() const { return cbConta_; }
    QLineEdit* edNumeroSerie() const { return edNumeroSerie_; }
    QLineEdit* edUsuario() const { return edUsuario_; }
    QLineEdit* edSenha() const { return edSenha_; }
    // What the OK button does: the typed values go to the logic, which runs its checks, and the dialog
    // closes as confirmed.
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pull();
    void push();

    TdlgLogin& logic_;
    QComboBox* cbConta_;
    QLineEdit* edNumeroSerie_;
    QLineEdit* edUsuario_;
    QLineEdit* edSenha_;
};

} // namespace orvalis
