/*
 * Covers the text helpers: splitting on a separator, padding, line splitting, accent folding and
 * digit filtering, repeated removal, the modulus-11 check digit, strict and lenient integer
 * reading, and SQL quoting. Field numbers and text positions count from 1. Bad input yields an
 * empty or zero result, except in Mod11Digit and ToInteger, which raise ConversionError.
 */
#include "core/Text.h"

#include "core/ConversionError.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

TEST(FieldAt, TakesTheNthFieldWithEmptyFieldsWhereSeparatorsMeet) {
    struct Case {
        std::string text;
        int n;
        std::string separator;
        std::string expected;
    };
    // n counts from 1, and n <= 0 or n past the last field gives an empty text. An empty separator
    // makes the whole text field 1, a two-character separator matches only as a whole, and fields
    // are not trimmed.
    const std::vector<Case> cases = {
        {"a||b", 1, "|", "a"},      {"a||b", 2, "|", ""},  {"a||b", 3, "|", "b"},  {"a||b", 5, "|", ""},
        {"|a", 1, "|", ""},         {"|a", 2, "|", "a"},   {"a|", 2, "|", ""},     {"a|b", 0, "|", ""},
        {"a|b", -1, "|", ""},       {"", 1, "|", ""},      {"abc", 1, "", "abc"},  {"abc", 2, "", ""},
        {"a|b", 1, "||", "a|b"},    {"a||b", 2, "||", ""}, {"x;y;z", 3, ";", "z"}, {"x;y;z", 4, ";", ""},
        {" a | b ", 2, "|", " b "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' field " + std::to_string(c.n) + " by '" + c.separator + "'");
        EXPECT_EQ(FieldAt(c.text, c.n, c.separator), c.expected);
    }
}

TEST(FieldCount, CountsOneMoreThanTheSeparatorsOfANonEmptyText) {
    struct Case {
        std::string text;
        std::string separator;
        int expected;
    };
    // An empty text has no fields, but a lone separator makes two empty ones. A separator that is
    // empty or absent from the text gives one field.
    const std::vector<Case> cases = {
        {"", "|", 0},      {"|", "|", 2},  {"a,b", "|", 1},  {"a|", "|", 2},
        {"a|b|c", "|", 3}, {"a|b", "", 1}, {"a|b", "||", 1}, {"||", "|", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' by '" + c.separator + "'");
        EXPECT_EQ(FieldCount(c.text, c.separator), c.expected);
    }
}

TEST(FieldIndexOf, FindsTheFirstFieldEqualToTheValueBothTrimmed) {
    struct Case {
        std::string value;
        std::string list;
        int expected;
    };
    // The value and each field are trimmed of blanks, tab and newline included, and then compared
    // exactly, with case mattering. The result is the 1-based index of the first match, or -1. An
    // empty list has no fields, so even an empty value gives -1 there, while 'a,,b' has an empty
    // field 2.
    const std::vector<Case> cases = {
        {" 5 ", "3, 5,7", 2}, {"5", "", -1},         {"", "", -1},    {"8", "3,5,7", -1},    {"x", "x,x", 1},
        {"a", "A,a", 2},      {"5", "3,\t5\n,7", 2}, {"", "a,,b", 2}, {"5 7", "5,7,5 7", 3}, {"3", "3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.value + "' in '" + c.list + "'");
        EXPECT_EQ(FieldIndexOf(c.value, c.list, ","), c.expected);
    }
}

TEST(PadText, FillsUpToTheWidthOnTheChosenSideAndNeverCuts) {
    struct Case {
        std::string text;
        int width;
        char fill;
        bool atRight;
        std::string expected;
    };
    // Widths at or below the text's length, including 0 and negative widths, return the text as it
    // is.
    const std::vector<Case> cases = {
        {"7", 2, '0', false, "07"},    {"123", 2, '0', false, "123"},  {"", 8, ' ', true, "        "},
        {"ab", 5, '.', true, "ab..."}, {"ab", 5, '.', false, "...ab"}, {"ab", 2, '.', true, "ab"},
        {"ab", 0, '.', true, "ab"},    {"ab", -3, '.', false, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' to " + std::to_string(c.width));
        EXPECT_EQ(PadText(c.text, c.width, c.fill, c.atRight), c.expected);
    }
}

TEST(TextLines, EveryKindOfLineBreakEndsALineAndAFinalOneStartsNone) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(TextLines(""), Lines{});
    EXPECT_EQ(TextLines("a"), Lines{"a"});
    EXPECT_EQ(TextLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(TextLines("a\r\n"), Lines{"a"});
    // '\n\r' is two breaks, LF then CR, so an empty line follows 'b'. Only a CR directly followed
    // by LF counts as one break.
    EXPECT_EQ(TextLines("a\n\nb\n\r"), (Lines{"a", "", "b", ""}));
}

TEST(FoldAccents, ReplacesOnlyTheLettersOfTheFoldingTable) {
    EXPECT_EQ(FoldAccents("Concei\xE7\xE3o"), "Conceicao");
    EXPECT_EQ(
        FoldAccents("\xC1\xC9\xCD\xD3\xDA\xE1\xE9\xED\xF3\xFA\xC7\xE7\xC3\xE3\xD5\xF5\xDC\xFC\xC2\xE2\xCA\xEA"
                    "\xD4\xF4"),
        "AEIOUaeiouCcAaOoUuAaEeOo");
    // Accented letters outside the table, and everything else, stay.
    EXPECT_EQ(FoldAccents("\xE0\xC0\xE8\xF1\xFF 1-2"), "\xE0\xC0\xE8\xF1\xFF 1-2");
}

TEST(DigitsOnly, KeepsOnlyDecimalDigits) {
    EXPECT_EQ(DigitsOnly("(11) 98765-4321"), "11987654321");
    // Only the ASCII digits '0' to '9' are kept; high bytes are dropped.
    EXPECT_EQ(DigitsOnly("\xB2\xB3\xBD abc"), "");
    EXPECT_EQ(DigitsOnly(""), "");
}

TEST(RemoveAll, RepeatsRemovalOnTheTextThatRemains) {
    struct Case {
        std::string text;
        std::string part;
        std::string expected;
    };
    // Removal repeats on the result: 'xaaabbby' becomes 'xaabby', then 'xaby', then 'xy'. 'ababa'
    // with 'aba' leaves 'ba', because removing the first match leaves no second one. An empty part
    // leaves the text unchanged.
    const std::vector<Case> cases = {
        {"aabb", "ab", ""}, {"xaaabbby", "ab", "xy"}, {"05/03/2024", "/", "05032024"},
        {"abc", "", "abc"}, {"aab", "ab", "a"},       {"ababa", "aba", "ba"},
        {"", "ab", ""},     {"abcabc", "abc", ""},    {"a-b", "-", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.part + "' from '" + c.text + "'");
        EXPECT_EQ(RemoveAll(c.text, c.part), c.expected);
    }
}

TEST(Mod11Digit, WeighsDigitsFromTheRightWithWeightsTwoToNine) {
    struct Case {
        std::string digits;
        std::string expected;
    };
    // Worked example: '123' gives 3*2 + 2*3 + 1*4 = 16, 16 mod 11 = 5, and 11 - 5 = 6. A remainder
    // of 1 or 0 gives 10 or 11, which both become '0', as for '6' (12 mod 11 = 1) and '0'. An
    // empty text sums to 0.
    const std::vector<Case> cases = {
        {"123", "6"},
        {"12345", "5"},
        {"123456789", "7"},
        {"", "0"},
        {"1", "9"},
        {"6", "0"},
        {"0", "0"},
        {"11", "6"},
        // Ten weights: the tenth digit from the right gets weight 3 again.
        {"1000000000", "8"},
        {"0100000000", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.digits + "'");
        EXPECT_EQ(Mod11Digit(c.digits), c.expected);
    }
}

TEST(Mod11Digit, FailsOnACharacterThatIsNotADigit) {
    // Signs, blanks and decimal points count as non-digits.
    for (const std::string digits : {"12a", "1 2", "-1", "+5", "1.0"}) {
        SCOPED_TRACE("'" + digits + "'");
        EXPECT_THROW(Mod11Digit(digits), ConversionError);
    }
}

TEST(ToInteger, AcceptsBlanksSignAndDigitsWithin32Bits) {
    struct Case {
        std::string text;
        int expected;
    };
    // Leading spaces and one sign are allowed, and INT_MIN is accepted even though its magnitude
    // exceeds INT_MAX.
    const std::vector<Case> cases = {
        {"42", 42},
        {"  -7", -7},
        {"+5", 5},
        {"007", 7},
        {"0", 0},
        {"-0", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(ToInteger(c.text), c.expected);
        EXPECT_EQ(IntOrZero(c.text), c.expected);
    }
}

TEST(ToInteger, FailsOnAnythingElseWhereIntOrZeroGivesZero) {
    // Only spaces may lead ('\t5' fails), nothing may trail ('12 ' fails), and values one past
    // either 32-bit bound fail.
    for (const std::string text : {"", " ", "-", "+", "12 ", "1a", "a1", "1.5", "0x10", "$10", "\t5", "+-5",
                                   "2147483648", "-2147483649", "99999999999999999999999"}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_THROW(ToInteger(text), ConversionError);
        EXPECT_EQ(IntOrZero(text), 0);
    }
}

TEST(LeadingInt, ReadsTheLeadingDigitsOfATextThatIsNotWhollyAnInteger) {
    struct Case {
        std::string text;
        int expected;
    };
    // A text that ToInteger accepts keeps its sign. Otherwise only the run of digits after leading
    // blanks and a sign is read, and the sign is dropped, so '-12abc' gives 12. Overflow clamps to
    // INT_MAX for either sign.
    const std::vector<Case> cases = {
        {"-12", -12},
        {"-12abc", 12},
        {"  +7x", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"12 ", 12},
        {"1.5", 1},
        {" 42", 42},
        {"0x1F", 0},
        {"x12", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(LeadingInt(c.text), c.expected);
    }
}

TEST(LeadingIntAt, ReadsTheStretchAtAPosition) {
    struct Case {
        std::string text;
        int start;
        int length;
        int expected;
    };
    // start counts from 1, and start 0 reads like start 1. The stretch is cut at the end of the
    // text, and a start past the end gives 0. The stretch '-23' is wholly an integer, so its sign
    // stays.
    const std::vector<Case> cases = {
        {"05032024", 1, 2, 5}, {"05032024", 3, 2, 3}, {"05032024", 5, 4, 2024},
        {"532024", 5, 4, 24},  {"0503", 5, 4, 0},     {"123", 0, 2, 12},
        {"123", 2, 0, 0},      {"123", 2, 99, 23},    {"1-23", 2, 3, -23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' at " + std::to_string(c.start) + " for " + std::to_string(c.length));
        EXPECT_EQ(LeadingIntAt(c.text, c.start, c.length), c.expected);
    }
}

TEST(SqlLiteral, QuotesAndDoublesInnerQuotes) {
    // Each inner quote is doubled and the result is wrapped in quotes, so two quotes become six.
    EXPECT_EQ(SqlLiteral("O'Brien"), "'O''Brien'");
    EXPECT_EQ(SqlLiteral(""), "''");
    EXPECT_EQ(SqlLiteral("''"), "''''''");
    EXPECT_EQ(SqlLiteral("JOSESILVAZ"), "'JOSESILVAZ'");
}

} // namespace
} // namespace orvalis
