/*
 * Turns a Windows bitmap held in memory into a Picture of RGB rows from the top. DecodeBitmap
 * reads the headers through Reader, which builds little-endian integers byte by byte and tests
 * spans with has, then takes a palette or three channel masks by bit depth. After one bounds test
 * over the whole pixel area, each output row is read from its stored row and each pixel is
 * expanded to three bytes, with Channel scaling masked values.
 */
#include "remote/Picture.h"

#include <array>
#include <bit>
#include <cstring>

namespace orvalis {

namespace {

constexpr std::int64_t kMaxPixels = 100'000'000;

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // Checks offset first and then compares n with the bytes left, so that offset plus n is never
    // formed and cannot wrap.
    bool has(std::size_t offset, std::size_t n) const {
        return offset <= bytes_.size() && n <= bytes_.size() - offset;
    }
    std::uint32_t u8(std::size_t o) const { return static_cast<unsigned char>(bytes_[o]); }
    std::uint32_t u16(std::size_t o) const { return u8(o) | (u8(o + 1) << 8); }
    std::uint32_t u32(std::size_t o) const { return u16(o) | (u16(o + 2) << 16); }
    std::int32_t i32(std::size_t o) const { return static_cast<std::int32_t>(u32(o)); }
    std::size_t size() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// Scales a masked channel value to 0..255.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    const std::uint32_t v = (pixel & mask) >> shift;
    // Shifts the field down and rescales 0..max to 0..255 with rounding: for the mask 0x7C00, max
    // is 31 and a field of 16 gives (16*255+15)/31 = 132.
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

} // namespace

// Windows bitmaps: the core and info headers, 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or
// with bit-field masks, bottom-up or top-down. Compressed (RLE) bitmaps give no picture.
std::optional<Picture> DecodeBitmap(std::string_view bytes) {
    const Reader r(bytes);
    if (!r.has(0, 18) || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::uint32_t pixelOffset = r.u32(10);
    const std::uint32_t headerSize = r.u32(14);
    if (!r.has(14, headerSize)) return std::nullopt;

    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = 0, paletteCount = 0;
    std::size_t paletteEntry = 4;
    std::array<std::uint32_t, 3> masks{};
    // The 12-byte core header keeps unsigned 16-bit sizes and three-byte palette entries; larger
    // headers use signed 32-bit sizes and four-byte entries.
    if (headerSize == 12) { // core header
        width = r.u16(18);
        height = r.u16(20);
        bitCount = r.u16(24);
        paletteEntry = 3;
    } else if (headerSize >= 40) {
        width = r.i32(18);
        height = r.i32(22);
        bitCount = r.u16(28);
        compression = r.u32(30);
        paletteCount = r.u32(46);
        if (compression == 3) { // bit fields: in the header from version 2 on, else right after it
            // For a 40-byte header both branches give offset 54, the first byte after it.
            const std::size_t at = headerSize >= 52 ? 54 : 14 + headerSize;
            if (!r.has(at, 12)) return std::nullopt;
            masks = {r.u32(at), r.u32(at + 4), r.u32(at + 8)};
        } else if (compression != 0) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // Width and height are 64-bit here, so their product cannot overflow even for two sizes near
    // 2^31.
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) return std::nullopt;

    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    if (bitCount <= 8) {
        if (bitCount != 1 && bitCount != 4 && bitCount != 8) return std::nullopt;
        // A count of 0, or one above what the depth allows, means the full 2^bitCount colours;
        // indices past a shorter palette read zeroed entries, which are black.
        const std::uint32_t colours =
            paletteCount == 0 || paletteCount > (1u << bitCount) ? (1u << bitCount) : paletteCount;
        const std::size_t at = 14 + headerSize + (compression == 3 && headerSize < 52 ? 12 : 0);
        if (!r.has(at, colours * paletteEntry)) return std::nullopt;
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t e = at + i * paletteEntry;
            // Entries are stored blue, green, red and are reversed here.
            palette[i] = {static_cast<std::uint8_t>(r.u8(e + 2)), static_cast<std::uint8_t>(r.u8(e + 1)),
                          static_cast<std::uint8_t>(r.u8(e))};
        }
    } else if (bitCount == 16) {
        // Without bit fields, 16 bits means five bits per channel and 32 bits means one byte each
        // in the low three bytes.
        if (compression == 0) masks = {0x7C00, 0x03E0, 0x001F};
    } else if (bitCount == 32) {
        if (compression == 0) masks = {0xFF0000, 0x00FF00, 0x0000FF};
    } else if (bitCount != 24) {
        return std::nullopt;
    }

    // Rows are padded to whole four-byte words: 3 pixels at 24 bits are 72 bits, and (72+31)/32*4
    // gives 12 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
    if (!r.has(pixelOffset, rowBytes * static_cast<std::size_t>(height))) return std::nullopt;

    Picture p;
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    p.rgb.resize(static_cast<std::size_t>(width * height) * 3);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::size_t src =
            pixelOffset + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        std::uint8_t* dst = p.rgb.data() + static_cast<std::size_t>(y * width) * 3;
        for (std::int64_t x = 0; x < width; ++x, dst += 3) {
            const auto ux = static_cast<std::size_t>(x);
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = ux * bitCount;
                const std::uint32_t byte = r.u8(src + bit / 8);
                // Pixels are packed from the high bits: at 4 bits, x=3 starts at bit 12, in byte
                // 1, and a shift of 8-4-4=0 takes its low nibble.
                const std::uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                std::memcpy(dst, palette[index].data(), 3);
                break;
            }
            case 16: {
                const std::uint32_t v = r.u16(src + ux * 2);
                dst[0] = Channel(v, masks[0]);
                dst[1] = Channel(v, masks[1]);
                dst[2] = Channel(v, masks[2]);
                break;
            }
            case 24:
                dst[0] = static_cast<std::uint8_t>(r.u8(src + ux * 3 + 2));
                dst[1] = static_cast<std::uint8_t>(r.u8(src + ux * 3 + 1));
                dst[2] = static_cast<std::uint8_t>(r.u8(src + ux * 3));
                break;
            default: {
                const std::uint32_t v = r.u32(src + ux * 4);
                dst[0] = Channel(v, masks[0]);
                dst[1] = Channel(v, masks[1]);
                dst[2] = Channel(v, masks[2]);
            }
            }
        }
    }
    return p;
}

} // namespace orvalis
