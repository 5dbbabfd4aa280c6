#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// A small RTF reader: the text and the common character and paragraph formatting, nothing else
// (no fonts, tables, pictures or fields). Malformed input never fails; it reads as far as it makes
// sense.

struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const RgbColor&) const = default;
};

struct RichRun {
    // Windows-1252 bytes; a line break inside the paragraph is LF, a tab is TAB.
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double pointSize = 12;
    RgbColor color;
    bool operator==(const RichRun&) const = default;
};

enum class RichAlignment { Left, Center, Right, Justify };

struct RichParagraph {
    // Neighbouring runs always differ in formatting, and none is empty.
    std::vector<RichRun> runs;
    RichAlignment alignment = RichAlignment::Left;
    bool operator==(const RichParagraph&) const = default;
};

struct RichText {
    std::vector<RichParagraph> paragraphs;
    bool operator==(const RichText&) const = default;
};

// True when the text, after blanks and line breaks, starts with "{\rtf".
bool LooksLikeRtf(std::string_view text);
// Reads the first group of the text and stops where it closes; a truncated document gives what it
// holds so far. A final paragraph mark ends the last paragraph rather than opening an empty one.
RichText ReadRtf(std::string_view rtf);
// The text alone: paragraphs joined with CR LF, line breaks inside a paragraph CR LF as well.
std::string RichTextPlain(const RichText& text);

} // namespace orvalis
