#pragma once

#include <array>
#include <string_view>

namespace orvalis {

// The reminder texts offered as examples, by choice "1" to "6".
constexpr std::array<std::string_view, 6> kReminderTemplates = {
    "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA. Para confirmar ou cancelar, clique em "
    "@CONFIRMACAOCANCELA",
    "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA. Para confirmar, clique em "
    "@CONFIRMACAOSIMPLES",
    "Lembrete de agendamento com @PrimeiroNomeMedico, em @DATA as @HORA. Para confirmar, clique em "
    "@CONFIRMACAOSIMPLES",
    "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA.",
    "Lembrete de agendamento com @PrimeiroNomeMedico, em @DATA as @HORA.",
    "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA. Para confirmar ou cancelar, clique em "
    "@CONFIRMACAOEXCLUSAO",
};

} // namespace orvalis
