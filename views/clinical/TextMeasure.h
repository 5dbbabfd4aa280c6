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

} // namespace orvalis
