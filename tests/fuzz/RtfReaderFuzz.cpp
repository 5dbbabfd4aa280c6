#include "core/RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Crashes, hangs and out-of-bounds reads are caught by the sanitizers; the bound on the text is the
// reader's own promise that no input makes it blow up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    const orvalis::RichText text = orvalis::ReadRtf(rtf);
    if (orvalis::RichTextPlain(text).size() > size || text.paragraphs.size() > size) std::abort();
    return 0;
}
