/*
 * Small message rules: whether a gateway status means sent, how many SMS units a text costs and
 * how a time placeholder is shown.
 */
#include "sms/MessageRules.h"

#include "core/Cp1252.h"

namespace orvalis {

bool EnviadoComSucesso(std::string_view status) {
    return status.empty() || UpperCase1252(status).find("SUCESSO") != std::string::npos;
}

int CreditosSMS(int quantidadeCaracteres) {
    if (quantidadeCaracteres <= 0) return 0;
    // Rounds up: 160 characters cost 1 unit, and 161 cost 1 + 1 = 2.
    return quantidadeCaracteres / 160 + (quantidadeCaracteres % 160 != 0 ? 1 : 0);
}

std::string HoraEx(std::string_view hora) {
    const std::string upper = UpperCase1252(hora);
    if (upper == "MM:MM") return "Manh\xE3";
    if (upper == "TT:TT") return "Tarde";
    return std::string(hora);
}

} // namespace orvalis
