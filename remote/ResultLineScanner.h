#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvalis::resultlines {

// Splitting result table text into rows and values, 64 bytes at a time: a block is classified once
// into bit masks, and the values are the stretches between the set bits.

// One bit per byte of a 64-byte block.
struct BlockMarks {
    std::uint64_t separators = 0;      // '|'
    std::uint64_t carriageReturns = 0; // CR
    std::uint64_t lineFeeds = 0;       // LF
    std::uint64_t highBytes = 0;       // from 0x80 on: UTF-8 beyond ASCII
    std::uint64_t escapeStarts = 0;    // '<'
};

// What a value holds that needs decoding, as `ValueMarks` bits.
enum ValueMarks : unsigned { kPlainAscii = 0, kHighBytes = 1, kEscapeStart = 2 };

inline BlockMarks MarkBlock(const char* block) {
    BlockMarks marks;
#if defined(__SSE2__)
    const __m128i pipe = _mm_set1_epi8('|');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i lt = _mm_set1_epi8('<');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const auto bits = [&](__m128i matches) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(matches)))
                   << (16 * i);
        };
        marks.separators |= bits(_mm_cmpeq_epi8(bytes, pipe));
        marks.carriageReturns |= bits(_mm_cmpeq_epi8(bytes, cr));
        marks.lineFeeds |= bits(_mm_cmpeq_epi8(bytes, lf));
        marks.highBytes |= bits(bytes); // the high bit of each byte
        marks.escapeStarts |= bits(_mm_cmpeq_epi8(bytes, lt));
    }
#else
    for (int i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(block[i]);
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (c == '|') marks.separators |= bit;
        if (c == '\r') marks.carriageReturns |= bit;
        if (c == '\n') marks.lineFeeds |= bit;
        if (c >= 0x80) marks.highBytes |= bit;
        if (c == '<') marks.escapeStarts |= bit;
    }
#endif
    return marks;
}

// Calls `visit(base, marks)` for each 64-byte block; the last block is padded with zero bytes.
template <class Visit> void ForEachBlock(std::string_view text, Visit&& visit) {
    std::size_t base = 0;
    for (; text.size() - base >= 64; base += 64)
        visit(base, MarkBlock(text.data() + base));
    if (base < text.size()) {
        char tail[64] = {};
        std::memcpy(tail, text.data() + base, text.size() - base);
        visit(base, MarkBlock(tail));
    }
}

// Bits from `from` (inclusive) to `to` (exclusive), both at most 64.
inline std::uint64_t BitRange(std::size_t from, std::size_t to) {
    const auto below = [](std::size_t n) {
        return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    };
    return from >= to ? 0 : below(to) & ~below(from);
}

// The number of lines: a line ends at CR LF, at LF or at CR; a last line needs no line break.
inline std::size_t CountLines(std::string_view text) {
    std::size_t breaks = 0;
    bool crEndsBlock = false;
    ForEachBlock(text, [&](std::size_t, const BlockMarks& m) {
        // A CR followed by an LF, here or across the block boundary, is one break.
        const std::uint64_t crLfPairs = m.carriageReturns & (m.lineFeeds >> 1);
        breaks += static_cast<std::size_t>(std::popcount(m.carriageReturns | m.lineFeeds)) -
                  static_cast<std::size_t>(std::popcount(crLfPairs)) -
                  (crEndsBlock && (m.lineFeeds & 1) ? 1 : 0);
        crEndsBlock = (m.carriageReturns >> 63) != 0;
    });
    const bool endsWithBreak = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    return breaks + (text.empty() || endsWithBreak ? 0 : 1);
}

// About as many lines as the text has, from the lines of its first 64 KiB: counting them all would
// cost a pass over the text.
inline std::size_t EstimateLines(std::string_view text) {
    constexpr std::size_t kSample = 64 << 10;
    if (text.size() <= kSample) return CountLines(text);
    const double perByte = static_cast<double>(CountLines(text.substr(0, kSample))) / kSample;
    return static_cast<std::size_t>(perByte * static_cast<double>(text.size())) + 1;
}

inline bool IsBlank(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

// Splits text into lines and each line at '|' into values, and hands the values of each line that is
// not blank (only blanks and control characters) to `sink`:
//   sink.value(k, raw, marks)  value k of the row, raw bytes, and its ValueMarks
//   sink.endRow(n)             the row had n values
template <class Sink> void ScanRows(std::string_view text, Sink& sink) {
    const char* data = text.data();
    std::size_t lineStart = 0;
    std::size_t valueStart = 0;
    std::size_t column = 0;
    std::size_t pairedLineFeed = SIZE_MAX; // the LF of a CR LF, which ends no line of its own
    unsigned pendingMarks = kPlainAscii;   // what the value being read showed in earlier blocks
    const auto endLine = [&](std::size_t end, unsigned marks) {
        if (column > 0 || !IsBlank(text.substr(lineStart, end - lineStart))) {
            sink.value(column, text.substr(valueStart, end - valueStart), marks);
            sink.endRow(column + 1);
        }
        column = 0;
    };
    // The marks of the value's bytes from `from` to `to` in this block.
    const auto marksIn = [](const BlockMarks& m, std::size_t from, std::size_t to) {
        const std::uint64_t range = BitRange(from, to);
        return ((m.highBytes & range) != 0 ? kHighBytes : 0u) |
               ((m.escapeStarts & range) != 0 ? kEscapeStart : 0u);
    };
    ForEachBlock(text, [&](std::size_t base, const BlockMarks& m) {
        const bool anyMarks = (m.highBytes | m.escapeStarts) != 0;
        for (std::uint64_t stops = m.separators | m.carriageReturns | m.lineFeeds; stops != 0;
             stops &= stops - 1) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(stops));
            const std::size_t at = base + bit;
            if (at == pairedLineFeed) continue;
            const std::size_t from = valueStart > base ? valueStart - base : 0;
            const unsigned marks = anyMarks ? pendingMarks | marksIn(m, from, bit) : pendingMarks;
            pendingMarks = kPlainAscii;
            if ((m.separators >> bit) & 1) {
                sink.value(column++, text.substr(valueStart, at - valueStart), marks);
                valueStart = at + 1;
                continue;
            }
            endLine(at, marks);
            valueStart = at + 1;
            if (data[at] == '\r' && at + 1 < text.size() && data[at + 1] == '\n') {
                pairedLineFeed = at + 1;
                valueStart = at + 2;
            }
            lineStart = valueStart;
        }
        if (anyMarks) pendingMarks |= marksIn(m, valueStart > base ? valueStart - base : 0, 64);
    });
    if (lineStart < text.size()) endLine(text.size(), pendingMarks);
}

} // namespace orvalis::resultlines
