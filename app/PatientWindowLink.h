#pragma once

#include "views/clinical/PatientWindowHost.h"

namespace orvalis {

class MainWindow;
class PacienteView;
class TfrmPrincipal;

// The main window's patient window, reached by the other views.
class PatientWindowLink : public PatientWindowHost {
public:
    PatientWindowLink(MainWindow& window, TfrmPrincipal& principal)
        : window_(window), principal_(principal) {}
    TfrmPaciente* AbrirPaciente() override;
    void PacienteAlterado() override;

private:
    PacienteView* view() const;

    MainWindow& window_;
    TfrmPrincipal& principal_;
};

} // namespace orvalis
