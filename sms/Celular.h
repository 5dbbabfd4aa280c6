#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// True when the digits read as a mobile number: the first is 7, 8 or 9.
bool EhCelular(std::string_view digits);

// The mobile number to send to for a stored phone number: usually the two-digit area code and nine
// digits (a missing area code comes from `ddd` when it has two characters, an eighth-digit number gets
// its leading 9), numbers of 12 or more digits unchanged; empty when the number is no usable mobile.
std::string NormalizarCelular(std::string_view telefone, std::string_view ddd);

} // namespace orvalis
