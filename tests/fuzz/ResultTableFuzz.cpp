#include "core/ConversionError.h"
#include "data/Table.h"
#include "data/TableError.h"
#include "remote/ResultTableText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A target table as the windows declare one, so values meet every kind of field.
void DeclareFields(orvalis::Table& table) {
    using orvalis::FieldType;
    table.addField("Codigo", FieldType::Integer);
    table.addField("Nome", FieldType::String, 20);
    table.addField("Valor", FieldType::Float);
    table.addField("Ativo", FieldType::Boolean);
    table.addField("Data", FieldType::Date);
    table.addField("Hora", FieldType::DateTime);
    table.open();
}

} // namespace

// The answer's text comes from the relay: a header that defines the fields, then the rows. Documented
// refusals are exceptions; anything else (a crash, a sanitizer report, another exception) is a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const orvalis::ResultLoadMode mode :
         {orvalis::ResultLoadMode{.rebuildFields = true}, orvalis::ResultLoadMode{.emptyOnly = true}}) {
        orvalis::Table table;
        DeclareFields(table);
        try {
            orvalis::DecodeResultTable(text, table, mode);
            for (table.first(); !table.eof(); table.next())
                for (std::size_t i = 0; i < table.fieldCount(); ++i)
                    (void)table.field(i).asString();
        } catch (const orvalis::ConversionError&) {
        } catch (const orvalis::TableError&) {
        }
    }
    return 0;
}
