#pragma once

#include "views/clinical/TfrmEspera.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTableView;

namespace orvalis {

class TableModel;

// The waiting list: draws TfrmEspera's state, hands it the user's actions and moves the waiting times
// on once a minute.
class EsperaView : public QWidget {
    Q_OBJECT
public:
    EsperaView(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes, QWidget* parent = nullptr);

    TfrmEspera& logic() { return logic_; }
    QTableView* gridEspera() const { return grid_; }
    void refresh();

private:
    template <typename Handler> void run(Handler handler);

    TfrmEspera logic_;
    QComboBox* cmMedico_;
    QComboBox* cmOrdem_;
    QLabel* statQuantidade_;
    QTableView* grid_;
    TableModel* model_;
};

} // namespace orvalis
