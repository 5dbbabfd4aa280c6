/*
 * Checks image decoding against pictures built inside the test: JPEGs encoded with libjpeg from a
 * gradient pattern, and Windows bitmaps assembled field by field with little-endian writes. Bitmap
 * lays out the 54-byte file and info headers, then the caller's palette or masks, then padded
 * rows. Each decoder must return the width, the height and RGB triples with the top row first.
 * DecodeImage picks a decoder from a kind string, and damaged or mismatched bytes must give an
 * empty result.
 */
#include "remote/Arquivo.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace orvalis {
namespace {

// A picture whose every pixel is distinct enough to catch swapped channels, rows or columns.
Picture Pattern(int w, int h) {
    // Red follows x and green follows y from 0 to 255, with blue fixed at 128; x = 15 of 16 gives
    // 255. Both w and h must be at least 2, or the divisions are by zero.
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.rgb.insert(p.rgb.end(), {static_cast<std::uint8_t>(x * 255 / (w - 1)),
                                       static_cast<std::uint8_t>(y * 255 / (h - 1)), 128});
    return p;
}

// Encodes at quality 100 into a buffer that libjpeg allocates through `jpeg_mem_dest`; the bytes
// are copied into a string before the buffer is freed.
std::string EncodeJpeg(const Picture& p) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(p.width);
    info.image_height = static_cast<JDIMENSION>(p.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < info.num_components; ++c) // full colour resolution, so pixels compare closely
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are fed one scanline at a time from the tightly packed rgb, at offset next_scanline
        // × width × 3; the const_cast is only there because the row type is non-const.
        JSAMPROW row = const_cast<std::uint8_t*>(p.rgb.data()) + info.next_scanline * p.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

// Writes low byte first: 0x1234 stores 0x34 at `at` and 0x12 at `at + 1`.
void Put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Writes the low half at `at` and the high half at `at + 2`, giving four little-endian bytes.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// A Windows bitmap with an info header; `pixels` are the rows as stored (padded), `extra` goes between
// the header and the pixels (palette or masks).
std::string Bitmap(int w, int h, int bits, std::uint32_t compression, const std::string& extra,
                   const std::string& pixels) {
    // 54 bytes hold the 14-byte file header and the 40-byte info header, which is the size written
    // at offset 14.
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    // Stores the total file size, then the pixel-data offset, which points just past `extra`.
    Put32(s, 2, static_cast<std::uint32_t>(54 + extra.size() + pixels.size()));
    Put32(s, 10, static_cast<std::uint32_t>(54 + extra.size()));
    Put32(s, 14, 40);
    Put32(s, 18, static_cast<std::uint32_t>(w));
    Put32(s, 22, static_cast<std::uint32_t>(h));
    Put16(s, 26, 1);
    Put16(s, 28, static_cast<std::uint32_t>(bits));
    Put32(s, 30, compression);
    if (bits <= 8) Put32(s, 46, static_cast<std::uint32_t>(extra.size() / 4)); // colours in the palette
    return s + extra + pixels;
}

std::vector<std::uint8_t> Rgb(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int x : v)
        out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

TEST(ImageDecoding, JpegComesBackWithItsPixels) {
    const Picture original = Pattern(16, 8);
    // Each byte may differ by up to 12 from the original, allowing for JPEG loss even at full
    // quality.
    const auto decoded = TdmArquivo::DecodeImage(".jpg", EncodeJpeg(original));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 16);
    ASSERT_EQ(decoded->height, 8);
    for (std::size_t i = 0; i < original.rgb.size(); ++i)
        ASSERT_NEAR(decoded->rgb[i], original.rgb[i], 12) << "byte " << i;
}

