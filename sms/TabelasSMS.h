#pragma once

namespace orvalis {

class Table;

// The send list: one row per appointment, ordered by agenda, date and time; left closed until a list is
// prepared.
void DeclareSMSFields(Table& tbSMS);

// The send log: its 21 stored fields in file order with the three calculated ones among them; open and
// empty, in the order the records were added.
void DeclareEnvioFields(Table& tbEnvio);

} // namespace orvalis
