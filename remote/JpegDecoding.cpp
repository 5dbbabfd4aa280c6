/*
 * Decodes JPEG bytes in memory into an RGB Picture with libjpeg. The library's error exit is
 * redirected to a longjmp back into DecodeInto, which then destroys the decompressor and reports
 * failure, and its warning messages are dropped. DecodeJpeg only adapts the string view and turns
 * failure into no picture.
 */
#include "remote/Picture.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace orvalis {

namespace {

constexpr long kMaxPixels = 100'000'000;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void Silence(j_common_ptr, int) {}

// Kept free of objects with destructors: a decoding error jumps back to the setjmp below.
bool DecodeInto(const unsigned char* data, unsigned long size, Picture* out) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = Silence;
    // Reached a second time through longjmp on any fatal libjpeg error, including errors raised
    // inside the calls below.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Requests three-channel RGB output; a decoder left with another component count is rejected
    // below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const long pixels = static_cast<long>(info.output_width) * static_cast<long>(info.output_height);
    if (info.output_components != 3 || pixels <= 0 || pixels > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->rgb.resize(static_cast<std::size_t>(pixels) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            out->rgb.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

std::optional<Picture> DecodeJpeg(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    Picture picture;
    if (!DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), &picture))
        return std::nullopt;
    return picture;
}

} // namespace orvalis
