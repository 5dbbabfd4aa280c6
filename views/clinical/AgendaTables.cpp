/*
 * Turns an agenda list row and an appointment day table into the plain values the day grid is
 * built from. ReadAgendaConfig copies the current agenda row's schedule texts. DeclareAgendaFields
 * sets up a day table's fields and its Hora index, then opens it. ReadAppointments walks that
 * table from its first to its last record into Appointment values, each tagged with its physical
 * row. ReadAppointments looks fields up by the names DeclareAgendaFields declares, so renaming a
 * field means changing both.
 */
#include "views/clinical/AgendaTables.h"

#include "data/Table.h"

namespace orvalis {

// A field the table lacks and a table with no current record both give an empty string instead of
// a read, so optional schedule columns can be read unchecked.
std::string TextOrEmpty(const Table& table, const char* field) {
    const Field* f = table.findField(field);
    return f && table.hasCurrent() ? f->asString() : std::string();
}

AgendaConfig ReadAgendaConfig(const Table& agendas) {
    // Field names of the weekday schedules in the order of AgendaConfig::semana, Sunday first, so
    // index day means the same weekday that DayScheduleText looks up.
    static constexpr std::array<const char*, 7> kWeekdays = {"Domingo", "Segunda", "Terca", "Quarta",
                                                             "Quinta",  "Sexta",   "Sabado"};
    AgendaConfig c;
    c.DiasTrabalho = TextOrEmpty(agendas, "DiasTrabalho");
    c.InicioManha = TextOrEmpty(agendas, "InicioManha");
    c.FimManha = TextOrEmpty(agendas, "FimManha");
    c.IntervaloManha = TextOrEmpty(agendas, "IntervaloManha");
    c.InicioTarde = TextOrEmpty(agendas, "InicioTarde");
    c.FimTarde = TextOrEmpty(agendas, "FimTarde");
    c.IntervaloTarde = TextOrEmpty(agendas, "IntervaloTarde");
    c.InicioNoite = TextOrEmpty(agendas, "InicioNoite");
    c.FimNoite = TextOrEmpty(agendas, "FimNoite");
    c.IntervaloNoite = TextOrEmpty(agendas, "IntervaloNoite");
    // semana and kWeekdays both hold seven entries, so every weekday is read. A weekday field the
    // table lacks stays empty, which DayScheduleText treats as the general schedule.
    for (std::size_t day = 0; day < c.semana.size(); ++day)
        c.semana[day] = TextOrEmpty(agendas, kWeekdays[day]);
    return c;
}

void DeclareAgendaFields(Table& table) {
    constexpr FieldType S = FieldType::String;
    constexpr FieldType Small = FieldType::SmallInt;
    constexpr FieldType I = FieldType::Integer;
    const struct {
        const char* name;
        FieldType type;
        int size;
    } fields[] = {
        {"Data", S, 8},
        {"Hora", S, 5},
        {"NomePaciente", S, 40},
        {"Atendente", S, 8},
        {"PacienteConfirmado", S, 1},
        {"TemObs", S, 1},
        {"Convenio", Small, 0},
        {"TemFicha", Small, 0},
        {"Tipo", S, 13},
        {"HoraChegada", Small, 0},
        {"CodPaciente", I, 0},
        {"Efetivada", S, 1},
        {"Telefone", S, 15},
        {"UsrMarcacao", S, 8},
        {"DtMarcacao", S, 8},
        {"HoraMarcacao", S, 5},
        {"UsrConfirmacao", S, 8},
        {"DtConfirmacao", S, 8},
        {"HoraConfirmacao", S, 5},
        {"DtUltimaAlteracao", S, 8},
        {"HoraUltimaAlteracao", S, 5},
        {"CodAgendamento", I, 0},
        {"NomeAgenda", S, 8},
        {"EnviarSMS", S, 1},
        {"Filler", S, 87},
        {"Observacao", FieldType::Memo, 0},
        {"Convenio.NomeConvenio", S, 30},
    };
    for (const auto& f : fields)
        table.addField(f.name, f.type, f.size);
    // The Hora index is declared and made current before open, so the table opens ordered by time:
    // the ascending Hora order that DaySlotGrid::Build expects.
    table.addIndex({.name = "IndexHora", .fields = "Hora"});
    table.setIndexName("IndexHora");
    table.open();
}

std::vector<Appointment> ReadAppointments(Table& table) {
    std::vector<Appointment> out;
    // A closed table gives no appointments instead of looking up fields it may not have.
    if (!table.isOpen()) return out;
    out.reserve(table.recordCount());
    // Each field is looked up once, before the loop, and is read again on every pass, so each
    // Appointment takes the values of the record just reached.
    const Field& hora = table.fieldByName("Hora");
    const Field& nome = table.fieldByName("NomePaciente");
    const Field& observacao = table.fieldByName("Observacao");
    const Field& telefone = table.fieldByName("Telefone");
    const Field& convenio = table.fieldByName("Convenio.NomeConvenio");
    const Field& tipo = table.fieldByName("Tipo");
    const Field& temFicha = table.fieldByName("TemFicha");
    const Field& atendente = table.fieldByName("Atendente");
    const Field& confirmado = table.fieldByName("PacienteConfirmado");
    const Field& efetivada = table.fieldByName("Efetivada");
    // Controls stay disabled while first and next move through every record, and are enabled again
    // only after the last one.
    table.disableControls();
    for (table.first(); !table.eof(); table.next()) {
        // TemFicha is narrowed to int, which DaySlotGrid::Place compares with -1. currentRow
        // becomes the record so a grid row can lead back to its appointment.
        out.push_back({hora.asString(), nome.asString(), observacao.asString(), telefone.asString(),
                       convenio.asString(), tipo.asString(), static_cast<int>(temFicha.asInteger()),
                       atendente.asString(), confirmado.asString(), efetivada.asString(),
                       static_cast<std::uint32_t>(table.currentRow())});
    }
    table.enableControls();
    return out;
}

} // namespace orvalis
