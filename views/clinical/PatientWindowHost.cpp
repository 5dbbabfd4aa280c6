/*
 * Opens a patient's record from another view. It starts a new search and redraws, then handles
 * pending events, shows the record and redraws again.
 */
#include "views/clinical/PatientWindowHost.h"

#include "core/Ui.h"
#include "views/clinical/TfrmPaciente.h"

namespace orvalis {

void AbrirFichaPaciente(PatientWindowHost& host, Ui& ui, int codPaciente) {
    if (codPaciente <= 0) return;
    TfrmPaciente* paciente = host.AbrirPaciente();
    if (!paciente) return;
    paciente->acNovaPesquisaExecute();
    host.PacienteAlterado();
    ui.processEvents();
    paciente->MostrarPaciente(codPaciente);
    host.PacienteAlterado();
}

} // namespace orvalis
