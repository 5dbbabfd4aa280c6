#pragma once

#include "remote/LoginState.h"

#include <string_view>

namespace orvalis {

// Which view actions the logged-in user may use.
struct ViewRights {
    bool acPaciente = false;
    bool acAgenda = false;
    bool acTelefone = false;
    bool acEspera = false;
    bool acVisita = false;
    bool acMensagem = false;
    bool acBiblioteca = false;
    bool acMedicamento = false;
    bool acFinanceiro = false;
    bool acSMS = false;

    friend bool operator==(const ViewRights&, const ViewRights&) = default;
};

// A view is allowed by a marker when the user is an administrator or the permission text, upper-cased,
// does not hold the marker anywhere: the permission text lists what the user may not use.
bool AllowedByMarker(const LoginState& login, std::string_view marker);
// The rights after a login. Before any login nothing is allowed.
ViewRights RightsFor(const LoginState& login);

} // namespace orvalis
