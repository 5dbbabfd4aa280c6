#include "core/Cp1252.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

std::string Hex(std::string_view bytes) {
    std::string out;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        out += ' ';
    }
    return out;
}

TEST(Cp1252, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Cp1252, EncodesTheWindowsCharactersAsTheirUnicodeCodePoints) {
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {"A", "A"},
        {std::string(1, '\0'), std::string(1, '\0')},
        {"\x80", "\xE2\x82\xAC"}, // euro sign
        {"\x92", "\xE2\x80\x99"}, // right single quotation mark
        {"\x8A", "\xC5\xA0"},     // S with caron
        {"\x9F", "\xC5\xB8"},     // Y with diaeresis
        {"\x81", "\xC2\x81"},     // undefined: the C1 control of the same number
        {"\x9D", "\xC2\x9D"},
        {"\xA0", "\xC2\xA0"},
        {"\xE9", "\xC3\xA9"},
        {"\xFF", "\xC3\xBF"},
        {"Jos\xE9 \x96 S\xE3o", "Jos\xC3\xA9 \xE2\x80\x93 S\xC3\xA3o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.cp1252));
        EXPECT_EQ(Hex(Cp1252ToUtf8(c.cp1252)), Hex(c.utf8));
        EXPECT_EQ(Hex(Utf8ToCp1252(c.utf8)), Hex(c.cp1252));
    }
}

TEST(Cp1252, DecodesACharacterWindows1252LacksAsAQuestionMark) {
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    const std::vector<Case> cases = {
        {"\xC4\x80", "?"},         // A with macron
        {"\xC2\x80", "?"},         // a C1 control Windows-1252 has no byte for
        {"\xE4\xB8\xAD", "?"},     // a CJK ideograph
        {"\xF0\x9F\x98\x80", "?"}, // outside the Basic Multilingual Plane
        {"\xF4\x8F\xBF\xBF", "?"}, // the last code point
        {"a\xF0\x9F\x98\x80z", "a?z"},
        {"\xEF\xBB\xBF", "?"}, // a byte order mark is a character like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.utf8));
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, MapsASingleCodePointToItsByte) {
    struct Case {
        char32_t codePoint;
        char byte;
    };
    const std::vector<Case> cases = {
        {U'A', 'A'},   {0xE7, '\xE7'}, {0x20AC, '\x80'}, {0x0178, '\x9F'}, {0x0081, '\x81'}, {0x0080, '?'},
        {0x03B1, '?'}, {0xD83D, '?'},  {0xFFFF, '?'},    {0x1F600, '?'},   {0x110000, '?'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePointToCp1252(c.codePoint), c.byte)
            << "U+" << std::hex << static_cast<unsigned>(c.codePoint);
    }
}

TEST(Cp1252, MalformedUtf8EmptiesTheWholeResult) {
    const std::vector<std::string> cases = {
        "\x80", // continuation byte without a lead
        "abc\xBF",
        "\xC3",     // truncated two-byte sequence
        "\xC3\x28", // bad continuation
        "\xC0\xAF", // overlong two-byte forms
        "\xC1\xBF",
        "\xE0\x80\xAF", // overlong three-byte form
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\xAF", // overlong four-byte form
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80", // surrogates
        "\xED\xBF\xBF",
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFE",
        "\xFF",
        "\xE2\x82",     // truncated three-byte sequence
        "\xF0\x9F\x98", // truncated four-byte sequence
        "\xE2\x28\xAC",
        "\xF0\x9F\x28\x80",
        "Jos\xC3\xA9 da Silva \xC3",
        "0123456789abcdef\xE9xyz", // a Windows-1252 byte after a long ASCII run
    };
    for (const std::string& utf8 : cases) {
        SCOPED_TRACE(Hex(utf8));
        EXPECT_EQ(Utf8ToCp1252(utf8), "");
    }
}

// The decoder takes ASCII eight bytes at a time; a character at every offset around those blocks
// must come out the same.
TEST(Cp1252, DecodesCharactersAtEveryOffsetOfTheAsciiBlocks) {
    for (std::size_t offset = 0; offset <= 24; ++offset) {
        for (std::size_t tail = 0; tail <= 9; ++tail) {
            const std::string head(offset, 'a');
            const std::string rest(tail, 'z');
            SCOPED_TRACE("offset " + std::to_string(offset) + " tail " + std::to_string(tail));
            EXPECT_EQ(Utf8ToCp1252(head + "\xC3\xA7" + rest), head + "\xE7" + rest);
            EXPECT_EQ(Utf8ToCp1252(head + "\xE2\x82\xAC" + rest), head + "\x80" + rest);
            EXPECT_EQ(Utf8ToCp1252(head + "\xC3" + rest), "");
        }
    }
    EXPECT_EQ(Utf8ToCp1252(""), "");
    EXPECT_EQ(Cp1252ToUtf8(""), "");
}

TEST(Cp1252, ChangesTheCaseOfAccentedLettersToo) {
    struct Case {
        char lower;
        char upper;
    };
    const std::vector<Case> pairs = {
        {'a', 'A'},       {'z', 'Z'},       {'\xE1', '\xC1'}, {'\xE0', '\xC0'}, {'\xE7', '\xC7'},
        {'\xFC', '\xDC'}, {'\xE3', '\xC3'}, {'\xF5', '\xD5'}, {'\xEA', '\xCA'}, {'\xF4', '\xD4'},
        {'\xFE', '\xDE'}, {'\x9A', '\x8A'}, {'\x9C', '\x8C'}, {'\x9E', '\x8E'}, {'\xFF', '\x9F'},
    };
    for (const Case& p : pairs) {
        SCOPED_TRACE(Hex(std::string{p.lower, p.upper}));
        EXPECT_EQ(UpperChar1252(p.lower), p.upper);
        EXPECT_EQ(LowerChar1252(p.upper), p.lower);
    }
    // No case partner: sharp s, micro sign, the multiplication and division signs, digits, symbols.
    for (const char c : {'\xDF', '\xB5', '\xD7', '\xF7', '1', '@', '[', '`', '{', '\x80', '\xAA', '\xBA'}) {
        SCOPED_TRACE(Hex(std::string(1, c)));
        EXPECT_EQ(UpperChar1252(c), c);
        EXPECT_EQ(LowerChar1252(c), c);
    }
}

TEST(Cp1252, CaseMappingsAreInversesOfEachOther) {
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<char>(b);
        if (UpperChar1252(c) != c) {
            EXPECT_EQ(LowerChar1252(UpperChar1252(c)), c) << "byte " << b;
        }
        if (LowerChar1252(c) != c) {
            EXPECT_EQ(UpperChar1252(LowerChar1252(c)), c) << "byte " << b;
        }
        EXPECT_FALSE(UpperChar1252(c) != c && LowerChar1252(c) != c) << "byte " << b;
    }
}

TEST(Cp1252, ChangesTheCaseOfWholeTextsAndComparesIgnoringIt) {
    EXPECT_EQ(UpperCase1252("jos\xE9 da concei\xE7\xE3o"), "JOS\xC9 DA CONCEI\xC7\xC3O");
    EXPECT_EQ(LowerCase1252("JOS\xC9 \xC7\xC3O 12"), "jos\xE9 \xE7\xE3o 12");
    EXPECT_TRUE(SameText1252("JOS\xC9", "jos\xE9"));
    EXPECT_TRUE(SameText1252("", ""));
    EXPECT_FALSE(SameText1252("jose", "jos\xE9"));
    EXPECT_FALSE(SameText1252("ab", "abc"));
}

} // namespace
} // namespace orvalis
