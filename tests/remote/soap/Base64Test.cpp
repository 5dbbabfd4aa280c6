/*
 * Tests EncodeBase64 and DecodeBase64 with the standard alphabet and '=' padding. Known vectors
 * are checked both ways, and every byte value and tail length must round-trip. Decoding must skip
 * blanks and line breaks and accept missing padding. Malformed text must give std::nullopt. Long
 * texts, which may take a 32-character block path, must decode exactly as the byte path does.
 */
#include "remote/Base64.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace orvalis {
namespace {

TEST(Base64Test, KnownVectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    for (const Case& c : {Case{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"},
                          {std::string("\0\xFF\xFE", 3), "AP/+"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
        EXPECT_EQ(DecodeBase64(c.text), c.bytes);
    }
}

// bytes holds 0..255 three times over; the slices of length 0 to 69, taken at offset length × 5,
// cover every remainder modulo 3.
TEST(Base64Test, EveryByteAndEveryTailLengthRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256 * 3; ++i)
        bytes += static_cast<char>(i % 256);
    for (std::size_t length = 0; length < 70; ++length) {
        const std::string part = bytes.substr(length * 5, length);
        EXPECT_EQ(DecodeBase64(EncodeBase64(part)), part) << length;
    }
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
}

// Blanks anywhere are skipped, and a tail of 2 or 3 characters decodes with no or partial padding,
// e.g. "Zm9vYg" gives "foob".
TEST(Base64Test, ReadsBlanksLineBreaksAndMissingPadding) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    for (const Case& c : {Case{"Zm9v\r\nYmFy\r\n", "foobar"},
                          {"  Zm 9v Ym\tE=  ", "fooba"},
                          {"Zm9vYg", "foob"},
                          {"Zm9vYg=", "foob"},
                          {"Zm8\n=\n", "fo"},
                          {"\n", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeBase64(c.text), std::string(c.bytes));
    }
}

TEST(Base64Test, RejectsWhatIsNotBase64) {
    // Rejected: a lone final character, padding after a full quartet, three '=', data after
    // padding, and characters outside the alphabet, including '-' and UTF-8 bytes.
    for (const char* text : {"Z", "Zm9vY", "Zm9v=", "Zg===", "Zg==Zg==", "Zm9v!mFy", "Zm-v", "Zm9\xC3\xA9"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeBase64(text), std::nullopt);
    }
}

// Long texts go through 32 characters at a time where the processor allows; a foreign character,
// a blank or the padding inside such a block must come out as the short path reads it.
TEST(Base64Test, LongTextsReadLikeShortOnes) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i * 37 % 256);
    const std::string text = EncodeBase64(bytes);
    // 3000 bytes encode to 4000 characters; the positions sit around the 32- and 64-character
    // block edges and near the end.
    for (const std::size_t at : {0u, 31u, 32u, 40u, 63u, 1000u, 3996u}) {
        SCOPED_TRACE(at);
        // Besides high bytes, '=' and '!', these are the ASCII neighbours of the alphabet's
        // ranges: ':' after '9', '@' and '[' around the upper case, '`' and '{' around the lower
        // case.
        for (const char* foreign : {"!", "\x80", "\xFF", "=", "-", ":", "@", "[", "`", "{"}) {
            std::string broken = text;
            broken[at] = foreign[0];
            EXPECT_FALSE(DecodeBase64(broken).has_value()) << static_cast<int>(foreign[0]);
        }
        std::string spaced = text;
        spaced.insert(at, "\r\n ");
        // Compared with == because the result is an optional; the inserted CR LF and space must be
        // skipped even inside a block.
        EXPECT_TRUE(DecodeBase64(spaced) == bytes);
    }
}

} // namespace
} // namespace orvalis
