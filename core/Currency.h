#pragma once

#include <string>

namespace orvalis {

// Money as the office keeps it: four decimal places.
double RoundCurrency(double value);

// "R$ 1.234,56" (negative "-R$ 1.234,56"): the Brazilian form with ten significant digits and two
// decimals, from our own rules, so every machine shows the same text whatever its locale.
std::string FormatCurrency(double value);

} // namespace orvalis
