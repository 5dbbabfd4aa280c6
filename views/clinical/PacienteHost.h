#pragma once

namespace orvalis {

class TfrmPaciente;

// What a view that opens a patient's record asks of the main window.
class PacienteHost {
public:
    virtual ~PacienteHost() = default;
    // Opens the patient window or brings it forward and presses the main window's "Pacientes" button;
    // nullptr when the window could not be opened (the reason has been shown).
    virtual TfrmPaciente* AbrirPaciente() = 0;
};

} // namespace orvalis
