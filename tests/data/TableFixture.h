#pragma once

#include "data/Table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvalis::testing {

// A small open table of people: Codigo (integer), Nome (string 20), Nascimento (date), Ativo (boolean).
inline void DefinePeople(Table& t) {
    t.addField("Codigo", FieldType::Integer);
    t.addField("Nome", FieldType::String, 20, "Nome completo");
    t.addField("Nascimento", FieldType::Date);
    t.addField("Ativo", FieldType::Boolean);
    t.open();
}

inline void AddPerson(Table& t, std::int64_t codigo, std::string nome, const std::string& nascimento = {}) {
    t.append();
    t.fieldByName("Codigo").setAsInteger(codigo);
    t.fieldByName("Nome").setAsString(nome);
    t.fieldByName("Nascimento").setAsString(nascimento);
    t.post();
}

// The Codigo of every visible record, in visible order, walked with first/next as a view would.
inline std::vector<std::int64_t> VisibleCodes(Table& t, const std::string& field = "Codigo") {
    std::vector<std::int64_t> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.fieldByName(field).asInteger());
    return out;
}

} // namespace orvalis::testing
