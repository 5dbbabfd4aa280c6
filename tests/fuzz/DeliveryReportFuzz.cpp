/*
 * Parses fuzzed bytes as XML, loads them into a report table declared the way the SMS window
 * declares it, and reads every field of every row as text. Bytes that are not XML end the run
 * early.
 */
#include "data/Table.h"
#include "data/TableError.h"
#include "sms/RelatorioSMS.h"

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>

// The gateway's detailed report, parsed the way the SMS window parses every answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) return 0;
    orvalis::Table tbRelatorioSMS{"tbRelatorioSMS"};
    orvalis::DeclareRelatorioSMSFields(tbRelatorioSMS);
    orvalis::CarregarRelatorioXML(document, tbRelatorioSMS);
    for (tbRelatorioSMS.first(); !tbRelatorioSMS.eof(); tbRelatorioSMS.next())
        for (std::size_t i = 0; i < tbRelatorioSMS.fieldCount(); ++i)
            (void)tbRelatorioSMS.field(i).asString();
    return 0;
}
