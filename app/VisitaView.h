/*
 * Declares the visits window, which owns its TfrmVisita by value and keeps plain pointers to child
 * widgets that Qt parents to it. Callers reach the logic, grid and date field through accessors.
 */
#pragma once

#include "views/clinical/TfrmVisita.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;

namespace orvalis {

class TableModel;

// The day's visits: draws TfrmVisita's state and hands it the user's actions.
class VisitaView : public QWidget {
    Q_OBJECT
public:
    VisitaView(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes, QWidget* parent = nullptr);

    // Changes made directly on the logic show only after refresh.
    TfrmVisita& logic() { return logic_; }
    QTableView* gridVisita() const { return grid_; }
    QDateEdit* cmData() const { return cmData_; }
    void refresh();

private:
    template <typename Handler> void run(Handler handler);

    TfrmVisita logic_;
    QComboBox* cmMedico_;
    QComboBox* cmConvenio_;
    QDateEdit* cmData_;
    QComboBox* cmOrdem_;
    QLabel* statQuantidade_;
    QTableView* grid_;
    TableModel* model_;
};

} // namespace orvalis
