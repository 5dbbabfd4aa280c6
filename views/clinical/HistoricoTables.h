#pragma once

#include <string>
#include <string_view>

namespace orvalis {

class Table;

// The clinical history as the patient window keeps it: the entries (dated records in a form
// layout) and their attributes, filled from the raw rows of the office's `historico` table.

// Each leaves the table open, empty and sorted: entries by Data and Posicao, attributes by Data,
// Posicao and PosicaoAtributo.
void DeclareCabecalhoFields(Table& tbCabecalho);
void DeclareAtributoFields(Table& tbAtributo);

// The title with every "#" taken out and one leading space for each, at most 20.
std::string TituloIndentado(std::string_view atributo);

// Adds every row of the raw history to the entries (rows whose Atributo starts with "@") or to the
// attributes (all others), in the order received. A column the answer lacks reads as empty.
void PreencherHistorico(Table& tbHistorico, Table& tbCabecalho, Table& tbAtributo);

} // namespace orvalis
