#pragma once

#include "core/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvalis {

// The values of one appointment of the send list that a reminder text is made from.
struct LinhaSMS {
    std::string NomeAgenda;
    int CodAgendamento = 0;
    std::optional<DateTime> Data;
    std::string HoraEx;
    std::string NomeMedico;
    std::string NomePaciente;
    std::string Especialidade;
};

// "Domingo" ... "Sabado", plain letters.
std::string NomeDiaSemana(DateTime date);

// The appointment code, "-" and its two modulus-11 check digits: 123 gives "123-60".
std::string CodigoComDigitos(int codAgendamento);

// The doctor as a text greets him: the first word, or a title of up to four letters starting with
// "Dr" together with the word after it ("Dra. Ana").
std::string PrimeiroNomeMedico(std::string_view nomeMedico);

// Every occurrence of `macro`, letter case ignored, replaced by `value`; replaced text is not searched
// again.
std::string SubstituirMacro(std::string_view text, std::string_view macro, std::string_view value);

// The text with every CR LF pair removed, the lines joined without a blank; a lone CR or LF stays.
std::string JuntarLinhas(std::string_view text);

} // namespace orvalis
