#pragma once

#include "views/office/TfrmMensagem.h"

#include <QWidget>

class QAction;
class QTableView;

namespace orvalis {

class TableModel;

// The messages window: draws TfrmMensagem's state and hands it the user's actions.
class MensagemView : public QWidget {
    Q_OBJECT
public:
    MensagemView(TdmArquivo& dm, Ui& ui, QWidget* parent = nullptr);

    TfrmMensagem& logic() { return logic_; }
    QTableView* gridMensagem() const { return grid_; }
    QAction* action(const char* name) const;
    // Re-reads the logic's state after a handler ran.
    void refresh();

private:
    template <typename Handler> void run(Handler handler);

    TfrmMensagem logic_;
    QTableView* grid_;
    TableModel* mensagens_;
    QAction* acAtualizar_;
    QAction* acNova_;
    QAction* acExcluir_;
    QAction* acResponder_;
    QAction* acAbrir_;
};

} // namespace orvalis
