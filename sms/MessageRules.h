#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// A send's status text counts as sent when it holds "SUCESSO" in any letter case, or is empty.
bool EnviadoComSucesso(std::string_view status);

// The 160-character message units a text of this many characters costs; 0 for an empty text.
int CreditosSMS(int quantidadeCaracteres);

// The time shown for an appointment: its `Hora`, or "Manhã" / "Tarde" for the morning and afternoon
// placeholders "MM:MM" and "TT:TT" in any letter case.
std::string HoraEx(std::string_view hora);

} // namespace orvalis
