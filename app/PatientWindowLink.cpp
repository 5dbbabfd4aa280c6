/*
 * Links the other views to the main window's patient MDI child. Opening goes through
 * TfrmPrincipal, then the main window refreshes, and the view is found among its subwindows.
 */
#include "app/PatientWindowLink.h"

#include "app/MainWindow.h"
#include "app/PacienteView.h"
#include "shell/TfrmPrincipal.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace orvalis {

TfrmPaciente* PatientWindowLink::AbrirPaciente() {
    principal_.AbrirPaciente();
    principal_.pressedButton = "cmPaciente";
    window_.refresh();
    PacienteView* paciente = view();
    return paciente ? &paciente->logic() : nullptr;
}

void PatientWindowLink::PacienteAlterado() {
    if (PacienteView* paciente = view()) paciente->refresh();
}

// Returns the first subwindow holding a PacienteView, or null when none is open.
PacienteView* PatientWindowLink::view() const {
    for (QMdiSubWindow* w : window_.mdi()->subWindowList())
        if (auto* paciente = qobject_cast<PacienteView*>(w->widget())) return paciente;
    return nullptr;
}

} // namespace orvalis
