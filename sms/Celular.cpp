/*
 * Turns a stored phone number into the mobile number to text. The number goes through DigitsOnly
 * and loses one leading zero. Its length then picks the case: the area code or a ninth digit may
 * be added. Anything that does not start like a mobile gives empty.
 */
#include "sms/Celular.h"

#include "core/Text.h"

namespace orvalis {

bool EhCelular(std::string_view digits) {
    return !digits.empty() && (digits.front() == '7' || digits.front() == '8' || digits.front() == '9');
}

std::string NormalizarCelular(std::string_view telefone, std::string_view ddd) {
    std::string numero = DigitsOnly(telefone);
    if (!numero.empty() && numero.front() == '0') numero.erase(0, 1);
    // The area code is used only when it has exactly two characters; otherwise an 8- or 9-digit
    // number comes out with no area code.
    const std::string area = ddd.size() == 2 ? std::string(ddd) : std::string();
    if (numero.size() < 8) return {};
    switch (numero.size()) {
    case 8:
        return EhCelular(numero) ? area + "9" + numero : std::string();
    case 9:
        return EhCelular(numero) ? area + numero : std::string();
    case 10:
        // An area code and eight digits, as in 1187654321: the part after the area code starts
        // with 8, so the result is 11987654321.
        return EhCelular(std::string_view(numero).substr(2)) ? numero.substr(0, 2) + "9" + numero.substr(2)
                                                             : std::string();
    default:
        // For 11 or more digits, only the last nine decide; the number is returned unchanged.
        return EhCelular(std::string_view(numero).substr(numero.size() - 9)) ? numero : std::string();
    }
}

} // namespace orvalis
