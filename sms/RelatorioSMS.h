#pragma once

#include <pugixml.hpp>

namespace orvalis {

class Table;

// The gateway's detailed report as records: one per message, kept in the order the messages were sent.

// Declares the fields, the calculated send time and the order by it; leaves the table open and empty.
void DeclareRelatorioSMSFields(Table& tbRelatorioSMS);
// DataHoraEnvio from RequestDate ("2013-03-05T14:22:31.123"): the date of characters 1 to 10, the time
// of characters 12 to 19; empty when the time cannot be read, day 0 when only the date cannot.
void tbRelatorioSMSCalcFields(Table& tbRelatorioSMS);
// Replaces the records with one per child of the document's root element; each child element named as
// a field (letter case ignored) fills that field, other elements are ignored.
void CarregarRelatorioXML(const pugi::xml_document& xmlDocumento, Table& tbRelatorioSMS);

} // namespace orvalis
