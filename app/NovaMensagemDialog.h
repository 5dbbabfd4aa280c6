#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QTextEdit;

namespace orvalis {

class TdlgNovaMensagem;

// The writing dialog (TdlgNovaMensagem): the addressee and the text of a new message.
class NovaMensagemDialog : public QDialog {
    Q_OBJECT
public:
    NovaMensagemDialog(TdlgNovaMensagem& logic, QWidget* parent = nullptr);
    QComboBox* cbDestinatario() const { return cbDestinatario_; }
    QTextEdit* memoMensagem() const { return memo_; }
    QPushButton* btnOK() const { return ok_; }

private:
    // The chosen addressee and the typed text go to the logic, which tells whether OK may send.
    void push();

    TdlgNovaMensagem& logic_;
    QComboBox* cbDestinatario_;
    QTextEdit* memo_;
    QPushButton* ok_;
};

// Shows the dialog modally; true when it closed through "OK".
bool ShowNovaMensagem(TdlgNovaMensagem& logic, QWidget* parent);

} // namespace orvalis
