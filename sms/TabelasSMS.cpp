/*
 * Declares the fields of the send list and the send log from compact lists of rows. Declare turns
 * each Campo row into one FieldDef in list order, and that order becomes the table's field order.
 * Rows marked kCalc become calculated fields and all others stored data. The send list then gets
 * its index on agenda, date and hour, while the send log is opened at once, so the two tables end
 * up in different states.
 */
#include "sms/TabelasSMS.h"

#include "data/Table.h"

namespace orvalis {
namespace {

// One field as the lists below write it: name, type, stored size (0 for the date, integer and memo
// fields), label, display width and whether it is shown.
struct Campo {
    const char* name;
    FieldType type;
    int size;
    const char* label;
    int width;
    bool visible;
    // Most rows omit this, so they are stored data fields.
    FieldKind kind = FieldKind::Data;
};

// Adds one field per entry, keeping the list's order.
void Declare(Table& table, std::initializer_list<Campo> campos) {
    for (const Campo& c : campos)
        table.addField(FieldDef{.name = c.name,
                                .type = c.type,
                                .size = c.size,
                                .label = c.label,
                                .displayWidth = c.width,
                                .visible = c.visible,
                                .kind = c.kind});
}

// Short names so that most rows of the lists fit on one line.
constexpr FieldKind kCalc = FieldKind::Calculated;
constexpr FieldType kText = FieldType::String;

} // namespace

// The nine shown fields come first and the nine hidden ones after; HoraEx and SucessoString are
// calculated and the other sixteen are stored.
void DeclareSMSFields(Table& t) {
    Declare(t, {
                   {"NomeAgenda", kText, 8, "Agenda", 8, true},
                   {"Data", FieldType::Date, 0, "Data", 10, true},
                   {"HoraEx", kText, 5, "Hora", 5, true, kCalc},
                   {"NomePaciente", kText, 50, "Nome", 50, true},
                   {"Telefone", kText, 15, "Telefone 1", 15, true},
                   {"Telefone2", kText, 15, "Telefone 2", 15, true},
                   {"Tipo", kText, 15, "Tipo", 15, true},
                   {"CodAgendamento", FieldType::Integer, 0,
                    "C\xF3"
                    "digo",
                    10, true},
                   {"SucessoString", kText, 3, "Sucesso", 3, true, kCalc},
                   {"CodPaciente", FieldType::Integer, 0, "", 10, false},
                   {"PacienteConfirmado", kText, 1, "", 1, false},
                   {"NomeConvenio", kText, 30, "", 30, false},
                   {"NomeMedico", kText, 40, "", 40, false},
                   {"Atendente", kText, 8, "", 8, false},
                   {"Hora", kText, 5, "", 5, false},
                   {"Observacao", FieldType::Memo, 0, "", 10, false},
                   {"Especialidade", kText, 40, "", 40, false},
                   {"Sucesso", kText, 1, "", 1, false},
               });
    // The index uses Hora, the hidden stored time, not the calculated HoraEx that is shown.
    t.setIndexFieldNames("NomeAgenda;Data;Hora");
}

// All sixteen stored fields of the send list appear here too, sometimes with another width
// (NomePaciente shows 30 instead of 50). The log's own stored fields are the send time, the phone
// and text sent, the status and TipoEnviada. Eight fields are shown.
void DeclareEnvioFields(Table& t) {
    Declare(t, {
                   {"DataHoraEnvio", FieldType::DateTime, 0, "Data envio", 18, true},
                   {"NomeAgenda", kText, 8, "Agenda", 8, true},
                   {"NomePaciente", kText, 50, "Nome", 30, true},
                   {"TelefoneEnviado", kText, 15, "Telefone enviado", 15, true},
                   {"TextoEnviado", FieldType::Memo, 0, "Texto enviado", 20, true},
                   {"QuantidadeCaracteres", FieldType::Integer, 0, "Tam.", 4, true, kCalc},
                   {"SucessoString", kText, 3, "Sucesso", 3, true, kCalc},
                   {"StatusEnvio", FieldType::Memo, 0, "Status", 32, true},
                   {"Creditos", FieldType::Integer, 0,
                    "Cr\xE9"
                    "ditos",
                    10, false, kCalc},
                   {"Sucesso", kText, 1, "", 1, false},
                   {"Data", FieldType::Date, 0, "DataAgenda", 10, false},
                   {"Hora", kText, 5, "HoraAgenda", 5, false},
                   {"NomeMedico", kText, 40,
                    "M\xE9"
                    "dico",
                    25, false},
                   {"CodPaciente", FieldType::Integer, 0,
                    "C\xF3"
                    "d paciente",
                    10, false},
                   {"CodAgendamento", FieldType::Integer, 0,
                    "C\xF3"
                    "digo agendamento",
                    10, false},
                   {"NomeConvenio", kText, 30, "", 30, false},
                   {"Telefone", kText, 15, "", 15, false},
                   {"Telefone2", kText, 15, "", 15, false},
                   {"Tipo", kText, 15, "", 15, false},
                   {"PacienteConfirmado", kText, 1, "", 1, false},
                   {"Atendente", kText, 8, "", 8, false},
                   {"Observacao", FieldType::Memo, 0, "", 10, false},
                   {"Especialidade", kText, 40, "", 40, false},
                   {"TipoEnviada", kText, 1, "", 1, false},
               });
    t.open();
}

} // namespace orvalis
