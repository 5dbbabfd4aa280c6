/*
 * Turns the login state into view rights: nothing before login. Client type 2 keeps only the
 * waiting list. Each marker found in the permission text takes one view from non-administrators.
 */
#include "shell/ViewRights.h"

#include "core/Cp1252.h"

namespace orvalis {

bool AllowedByMarker(const LoginState& login, std::string_view marker) {
    return login.Administrador || UpperCase1252(login.Permissoes).find(marker) == std::string::npos;
}

ViewRights RightsFor(const LoginState& login) {
    ViewRights r;
    if (!login.Logado) return r;
    const bool full = login.TipoCliente != 2;
    r.acTelefone = full && AllowedByMarker(login, "AGENDA TELEFONICA*");
    r.acAgenda = full && AllowedByMarker(login, "AGENDA MEDICA*");
    r.acSMS = r.acAgenda;
    r.acPaciente = full && AllowedByMarker(login, "PACIENTES*");
    // PACIENTES.ESPERA* does not contain PACIENTES*, so denying the waiting list leaves patients
    // allowed.
    r.acEspera = AllowedByMarker(login, "PACIENTES.ESPERA*");
    r.acVisita = full && AllowedByMarker(login, "PACIENTES.VISITAS*");
    r.acMensagem = full && AllowedByMarker(login, "ENVIAR MENSAGENS*");
    r.acBiblioteca = full && AllowedByMarker(login, "BIBLIOTECA*");
    r.acMedicamento = full;
    r.acFinanceiro = full && AllowedByMarker(login, "CONTAS PAGAR/RECEBER*");
    return r;
}

} // namespace orvalis
