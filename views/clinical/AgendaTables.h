#pragma once

#include "views/clinical/DaySlotGrid.h"

#include <string>
#include <vector>

namespace orvalis {

class Table;

// The text of a field of the current record; empty when the table lacks the field or a current record.
std::string TextOrEmpty(const Table& table, const char* field);

// The schedule of the current record of an agenda list.
AgendaConfig ReadAgendaConfig(const Table& agendas);

// Declares the fields of the appointment book's day table and its index on Hora; leaves it open and
// empty, ordered by that index.
void DeclareAgendaFields(Table& table);

// The records of a day table in its visible order, as the grid reads them.
std::vector<Appointment> ReadAppointments(Table& table);

} // namespace orvalis
