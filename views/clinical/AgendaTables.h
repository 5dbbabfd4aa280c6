#pragma once

#include "views/clinical/DaySlotGrid.h"

#include <vector>

namespace orvalis {

class Table;

// Declares the fields of the appointment book's day table and its index on Hora; leaves it open and
// empty, ordered by that index.
void DeclareAgendaFields(Table& table);

// The records of a day table in its visible order, as the grid reads them.
std::vector<Appointment> ReadAppointments(Table& table);

} // namespace orvalis
