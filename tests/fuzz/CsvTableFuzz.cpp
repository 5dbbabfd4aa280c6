#include "data/CsvTableFile.h"
#include "data/Table.h"
#include "data/TableError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// A table file on disk may be damaged or hand-edited. A malformed file is refused with TableError; a
// file that loads saves to a text that loads back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    orvalis::Table table;
    try {
        orvalis::LoadCsvTable(table, content);
    } catch (const orvalis::TableError&) {
        return 0;
    }
    const std::string saved = orvalis::SaveCsvTable(table);
    orvalis::Table back;
    orvalis::LoadCsvTable(back, saved);
    if (orvalis::SaveCsvTable(back) != saved) std::abort();
    const std::string sixBit = orvalis::EncodeSixBit(content);
    if (orvalis::DecodeSixBit(sixBit).substr(0, size) != content) std::abort();
    return 0;
}
