#pragma once

#include "views/office/TfrmTelefone.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QTableView;

namespace orvalis {

class TableModel;

// The phone book window: draws TfrmTelefone's state and hands it the user's actions.
class TelefoneView : public QWidget {
    Q_OBJECT
public:
    TelefoneView(TdmArquivo& dm, Ui& ui, QWidget* parent = nullptr);

    TfrmTelefone& logic() { return logic_; }
    QLineEdit* edPesquisaTelefone() const { return edPesquisa_; }
    QComboBox* cbLocalPesquisa() const { return cbLocal_; }
    QTableView* gridTelefone() const { return grid_; }
    QGroupBox* panelTelefone() const { return panelTelefone_; }
    // Re-reads the logic's state after a handler ran.
    void refresh();

private:
    template <typename Handler> void run(Handler handler);
    void addValue(QWidget* parent, QFormLayout* form, const char* caption, const char* field);

    TfrmTelefone logic_;
    QWidget* pesquisaContents_;
    QLineEdit* edPesquisa_;
    QComboBox* cbLocal_;
    QTableView* grid_;
    TableModel* contatos_;
    QGroupBox* panelTelefone_;
    struct BoundValue {
        QLineEdit* edit;
        const char* field;
    };
    std::vector<BoundValue> values_;
};

} // namespace orvalis
