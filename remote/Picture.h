#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvalis {

// A decoded picture: rows from the top, three bytes (red, green, blue) per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Nothing for bytes that are not a picture of that format, or one too large to hold. A JPEG cut short
// decodes as far as it goes, the rest grey, as photo viewers show it.
std::optional<Picture> DecodeJpeg(std::string_view bytes);
std::optional<Picture> DecodeBitmap(std::string_view bytes);

} // namespace orvalis
