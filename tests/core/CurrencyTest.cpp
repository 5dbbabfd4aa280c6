#include "core/Currency.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

TEST(Currency, FormatsInTheBrazilianFormWithThousandsAndCents) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "R$ 0,00"},
        {-0.0, "R$ 0,00"},
        {0.5, "R$ 0,50"},
        {7.0, "R$ 7,00"},
        {999.99, "R$ 999,99"},
        {1000.0, "R$ 1.000,00"},
        {1234.56, "R$ 1.234,56"},
        {436.805, "R$ 436,81"}, // half a cent rounds away from zero
        {1.005, "R$ 1,01"},     // rounded on its decimal digits, not on the binary 1.00499..
        {-0.004, "R$ 0,00"},    // no minus sign in front of a zero amount
        {-1234.5, "-R$ 1.234,50"},
        {120500.0, "R$ 120.500,00"},
        {1234567.891, "R$ 1.234.567,89"},
        {123456789012.34, "R$ 123.456.789.000,00"}, // beyond ten digits the rest is rounded away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatCurrency(c.value), c.text);
    }
}

TEST(Currency, RoundsToFourDecimalPlaces) {
    EXPECT_DOUBLE_EQ(RoundCurrency(0.12345), 0.1235);
    EXPECT_DOUBLE_EQ(RoundCurrency(-2.00004), -2.0);
    // Summing with a rounding after every step keeps tenths of cents from piling up.
    double sum = 0;
    for (int i = 0; i < 1000; ++i)
        sum = RoundCurrency(sum + 0.1);
    EXPECT_EQ(FormatCurrency(sum), "R$ 100,00");
    EXPECT_DOUBLE_EQ(sum, 100.0);
}

} // namespace
} // namespace orvalis
