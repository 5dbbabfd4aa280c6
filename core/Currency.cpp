#include "core/Currency.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvalis {

namespace {

// The amount in cents as decimal digits, from its ten significant digits rounded half away from zero.
// Worked out on the decimal digits, so 1.005 gives 101 cents where binary arithmetic gives 100.
std::string CentDigits(double magnitude) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9e", magnitude); // d.ddddddddde+XX
    std::string mantissa;
    mantissa.push_back(text[0]);
    mantissa.append(text + 2, 9);
    const int exponent = std::atoi(text + 12);
    const int kept = exponent + 3; // digits up to the cents
    std::string cents;
    if (kept >= static_cast<int>(mantissa.size())) {
        cents = mantissa + std::string(static_cast<std::size_t>(kept) - mantissa.size(), '0');
    } else if (kept >= 0) {
        cents.assign(1, '0'); // room for a carry
        cents.append(mantissa, 0, static_cast<std::size_t>(kept));
        if (mantissa[static_cast<std::size_t>(kept)] >= '5') {
            std::size_t i = cents.size();
            while (i-- > 0 && cents[i] == '9')
                cents[i] = '0';
            ++cents[i];
        }
    } else {
        cents = "0";
    }
    const std::size_t first = cents.find_first_not_of('0');
    cents = first == std::string::npos ? "" : cents.substr(first);
    if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');
    return cents;
}

} // namespace

double RoundCurrency(double value) {
    return std::round(value * 10000.0) / 10000.0;
}

std::string FormatCurrency(double value) {
    if (!std::isfinite(value)) value = 0;
    const std::string cents = CentDigits(std::fabs(value));
    const std::string whole = cents.substr(0, cents.size() - 2);
    const bool negative = value < 0 && cents.find_first_not_of('0') != std::string::npos;
    std::string out = negative ? "-R$ " : "R$ ";
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back('.');
        out.push_back(whole[i]);
    }
    out.push_back(',');
    out.append(cents, cents.size() - 2, 2);
    return out;
}

} // namespace orvalis
