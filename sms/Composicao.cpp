/*
 * Small text builders for reminder messages: a weekday name, an appointment code with check
 * digits, how to address the doctor, a case-blind macro replacement and line joining. Each one is
 * a pure function of its arguments, so they can be used in any order.
 */
#include "sms/Composicao.h"

#include "core/Cp1252.h"
#include "core/Text.h"

#include <array>

namespace orvalis {

std::string NomeDiaSemana(DateTime date) {
    static constexpr std::array<const char*, 7> kNames = {"Domingo", "Segunda", "Terca", "Quarta",
                                                          "Quinta",  "Sexta",   "Sabado"};
    const int day = DayOfWeek(date);
    // Expects 1 for Sunday through 7 for Saturday; any other value gives an empty name instead of
    // reading outside the array.
    return day >= 1 && day <= 7 ? kNames[static_cast<std::size_t>(day - 1)] : "";
}

std::string CodigoComDigitos(int codAgendamento) {
    const std::string codigo = std::to_string(codAgendamento);
    // For a negative code, the minus sign is left out of the check-digit input but stays in the
    // returned code.
    const std::string digits = DigitsOnly(codigo);
    const std::string d1 = Mod11Digit(digits);
    // The second check digit is computed over the digits followed by the first check digit.
    return codigo + "-" + d1 + Mod11Digit(digits + d1);
}

std::string PrimeiroNomeMedico(std::string_view nomeMedico) {
    const std::string word = FieldAt(nomeMedico, 1, " ");
    // SubText takes the first two characters, so "Dr", "Dr." and "Dra." qualify, while a longer
    // word such as "Drummond" does not.
    if (word.size() <= 4 && UpperCase1252(SubText(word, 1, 2)) == "DR")
        return std::string(TrimText(word)) + " " + FieldAt(nomeMedico, 2, " ");
    return word;
}

std::string SubstituirMacro(std::string_view text, std::string_view macro, std::string_view value) {
    if (macro.empty()) return std::string(text);
    const std::string upperText = UpperCase1252(text);
    const std::string upperMacro = UpperCase1252(macro);
    std::string out;
    std::size_t from = 0;
    // Positions are found in the upper-case copies but used to slice the original text, so
    // upper-casing must keep every byte in place.
    for (std::size_t at = upperText.find(upperMacro); at != std::string::npos;
         at = upperText.find(upperMacro, from)) {
        out.append(text.substr(from, at - from)).append(value);
        from = at + macro.size();
    }
    return out.append(text.substr(from));
}

std::string JuntarLinhas(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR is skipped here and the loop's own increment skips the LF: "a\r\nb" gives "ab".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else
            out += text[i];
    }
    return out;
}

} // namespace orvalis
