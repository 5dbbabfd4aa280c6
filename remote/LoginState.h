#pragma once

#include "core/DateTime.h"
#include "remote/Records.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvalis {

// Who is logged in, to which office, with which rights. One per program, in memory only.
struct LoginState {
    bool Logado = false;
    std::string NS;      // upper case
    std::string Usuario; // upper case
    DateTime DataHoraLogin;
    bool Medico = false;
    bool Administrador = false;
    int CodMedico = 0;
    int CodEspecialidade = 0;
    std::string Grupo; // upper case
    std::string Permissoes;
    int TipoCliente = 0;
    // The latest answer of the login call, kept until the next one.
    std::optional<ClasseCliente> loginAnswer;
};

// Whether an agenda may be offered in the appointment book, by the kept login answer.
bool AgendaPermitida(const LoginState& login, std::string_view agenda);

} // namespace orvalis
