#pragma once

namespace orvalis {

class Table;

// The declared fields of the patient window's tables, in the order the window shows them. Each leaves
// the table open and empty.
void DeclarePacienteFields(Table& table);
void DeclarePacienteAtualFields(Table& table);
void DeclareGuiaFields(Table& table);
void DeclareVisitaFields(Table& table);

} // namespace orvalis
