#pragma once

#include <string_view>

namespace orvalis {

// Font metrics of the grid's font, given by whoever draws, so that the layout itself stays free of
// any drawing library.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Pixels that the Windows-1252 text takes on one line.
    virtual int TextWidth(std::string_view text) const = 0;
    virtual int LineHeight() const = 0;
};

// Every character the same width: the metrics used where no font is at hand (no window, tests).
class FixedTextMeasure : public TextMeasure {
public:
    FixedTextMeasure(int characterWidth, int lineHeight)
        : characterWidth_(characterWidth), lineHeight_(lineHeight) {}
    int TextWidth(std::string_view text) const override {
        return characterWidth_ * static_cast<int>(text.size());
    }
    int LineHeight() const override { return lineHeight_; }

private:
    int characterWidth_;
    int lineHeight_;
};

} // namespace orvalis
