/*
 * Tests conversions between text, stored values and field types. ValueFromText parses user text
 * for a given field type and size, and DisplayText renders a stored value back as text.
 * CoerceValue converts a value of another kind to the field's type. TryParseDecimal is compared
 * against std::from_chars on random input. Every refusal surfaces as ConversionError, which the
 * table-driven test maps to its '<error>' marker.
 */
#include "data/FieldConversion.h"

#include "core/ConversionError.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace orvalis {
namespace {

// One row of the table-driven test: the field type and size the text is converted for, and the
// display text expected from the result.
struct ConversionCase {
    FieldType type;
    int size;
    std::string text;
    std::string expected; // display text of the stored value; "<null>" or "<error>"
};

TEST(FieldConversion, TextIsConvertedByFieldType) {
    // Empty text gives null for numbers, booleans, dates and byte types, but an empty value for
    // String and Memo. Text longer than a String or FixedChar size is cut to that size. Booleans
    // accept any prefix of True or False in any letter case. Out-of-range integers for the type
    // are refused. Decimals take either comma or dot as the decimal mark when the other is the
    // thousands mark.
    const std::vector<ConversionCase> cases = {
        {FieldType::Integer, 0, "12", "12"},
        {FieldType::Integer, 0, " -7 ", "-7"},
        {FieldType::Integer, 0, "", "<null>"},
        {FieldType::Integer, 0, "12a", "<error>"},
        {FieldType::Integer, 0, "3000000000", "<error>"},
        {FieldType::LargeInt, 0, "3000000000", "3000000000"},
        {FieldType::SmallInt, 0, "40000", "<error>"},
        {FieldType::Word, 0, "65535", "65535"},
        {FieldType::Word, 0, "-1", "<error>"},
        {FieldType::Boolean, 0, "t", "True"},
        {FieldType::Boolean, 0, "FALSE", "False"},
        {FieldType::Boolean, 0, "Fa", "False"},
        {FieldType::Boolean, 0, "Sim", "<error>"},
        {FieldType::Boolean, 0, "", "<null>"},
        {FieldType::Float, 0, "1.5", "1.5"},
        {FieldType::Float, 0, "1,5", "1.5"},
        {FieldType::Float, 0, "1.234,56", "1234.56"},
        {FieldType::Float, 0, "1,234.56", "1234.56"},
        {FieldType::Float, 0, "0.1", "0.1"},
        {FieldType::Float, 0, "abc", "<error>"},
        {FieldType::Currency, 0, "", "<null>"},
        {FieldType::Date, 0, "05/03/2024", "05/03/2024"},
        {FieldType::Date, 0, "5/3/2024", "05/03/2024"},
        {FieldType::Date, 0, "31/02/2024", "<error>"},
        {FieldType::Time, 0, "08:30", "08:30:00"},
        {FieldType::Time, 0, "25:00", "<error>"},
        {FieldType::DateTime, 0, "05/03/2024 08:30:15", "05/03/2024 08:30:15"},
        {FieldType::DateTime, 0, "05/03/2024", "05/03/2024 00:00:00"},
        {FieldType::String, 8, "abcdefghij", "abcdefgh"},
        {FieldType::String, 8, "", ""},
        {FieldType::FixedChar, 2, "abc", "ab"},
        {FieldType::Memo, 0, std::string(300, 'x'), std::string(300, 'x')},
        {FieldType::Memo, 0, "", ""},
        {FieldType::VarBytes, 0, "", "<null>"},
        {FieldType::Bytes, 4, "", "<null>"},
        {FieldType::Blob, 0, "", "<null>"},
        {FieldType::Blob, 0, "\x01\x02", "\x01\x02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(StandardTypeName(c.type)) + " <- '" + c.text + "'");
        try {
            const FieldValue v = ValueFromText(c.type, c.size, c.text);
            // A null result is shown as '<null>' instead of going through DisplayText.
            EXPECT_EQ(v.isNull() ? "<null>" : DisplayText(c.type, v), c.expected);
        } catch (const ConversionError&) {
            EXPECT_EQ("<error>", c.expected);
        }
    }
}

TEST(FieldConversion, ValuesOfOtherKindsAreCoerced) {
    // An integer widens to a float. A float becomes an integer only if no fraction is lost, so 4.0
    // converts and 4.5 throws. A number put into a size-3 string is cut to three characters. The
    // text 01/01/2000 is read as day 36526. A date put into a boolean is refused.
    EXPECT_EQ(CoerceValue(FieldType::Float, 0, FieldValue::Integer(3)), FieldValue::Float(3.0));
    EXPECT_EQ(CoerceValue(FieldType::Integer, 0, FieldValue::Float(4.0)), FieldValue::Integer(4));
    EXPECT_THROW(CoerceValue(FieldType::Integer, 0, FieldValue::Float(4.5)), ConversionError);
    EXPECT_EQ(CoerceValue(FieldType::String, 3, FieldValue::Integer(12345)), FieldValue::Text("123"));
    EXPECT_EQ(CoerceValue(FieldType::Date, 0, FieldValue::Text("01/01/2000")),
              FieldValue::Date(DateTime(36526)));
    EXPECT_THROW(CoerceValue(FieldType::Boolean, 0, FieldValue::Date(DateTime(1))), ConversionError);
}

TEST(FieldConversion, PlainDecimalsReadExactlyAsTheGeneralReaderReadsThem) {
    // The fixed seed makes the 20000 random decimals the same on every run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Each number has 1 to 17 digits, and a quarter of them are negative. Four in five get a
        // dot at a random place, which can be before the first digit or after the last.
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = random() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d)
            text += static_cast<char>('0' + random() % 10);
        if (random() % 5 != 0)
            text.insert(text.size() - random() % (static_cast<std::size_t>(digits) + 1), ".");
        double general = 0;
        std::from_chars(text.data(), text.data() + text.size(), general);
        double read = 0;
        ASSERT_TRUE(TryParseDecimal(text, read)) << text;
        // The results must match in value and in sign, so text such as -0 must keep the negative
        // zero that from_chars gives.
        ASSERT_EQ(read, general) << text;
        ASSERT_EQ(std::signbit(read), std::signbit(general)) << text;
    }
}

} // namespace
} // namespace orvalis
