/*
 * Checks resultlines::ScanRows and CountLines against SplitPlainly, a byte-at-a-time reference
 * with the same rules. The reference splits at CR, LF or CR LF and skips lines made only of bytes
 * up to space. It cuts each remaining line at '|' and flags values that hold a byte of 0x80 or
 * more, or a '<'. Both paths report into Events, so the two event lists must match entry for
 * entry. The tests feed hand-made texts whose breaks or special bytes sit around the 64th byte,
 * and then random texts.
 */
#include "remote/ResultLineScanner.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace orvalis {
namespace {

// What the scanner reports, one entry per value and per row end.
struct Events {
    std::vector<std::string> seen;
    // The reference passes a flag mask here, which converts to bool, so only whether any flag is
    // set is compared, not which one.
    void value(std::size_t k, std::string_view raw, bool special) {
        seen.push_back("value " + std::to_string(k) + (special ? " special [" : " [") + std::string(raw) +
                       "]");
    }
    // n counts the values in the row: "a|b" gives value 0, value 1, then "row of 2".
    void endRow(std::size_t n) { seen.push_back("row of " + std::to_string(n)); }
};

// The same rules written the plain way, a byte at a time.
std::vector<std::string> SplitPlainly(std::string_view text, std::size_t& lines) {
    std::vector<std::string> lineTexts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lineTexts.emplace_back(text.substr(start, i - start));
        // A CR directly followed by LF is one break, while LF then CR is two breaks with an empty
        // line between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line without a break still counts, and a trailing break adds no empty line, so "x"
    // and "x\n" both give one line and "" gives none.
    if (start < text.size()) lineTexts.emplace_back(text.substr(start));
    // The count includes blank lines, because CountLines is compared before the blank filter
    // below.
    lines = lineTexts.size();
    Events events;
    for (const std::string& line : lineTexts) {
        // A line whose bytes are all control characters or spaces, including an empty line,
        // reports no value and no row end; a line of "|" is not blank.
        if (std::all_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
            continue;
        std::size_t k = 0;
        // Each '|' starts one more value, so "|" yields two empty values and a line without '|'
        // yields one.
        for (std::size_t from = 0;; ++k) {
            // min turns npos into the line end, so the last value runs to the end of the line.
            const std::size_t bar = std::min(line.find('|', from), line.size());
            const std::string value = line.substr(from, bar - from);
            const bool high = std::any_of(value.begin(), value.end(),
                                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            const bool escape = value.find('<') != std::string::npos;
            events.value(k, value,
                         (high ? resultlines::kHighBytes : 0u) | (escape ? resultlines::kEscapeStart : 0u));
            if (bar == line.size()) break;
            from = bar + 1;
        }
        // The loop breaks with k at the last value's index, hence k + 1.
        events.endRow(k + 1);
    }
    return events.seen;
}

void ExpectSameSplit(std::string_view text) {
    std::size_t lines = 0;
    const std::vector<std::string> expected = SplitPlainly(text, lines);
    Events events;
    resultlines::ScanRows(text, events);
    EXPECT_EQ(events.seen, expected);
    EXPECT_EQ(resultlines::CountLines(text), lines);
}

TEST(ResultLineScanner, SplitsLikeThePlainRulesAcrossBlockBoundaries) {
    const std::string a63(63, 'a');
    const std::string a62(62, 'a');
    for (const std::string& text : {
             std::string(),
             std::string("\r\n"),
             std::string("x"),
             a63 + "\r\n" + "b|c\r",                      // CR LF split between blocks
             a62 + "|<" + std::string(100, 'a') + "|z\n", // a special byte blocks before the value ends
             a63 + "|" + std::string(64, 'b') + "\xC3\xA9",
             std::string(64, ' ') + "\n" + std::string(64, '|'),
             std::string(200, '\n'),
             std::string(130, '\r'),
         }) {
        SCOPED_TRACE(::testing::PrintToString(text));
        ExpectSameSplit(text);
    }
}

TEST(ResultLineScanner, SplitsRandomTextsLikeThePlainRules) {
    // Letters repeat to weight how often they are drawn; the lone 0xC3, the tab and 0x01 produce
    // high bytes and blank lines.
    const std::string alphabet = "ab ab ab|||\r\n\r\n<\xC3\t\x01";
    std::mt19937 random(20240305);
    for (int round = 0; round < 3000; ++round) {
        // Lengths from 0 to 300 let texts span several 64-byte blocks.
        std::string text(std::uniform_int_distribution<std::size_t>(0, 300)(random), ' ');
        for (char& c : text)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        SCOPED_TRACE(::testing::PrintToString(text));
        ExpectSameSplit(text);
        // Stop at the first failing text so one fault does not flood the output.
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace orvalis
