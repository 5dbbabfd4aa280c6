/*
 * Fills the table of the gateway's detailed report. DeclareRelatorioSMSFields creates the stored
 * fields and a calculated send time, orders the table by that time and opens it; it must run
 * before loading. CarregarRelatorioXML then replaces the records from the XML.
 * tbRelatorioSMSCalcFields runs as the table's calculation handler and fills the send time from
 * RequestDate.
 */
#include "sms/RelatorioSMS.h"

#include "core/ConversionError.h"
#include "core/DateRoutines.h"
#include "core/Text.h"
#include "data/Table.h"

namespace orvalis {

void DeclareRelatorioSMSFields(Table& tbRelatorioSMS) {
    tbRelatorioSMS.addField("Content", FieldType::Memo, 0,
                            "Conte\xFA"
                            "do");
    tbRelatorioSMS.addField("DlrStatus", FieldType::String, 15, "");
    tbRelatorioSMS.addField("Receiver", FieldType::String, 13, "Destinat\xE1rio");
    tbRelatorioSMS.addField("RequestDate", FieldType::String, 23, "Data");
    tbRelatorioSMS.addField("Sender", FieldType::String, 15, "Remetente");
    tbRelatorioSMS.addField("Status", FieldType::String, 15, "");
    tbRelatorioSMS.addField("SystemMessage", FieldType::Memo, 0, "Mensagem sistema");
    tbRelatorioSMS.addField(
        FieldDef{.name = "DataHoraEnvio", .type = FieldType::DateTime, .kind = FieldKind::Calculated});
    tbRelatorioSMS.setOnCalcFields(tbRelatorioSMSCalcFields);
    // Ordering by the calculated send time keeps the records in send order, whatever order the XML
    // lists them in.
    tbRelatorioSMS.setIndexFieldNames("DataHoraEnvio");
    tbRelatorioSMS.open();
}

void tbRelatorioSMSCalcFields(Table& tbRelatorioSMS) {
    const std::string requestDate = tbRelatorioSMS.fieldByName("RequestDate").asString();
    // "2013-03-05T14:22:31.123" gives "20130305" for the day; an unreadable date still leaves the
    // time to be added below.
    const DateTime day = YmdToDayNumber(RemoveAll(SubText(requestDate, 1, 10), "-"));
    FieldValue time;
    try {
        // The same text gives "142231" for the time; a conversion error leaves DataHoraEnvio
        // unset.
        time = TimeTextToTime(FieldValue::Text(RemoveAll(SubText(requestDate, 12, 8), ":")));
    } catch (const ConversionError&) {
        return;
    }
    if (time.kind() != FieldValue::Kind::DateTime) return;
    // The time is a fraction of a day, so adding the day numbers merges date and time into one
    // value.
    tbRelatorioSMS.fieldByName("DataHoraEnvio").setAsDateTime(DateTime(day.days + time.dateTime().days));
}

void CarregarRelatorioXML(const pugi::xml_document& xmlDocumento, Table& tbRelatorioSMS) {
    // The table is emptied before controls are disabled, then each child of the root element
    // appends one record.
    tbRelatorioSMS.emptyTable();
    tbRelatorioSMS.disableControls();
    for (pugi::xml_node record = xmlDocumento.document_element().first_child(); record;
         record = record.next_sibling()) {
        tbRelatorioSMS.append();
        for (const pugi::xml_node child : record.children()) {
            Field* field =
                child.type() == pugi::node_element ? tbRelatorioSMS.findField(child.name()) : nullptr;
            // Calculated fields are never set from the XML; their values come from the calculation
            // handler.
            if (field && !field->isCalculated()) field->setAsString(child.text().get());
        }
        tbRelatorioSMS.post();
    }
    // The table is moved back to its first record before controls are re-enabled, so any views
    // restart at the top.
    tbRelatorioSMS.first();
    tbRelatorioSMS.enableControls();
}

} // namespace orvalis
