#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;

namespace orvalis {

class TdlgLerMensagem;

// The reading dialog (TdlgLerMensagem): the sender, the time and the message, read only.
class LerMensagemDialog : public QDialog {
    Q_OBJECT
public:
    LerMensagemDialog(TdlgLerMensagem& logic, QWidget* parent = nullptr);
    QTextEdit* memoMensagem() const { return memo_; }

private:
    TdlgLerMensagem& logic_;
    QTextEdit* memo_;
};

// Shows the dialog modally; true when it closed through "Responder".
bool ShowLerMensagem(TdlgLerMensagem& logic, QWidget* parent);

} // namespace orvalis
