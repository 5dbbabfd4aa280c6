/*
 * Encodes bytes as standard Base64 with '=' padding, and decodes it back while tolerating spaces,
 * tabs, CR and LF anywhere. Decoding runs in rounds. Where the build and the processor allow, an
 * AVX2 pass takes 32 characters at a time; a scalar pass then takes clean groups of four, and a
 * slow step gathers one group across blanks or finishes the tail and its padding. The two faster
 * passes stop at anything outside the alphabet and leave it to the slow step. The slow step either
 * goes round again or ends the decode, returning no value when a character cannot be placed.
 */
#include "remote/Base64.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVALIS_BASE64_AVX2 1
#endif

namespace orvalis {
namespace {

// A character's position here is its 6-bit value: 'A' is 0 and '/' is 63.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both markers have the high bit set and no alphabet value does, so a single test on 0x80 rejects
// blanks and invalid characters alike.
constexpr std::uint8_t kInvalid = 0x80;
constexpr std::uint8_t kBlank = 0x81;

// Built at compile time. Every byte outside the alphabet and the four blanks, '=' included, stays
// kInvalid.
constexpr auto kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kInvalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    for (const char c : {' ', '\t', '\r', '\n'})
        values[static_cast<unsigned char>(c)] = kBlank;
    return values;
}();

// Used on the tail after padding; an empty range counts as blanks.
bool OnlyBlanks(const unsigned char* at, const unsigned char* end) {
    for (; at != end; ++at) {
        if (kValues[*at] != kBlank) return false;
    }
    return true;
}

#ifdef ORVALIS_BASE64_AVX2
constexpr char C(int value) {
    return static_cast<char>(value);
}

// 32 characters into 24 bytes at a time, as long as all 32 are alphabet characters: each character's
// high nibble picks the offset that turns it into its value, and its low nibble the high nibbles that
// are valid with it (the method of W. Mula and D. Lemire). Leaves `at` on the first block it cannot
// take. Writes up to 4 bytes past the decoded ones.
__attribute__((target("avx2"))) void DecodeBlocksAvx2(const unsigned char*& at, const unsigned char* end,
                                                      char*& dst) {
    const __m256i offsets = _mm256_setr_epi8(0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, //
                                             0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i validHighs =
        _mm256_setr_epi8(C(0xA8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8),
                         C(0xF8), C(0xF0), C(0x54), C(0x50), C(0x50), C(0x50), C(0x54), //
                         C(0xA8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8), C(0xF8),
                         C(0xF8), C(0xF0), C(0x54), C(0x50), C(0x50), C(0x50), C(0x54));
    const __m256i highBits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, C(0x80), 0, 0, 0, 0, 0, 0, 0, 0, //
                                              1, 2, 4, 8, 16, 32, 64, C(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i byteOrder = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, //
                                               2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i slashOffset = _mm256_set1_epi8(16);
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    // A tail of fewer than 32 characters is left to the scalar loop.
    while (end - at >= 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(input, 4), nibble);
        const __m256i low = _mm256_and_si256(input, nibble);
        const __m256i valid =
            _mm256_and_si256(_mm256_shuffle_epi8(validHighs, low), _mm256_shuffle_epi8(highBits, high));
        // A zero lane means a character outside the alphabet, a blank or '='. The whole block is
        // then left untouched, for the scalar steps.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(valid, _mm256_setzero_si256())) != 0) return;
        // '/' shares its high nibble with '+' but needs another offset, so it is blended in
        // separately.
        const __m256i offset = _mm256_blendv_epi8(_mm256_shuffle_epi8(offsets, high), slashOffset,
                                                  _mm256_cmpeq_epi8(input, slash));
        const __m256i values = _mm256_add_epi8(input, offset);
        // Four 6-bit values into one 24-bit group per 32-bit lane, then its bytes in order.
        const __m256i groups = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
        // Indexes of -1 zero the last four bytes of each 16-byte half.
        const __m256i bytes = _mm256_shuffle_epi8(groups, byteOrder);
        // Each half holds 12 decoded bytes. The second store, at dst + 12, overwrites the first
        // store's four zero bytes, and its own four zeros land past the output, within the slack
        // DecodeBase64 allocates.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm256_extracti128_si256(bytes, 1));
        at += 32;
        dst += 24;
    }
}

bool HasAvx2() {
    // Tested once, on the first call, then cached.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

std::string EncodeBase64(std::string_view bytes) {
    // Every output character is preset to '=', so padding needs no separate writes. For example,
    // "M" is 77, and its group 77 << 16 gives 'T' and 'Q' while the two '=' stay, making "TQ==".
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t w = 0;
    std::size_t r = 0;
    // Whole three-byte groups first; a rest of one or two bytes is handled below.
    for (; r + 3 <= bytes.size(); r += 3) {
        const std::uint32_t group = std::uint32_t{in[r]} << 16 | std::uint32_t{in[r + 1]} << 8 | in[r + 2];
        out[w++] = kAlphabet[group >> 18];
        out[w++] = kAlphabet[(group >> 12) & 0x3F];
        out[w++] = kAlphabet[(group >> 6) & 0x3F];
        out[w++] = kAlphabet[group & 0x3F];
    }
    if (const std::size_t rest = bytes.size() - r; rest > 0) {
        const std::uint32_t group =
            std::uint32_t{in[r]} << 16 | (rest == 2 ? std::uint32_t{in[r + 1]} << 8 : 0);
        out[w++] = kAlphabet[group >> 18];
        out[w++] = kAlphabet[(group >> 12) & 0x3F];
        // With one byte left only two characters are written, and with two bytes three; the rest
        // stays '='.
        if (rest == 2) out[w] = kAlphabet[(group >> 6) & 0x3F];
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Room for the wide stores past the last decoded byte.
    std::string out(text.size() / 4 * 3 + 32, '\0');
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    char* dst = out.data();
#ifdef ORVALIS_BASE64_AVX2
    // The processor check is made once per call, not per round.
    const bool wide = HasAvx2();
#endif
    for (;;) {
#ifdef ORVALIS_BASE64_AVX2
        if (wide) DecodeBlocksAvx2(at, end, dst);
#endif
        // Whole groups of four alphabet characters.
        while (end - at >= 4) {
            const std::uint8_t a = kValues[at[0]];
            const std::uint8_t b = kValues[at[1]];
            const std::uint8_t c = kValues[at[2]];
            const std::uint8_t d = kValues[at[3]];
            // Any blank, padding or invalid character drops to the slow step below.
            if ((a | b | c | d) & 0x80) break;
            dst[0] = static_cast<char>(a << 2 | b >> 4);
            dst[1] = static_cast<char>((b & 0x0F) << 4 | c >> 2);
            dst[2] = static_cast<char>((c & 0x03) << 6 | d);
            dst += 3;
            at += 4;
        }
        // One group gathered across blanks, or the last one, short or padded.
        std::array<std::uint8_t, 4> group{};
        // Blanks are skipped and an invalid character, '=' included, stops the gathering. For
        // "TWE=", it gathers 19, 22 and 4, stops at '=' with count 3, and writes 77 and 97, that
        // is "Ma".
        std::size_t count = 0;
        for (; at != end && count < 4; ++at) {
            const std::uint8_t value = kValues[*at];
            if (value == kBlank) continue;
            if (value == kInvalid) break;
            group[count++] = value;
        }
        if (count == 4) {
            dst[0] = static_cast<char>(group[0] << 2 | group[1] >> 4);
            dst[1] = static_cast<char>((group[1] & 0x0F) << 4 | group[2] >> 2);
            dst[2] = static_cast<char>((group[2] & 0x03) << 6 | group[3]);
            dst += 3;
            // A group gathered across blanks lets the faster passes go on after it.
            continue;
        }
        // A lone leftover character cannot make a byte.
        if (count == 1) return std::nullopt;
        // Input left unpadded is accepted: two or three characters at the end still give one or
        // two bytes.
        if (count >= 2) *dst++ = static_cast<char>(group[0] << 2 | group[1] >> 4);
        if (count == 3) *dst++ = static_cast<char>((group[1] & 0x0F) << 4 | group[2] >> 2);
        // Only padding and blanks may follow.
        const std::size_t padding = count == 0 ? 0 : 4 - count;
        // Consumes up to the padding the short group allows (two '=' after two characters, one
        // after three), with blanks in between. No padding is required.
        for (std::size_t seen = 0; at != end && seen < padding && (*at == '=' || kValues[*at] == kBlank);
             ++at)
            seen += *at == '=';
        // Anything else left, such as a stray character or an extra '=', rejects the whole input.
        // An empty input reaches here with nothing written and decodes to an empty string.
        if (!OnlyBlanks(at, end)) return std::nullopt;
        // Trims the slack kept for the wide stores.
        out.resize(static_cast<std::size_t>(dst - out.data()));
        return out;
    }
}

} // namespace orvalis
