#pragma once

#include "DbWriter.h"

#include <string>
#include <vector>

namespace orvalis::demo {

// Names of the tables that exist once per agenda (AGENDA_<name>), per user (Telefone_<user>) and
// per doctor (Medicamento_<user>, InfoMedicamento_<user>).
struct SchemaNames {
    std::vector<std::string> agendas;
    std::vector<std::string> users;
    std::vector<std::string> doctors;
};

// Creates every table and index of the office database. Declared types follow SCHEMA.md, since the
// service writes result headers from them.
void CreateOfficeSchema(DbWriter& db, const SchemaNames& names);

} // namespace orvalis::demo
