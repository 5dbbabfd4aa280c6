#pragma once

#include "app/ReportPainter.h"
#include "views/clinical/TfrmPaciente.h"

#include <QWidget>
#include <utility>
#include <vector>

class QAction;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;

namespace orvalis {

class HistoricoPanel;
class TableModel;

// The patient window: draws TfrmPaciente's state and hands it the user's actions.
class PacienteView : public QWidget {
    Q_OBJECT
public:
    PacienteView(TdmArquivo& dm, Ui& ui, QWidget* parent = nullptr);

    TfrmPaciente& logic() { return logic_; }
    QLineEdit* edPesquisaPaciente() const { return edPesquisa_; }
    QTableView* gridPaciente() const { return gridPaciente_; }
    HistoricoPanel* panelHistorico() const { return panelHistorico_; }
    // Re-reads the logic's state after a handler ran.
    void refresh();
    // The record shown, on paper: its lines, photo and visits ("Imprimir", Ctrl+P).
    ReportDocument ficha() const;
    QAction* acImprimir() const { return imprimir_; }

private:
    // Runs a handler of the logic, then shows the new state.
    template <typename Handler> void run(Handler handler);
    // One line of the record: a caption and the fields shown after it, joined.
    struct RecordRow {
        const char* caption;
        std::vector<std::pair<Table*, const char*>> fields;
        const char* joiner = "";
    };
    void addRecordLabel(QWidget* parent, QFormLayout* form, const RecordRow& row);

    TfrmPaciente logic_;
    std::string office_;
    QAction* imprimir_;
    QTableView* gridVisita_;
    QToolBar* toolbarVisao_;
    QAction* cmHistorico_;
    QAction* cmVisita_;
    QAction* acVerObservacao_;
    QAction* acVerLembrete_;
    QGroupBox* panelPesquisa_;
    QWidget* pesquisaContents_;
    QLineEdit* edPesquisa_;
    QTableView* gridPaciente_;
    TableModel* pacientes_;
    QGroupBox* panelPaciente_;
    QLabel* foto_;
    QGroupBox* panelVisita_;
    TableModel* visitas_;
    HistoricoPanel* panelHistorico_;
    struct BoundLabel {
        QLabel* label;
        RecordRow row;
    };
    std::vector<BoundLabel> labels_;
};

} // namespace orvalis
