#pragma once

#include "views/clinical/TfrmAgenda.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QTabBar;
class QTableView;

namespace orvalis {

class AgendaGridModel;

// The appointment book: draws TfrmAgenda's state and hands it the user's actions.
class AgendaView : public QWidget {
    Q_OBJECT
public:
    AgendaView(TdmArquivo& dm, Ui& ui, PatientWindowHost& paciente, QWidget* parent = nullptr);
    ~AgendaView() override;

    TfrmAgenda& logic() { return logic_; }
    QDateEdit* cmData() const { return cmData_; }
    QComboBox* cmAgendaAtual() const { return cmAgendaAtual_; }
    QTabBar* tabPeriodo() const { return tabPeriodo_; }
    QTabBar* tabOcupado() const { return tabOcupado_; }
    QTableView* gridAgenda() const { return gridAgenda_; }
    QAction* acMostraPaciente() const { return acMostraPaciente_; }
    // Re-reads the logic's state after a handler ran.
    void refresh();

private:
    // Runs a handler of the logic, then shows the new state here and in the patient window.
    template <typename Handler> void run(Handler handler);
    void showGrid();

    TfrmAgenda logic_;
    QLabel* statDia_;
    QDateEdit* cmData_;
    QComboBox* cmAgendaAtual_;
    QAction* acMostraPaciente_;
    QTabBar* tabPeriodo_;
    QTabBar* tabOcupado_;
    QTableView* gridAgenda_;
    AgendaGridModel* model_;
};

} // namespace orvalis
