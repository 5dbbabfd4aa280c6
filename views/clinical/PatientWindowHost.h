#pragma once

namespace orvalis {

class TfrmPaciente;
class Ui;

// How the other views reach the patient window: the main window shows it (creating it when there is
// none) with its button pressed.
class PatientWindowHost {
public:
    virtual ~PatientWindowHost() = default;
    // The patient window's logic, or nullptr when the window could not be opened.
    virtual TfrmPaciente* AbrirPaciente() = 0;
    // The patient window's state was changed from outside its own controls: draw it again.
    virtual void PacienteAlterado() = 0;
};

// Opens a patient's record from another view: a new search first, then the record. Codes of 0 or
// less (an empty row) do nothing.
void AbrirFichaPaciente(PatientWindowHost& host, Ui& ui, int codPaciente);

} // namespace orvalis
