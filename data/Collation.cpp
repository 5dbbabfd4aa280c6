/*
 * Builds one fixed weight per Windows-1252 byte and orders texts by those weights. A weight is the
 * byte's upper-case form, with the listed accented letters folded onto a plain letter.
 * CompareCollated compares weights, then length, then raw bytes when case counts; CollationPrefix
 * packs the first eight weights into a sortable integer.
 */
#include "data/Collation.h"

#include "core/Cp1252.h"

#include <array>
#include <bit>
#include <cstring>

namespace orvalis {

namespace {

std::array<unsigned char, 256> BuildWeights() {
    std::array<unsigned char, 256> w{};
    for (int c = 0; c < 256; ++c)
        w[c] = static_cast<unsigned char>(UpperChar1252(static_cast<char>(c)));
    // Gives the listed byte and its lower-case form the same plain letter.
    auto fold = [&](std::string_view from, char to) {
        for (char c : from) {
            w[static_cast<unsigned char>(c)] = static_cast<unsigned char>(to);
            w[static_cast<unsigned char>(LowerChar1252(c))] = static_cast<unsigned char>(to);
        }
    };
    fold("\xC0\xC1\xC2\xC3\xC4\xC5", 'A');
    fold("\xC7", 'C');
    fold("\xC8\xC9\xCA\xCB", 'E');
    fold("\xCC\xCD\xCE\xCF", 'I');
    fold("\xD1", 'N');
    fold("\xD2\xD3\xD4\xD5\xD6\xD8", 'O');
    fold("\xD9\xDA\xDB\xDC", 'U');
    fold("\xDD\x9F", 'Y');
    fold("\x8A", 'S');
    fold("\x8E", 'Z');
    return w;
}

const std::array<unsigned char, 256> kWeights = BuildWeights();

} // namespace

unsigned char CollationWeight(unsigned char c) {
    return kWeights[c];
}

int CompareCollated(std::string_view a, std::string_view b, bool caseInsensitive) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    // Bytes that are equal have equal weights: skip the common start eight bytes at a time.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little)
                i += static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
            break;
        }
    }
    for (; i < n; ++i) {
        const unsigned char wa = kWeights[static_cast<unsigned char>(a[i])];
        const unsigned char wb = kWeights[static_cast<unsigned char>(b[i])];
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    if (caseInsensitive) return 0;
    // Sizes match here, so n covers both texts. For example "A" sorts before "a", since memcmp
    // compares unsigned bytes.
    const int raw = std::memcmp(a.data(), b.data(), n);
    return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

std::uint64_t CollationPrefix(std::string_view text) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key <<= 8;
        if (i < text.size()) key |= kWeights[static_cast<unsigned char>(text[i])];
    }
    return key;
}

} // namespace orvalis
