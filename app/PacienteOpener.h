#pragma once

#include "views/clinical/PacienteHost.h"

#include <QPointer>

namespace orvalis {

class MainWindow;
class PacienteView;
class TfrmPrincipal;
class Ui;

// Opens the patient window for other views through the main window, and redraws it once the other
// view's handler has worked on it.
class PacienteOpener : public PacienteHost {
public:
    PacienteOpener(MainWindow& window, TfrmPrincipal& principal, Ui& ui);

    TfrmPaciente* AbrirPaciente() override;
    // Draws the state of the patient window opened last, if it is still open.
    void refreshOpened();

private:
    MainWindow& window_;
    TfrmPrincipal& principal_;
    Ui& ui_;
    QPointer<PacienteView> opened_;
};

} // namespace orvalis
