/*
 * Draws two kinds of synthetic picture pixel by pixel into a Canvas and compresses it to JPEG in
 * memory. MakePortraitJpeg paints a vertical gradient, then a shirt, hair, a face and two eyes,
 * later layers painting over earlier ones, using colours drawn from `random`. MakeScanJpeg paints
 * a noisy grey field with a bright oval ring. Both hand the finished canvas to Encode, which feeds
 * libjpeg one row at a time and turns its error callback into a std::runtime_error.
 */
#include "PhotoMaker.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace orvalis::demo {
namespace {

using Rgb = std::array<int, 3>;

// Interleaved 8-bit pixels in row-major order, `components` bytes each: 3 for RGB or 1 for grey.
struct Canvas {
    int width;
    int height;
    int components;
    std::vector<unsigned char> pixels;

    Canvas(int w, int h, int c)
        : width(w), height(h), components(c), pixels(static_cast<std::size_t>(w * h * c)) {}

    // Writes the first `components` channels of `colour`, each clamped into 0..255, so a grey
    // canvas uses only colour[0] and a gradient that falls below zero turns black instead of
    // wrapping. There is no bounds check, so x and y must lie inside the canvas.
    void Set(int x, int y, const Rgb& colour) {
        const auto at = static_cast<std::size_t>((y * width + x) * components);
        for (int k = 0; k < components; ++k)
            pixels[at + static_cast<std::size_t>(k)] =
                static_cast<unsigned char>(std::clamp(colour[k], 0, 255));
    }
};

// Inside the ellipse of centre (cx, cy) and half-axes (rx, ry), all in pixels.
bool InEllipse(int x, int y, int cx, int cy, int rx, int ry) {
    // The arithmetic is 64-bit so the products of squares cannot overflow. For the eyes, where rx
    // = ry = 2, the test becomes dx² + dy² ≤ 4, which marks a 13-pixel disc.
    const long long dx = x - cx;
    const long long dy = y - cy;
    return dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<long long>(rx) * rx * ry * ry;
}

// `manager` must stay the first member, because JumpOnError casts the jpeg_error_mgr pointer that
// libjpeg holds back to the enclosing ErrorJump.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg reports failures through a callback that must not return; the jump brings control back
// to Encode, which turns it into an exception outside libjpeg's C frames.
[[noreturn]] void JumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

std::string Encode(const Canvas& canvas) {
    jpeg_compress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    // libjpeg's default error_exit ends the process, so it is replaced with the jump.
    errors.manager.error_exit = JumpOnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // After a libjpeg failure, control comes back here with a nonzero value. The compressor is
    // destroyed and the output buffer, if libjpeg allocated one, is freed before the throw.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("JPEG encoding failed");
    }
    jpeg_create_compress(&info);
    // libjpeg allocates `buffer` with malloc and sets `size` when compression finishes, which is
    // why the buffer is released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(canvas.width);
    info.image_height = static_cast<JDIMENSION>(canvas.height);
    info.input_components = canvas.components;
    info.in_color_space = canvas.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // Quality 82 on libjpeg's 0–100 scale; TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, 82, TRUE);
    jpeg_start_compress(&info, TRUE);
    const auto stride = static_cast<std::size_t>(canvas.width * canvas.components);
    while (info.next_scanline < info.image_height) {
        // next_scanline counts the rows already written. For a 100-pixel-wide RGB canvas the
        // stride is 300, so row 2 starts at byte 600. The const_cast only satisfies libjpeg's
        // non-const row type, since the row is only read.
        JSAMPROW row = const_cast<unsigned char*>(canvas.pixels.data()) + info.next_scanline * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the compressor is destroyed and the buffer freed.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace

// Each pixel starts as background, and the shirt, hair, face and eyes overwrite it in that order.
// For a 100×100 picture: the head is centred at (50, 40) with half-axes 20; the hair oval is
// centred at (50, 34) with half-axes 23×22; short hair covers only rows above 30 and long hair
// reaches down to row 60; the eyes sit at (40, 36) and (60, 36).
std::string MakePortraitJpeg(DemoRandom& random, int width, int height) {
    static const std::vector<Rgb> skins = {{241, 205, 176}, {224, 172, 138}, {198, 134, 96},
                                           {141, 85, 54},   {96, 60, 40},    {232, 190, 160}};
    static const std::vector<Rgb> hairs = {
        {30, 20, 15}, {70, 45, 25}, {120, 80, 40}, {200, 170, 110}, {150, 150, 150}};
    static const std::vector<Rgb> shirts = {
        {40, 70, 140}, {150, 30, 40}, {30, 110, 70}, {90, 90, 90}, {220, 220, 230}};
    const Rgb skin = random.Pick(skins);
    const Rgb hair = random.Pick(hairs);
    const Rgb shirt = random.Pick(shirts);
    const Rgb top = {random.Between(150, 220), random.Between(170, 230), random.Between(190, 245)};
    const bool longHair = random.Chance(50);

    Canvas canvas(width, height, 3);
    const int cx = width / 2;
    const int headY = height * 2 / 5;
    const int headRx = width / 5;
    const int headRy = height / 5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The background darkens downwards, losing y/3 in red and green and y/4 in blue, so at
            // row 99 a blue of 200 becomes 176.
            Rgb colour = {top[0] - y / 3, top[1] - y / 3, top[2] - y / 4};
            // The shirt oval is centred an eighth of the height below the bottom edge, so only its
            // upper part is visible.
            if (InEllipse(x, y, cx, height + height / 8, width * 2 / 5, height * 2 / 5))
                colour = shirt;
            else if (InEllipse(x, y, cx, headY - headRy / 3, headRx + 3, headRy + 2) &&
                     (y < headY - headRy / 2 || (longHair && y < headY + headRy)))
                colour = hair;
            // The face is drawn after the hair so it covers the hair oval's centre, leaving hair
            // only around the edges and above.
            if (InEllipse(x, y, cx, headY, headRx, headRy)) colour = skin;
            if (InEllipse(x, y, cx - headRx / 2, headY - headRy / 5, 2, 2) ||
                InEllipse(x, y, cx + headRx / 2, headY - headRy / 5, 2, 2))
                colour = {40, 30, 25};
            canvas.Set(x, y, colour);
        }
    }
    return Encode(canvas);
}

std::string MakeScanJpeg(DemoRandom& random, int width, int height) {
    Canvas canvas(width, height, 1);
    // The oval's centre moves up to an eighth of the size from the middle, and its half-axes grow
    // from a quarter or a fifth of the size by a random amount.
    const int cx = width / 2 + random.Between(-width / 8, width / 8);
    const int cy = height / 2 + random.Between(-height / 8, height / 8);
    const int rx = width / 4 + random.Below(width / 6);
    const int ry = height / 5 + random.Below(height / 6);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each pixel makes its own noise draw, so the bytes depend on the whole sequence of
            // draws from `random`.
            int level = 20 + random.Below(40);
            if (InEllipse(x, y, cx, cy, rx, ry)) level += 110;
            // The inner oval is 6 pixels smaller, so the outer oval's +110 survives only in a
            // 6-pixel ring, and the interior ends 40 above the background.
            if (InEllipse(x, y, cx, cy, rx - 6, ry - 6)) level -= 70;
            canvas.Set(x, y, {level, level, level});
        }
    }
    return Encode(canvas);
}

} // namespace orvalis::demo
