/*
 * Decides whether an agenda may be offered, from the kept login answer alone.
 */
#include "remote/LoginState.h"

#include "core/Cp1252.h"
#include "core/Text.h"

namespace orvalis {

bool AgendaPermitida(const LoginState& login, std::string_view agenda) {
    if (!login.loginAnswer || login.loginAnswer->TipoCliente == 2) return false;
    if (login.loginAnswer->TipoTarvik == 1) return true;
    const std::string wanted = UpperCase1252(TrimText(agenda));
    const std::string& list = login.loginAnswer->ListaUsuarios;
    // Fields are numbered from 1; names match after both sides are trimmed and upper-cased.
    for (int i = 1; i <= FieldCount(list, ","); ++i)
        if (UpperCase1252(TrimText(FieldAt(list, i, ","))) == wanted) return true;
    return false;
}

} // namespace orvalis
