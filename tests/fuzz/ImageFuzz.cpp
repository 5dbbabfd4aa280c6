#include "remote/Arquivo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Pictures fetched from the office (patient photos, scans) in both formats the client decodes. A
// decoded picture holds exactly its pixels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string_view kind : {"JPG", "BMP"}) {
        const auto picture = orvalis::TdmArquivo::DecodeImage(kind, bytes);
        if (picture && picture->rgb.size() != static_cast<std::size_t>(picture->width) *
                                                  static_cast<std::size_t>(picture->height) * 3)
            std::abort();
    }
    return 0;
}