TEST(ImageDecoding, TheKindChoosesTheDecoder) {
    const std::string jpeg = EncodeJpeg(Pattern(4, 4));
    const std::string bmp = Bitmap(1, 1, 24, 0, "", std::string("\x01\x02\x03\x00", 4));
    // Kinds are matched regardless of case, the bytes must suit the chosen decoder, and an empty
    // or unknown kind gives nothing.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {".jpg", jpeg, true},  {"FOTO.JPG", jpeg, true}, {".jpeg", jpeg, false}, // "JPEG" holds no "JPG"
        {".bmp", bmp, true},   {".Bmp", bmp, true},      {".png", bmp, false},
        {".bmp", jpeg, false}, {".jpg", bmp, false},     {"", jpeg, false},
    };
    for (const auto& [kind, bytes, expected] : cases) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(TdmArquivo::DecodeImage(kind, bytes).has_value(), expected);
    }
}

TEST(ImageDecoding, BitmapsOfEveryDepthDecode) {
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
        std::vector<std::uint8_t> rgb;
    };
    const std::string palette2("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8); // index 0 red, 1 blue (stored BGR0)
    // Two rows of two one-byte palette indexes, each row padded to four bytes.
    std::string top8 = Bitmap(2, 2, 8, 0, palette2, std::string("\x00\x01\x00\x00\x01\x00\x00\x00", 8));
    // -2 written as 32 bits marks the rows as stored from the top, so they come out in stored
    // order.
    Put32(top8, 22, static_cast<std::uint32_t>(-2)); // negative height: rows stored from the top
    const std::string masks565("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12);
    // Without a negative height, rows are stored from the bottom: in the 24-bit case the second
    // stored row is expected first in `rgb`. Compression 3 takes its three channel masks from
    // `extra`.
    const std::vector<Case> cases = {
        {"24-bit bottom-up",
         Bitmap(2, 2, 24, 0, "",
                std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00"
                            "\xFF\x00\x00\xFF\xFF\xFF\x00\x00",
                            16)),
         2, 2, Rgb({0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0})},
        {"8-bit top-down", top8, 2, 2, Rgb({255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0})},
        {"1-bit", Bitmap(3, 1, 1, 0, palette2, std::string("\xA0\x00\x00\x00", 4)), 3, 1,
         Rgb({0, 0, 255, 255, 0, 0, 0, 0, 255})},
        {"4-bit", Bitmap(2, 1, 4, 0, palette2, std::string("\x10\x00\x00\x00", 4)), 2, 1,
         Rgb({0, 0, 255, 255, 0, 0})},
        {"16-bit 565 masks", Bitmap(1, 1, 16, 3, masks565, std::string("\x00\xF8\x00\x00", 4)), 1, 1,
         Rgb({255, 0, 0})},
        {"32-bit", Bitmap(1, 1, 32, 0, "", std::string("\x10\x20\x30\x00", 4)), 1, 1,
         Rgb({0x30, 0x20, 0x10})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = DecodeBitmap(c.bytes);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->height, c.height);
        EXPECT_EQ(p->rgb, c.rgb);
    }
}

// Each case must be refused: a 100000 × 100000 header with only four pixels of data, compression 1
// (run-length), or a signature, header or pixel data that is wrong or cut short.
TEST(ImageDecoding, DamagedPicturesGiveNothing) {
    const std::string good = Bitmap(2, 2, 24, 0, "", std::string(16, '\x7F'));
    std::string huge = good;
    Put32(huge, 18, 100000);
    Put32(huge, 22, 100000);
    std::string rle = good;
    Put32(rle, 30, 1);
    const std::string jpeg = EncodeJpeg(Pattern(8, 8));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"no signature", "XM" + good.substr(2)},
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"header cut short", good.substr(0, 30)},
        {"absurd size", huge},
        {"run-length compressed", rle},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DecodeBitmap(bytes));
    }
    EXPECT_FALSE(DecodeJpeg(""));
    EXPECT_FALSE(DecodeJpeg(jpeg.substr(0, 20)));    // the header itself is cut
    EXPECT_FALSE(DecodeJpeg("\xFF\xD8 not a jpeg")); // a signature and nothing after it
}

} // namespace
} // namespace orvalis
