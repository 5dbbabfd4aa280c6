/*
 * Declares the fields of the patient window's tables. Some are stored fields with sizes and
 * labels. Others are marked as calculated, and some are declared but hidden from display. Each
 * Declare function adds every field and then calls open(). Hide looks a field up by name, so it
 * runs only after that field has been added.
 */
#include "views/clinical/PacienteTables.h"

#include "data/Table.h"

#include <initializer_list>

namespace orvalis {

namespace {

// One stored field for AddFields; size stays 0 for types that take no length.
struct Declared {
    const char* name;
    FieldType type;
    int size = 0;
};

// Fields are added in list order and get no label.
void AddFields(Table& table, std::initializer_list<Declared> fields) {
    for (const Declared& f : fields)
        table.addField(f.name, f.type, f.size);
}

// Returns the new field so a caller can keep adjusting its definition.
Field& AddCalculated(Table& table, const char* name, FieldType type, int size = 0, const char* label = "") {
    return table.addField(
        FieldDef{.name = name, .type = type, .size = size, .label = label, .kind = FieldKind::Calculated});
}

// Only the definition's visible flag changes; the field stays declared.
void Hide(Table& table, const char* name) {
    table.fieldByName(name).def().visible = false;
}

// Short type aliases keep the long field lists below readable.
constexpr FieldType S = FieldType::String;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType Small = FieldType::SmallInt;
constexpr FieldType F = FieldType::Float;

} // namespace

// Only this table and DeclareVisitaFields give labels to their shown columns.
void DeclarePacienteFields(Table& table) {
    table.addField("CodPaciente", I, 0,
                   "C\xF3"
                   "digo");
    table.addField("Nome", S, 50);
    // The shown birth date is a calculated field, while the stored MesDiaNascimento and
    // AnoNascimento texts are hidden.
    AddCalculated(table, "DataNascimento", FieldType::Date, 0, "Nascimento");
    table.addField("Mae", S, 40,
                   "Nome da m\xE3"
                   "e");
    table.addField("MesDiaNascimento", S, 4);
    table.addField("AnoNascimento", S, 4);
    // Hidden after both are added, since Hide finds them by name.
    Hide(table, "MesDiaNascimento");
    Hide(table, "AnoNascimento");
    table.open();
}

// Only stored fields, in list order; the calculated fields are appended after all of them.
void DeclarePacienteAtualFields(Table& table) {
    AddFields(table, {{"CodPaciente", I},
                      {"Nome", S, 50},
                      {"DtEntrada", S, 8},
                      {"DtUltimaConsulta", S, 8},
                      {"DtRetorno", S, 8},
                      {"AnoNascimento", S, 4},
                      {"MesDiaNascimento", S, 4},
                      {"CodMedico", Small},
                      {"NomeFonetico", S, 30},
                      {"Sexo", S, 1},
                      {"Cor", Small},
                      {"EstadoCivil", Small},
                      {"Endereco", S, 80},
                      {"Estado", S, 2},
                      {"Cidade", S, 20},
                      {"CEP", S, 8},
                      {"Fone", S, 14},
                      {"TipoFone", S, 1},
                      {"Profissao", S, 40},
                      {"Procedencia", S, 30},
                      {"Naturalidade", S, 28},
                      {"Pai", S, 30},
                      {"Mae", S, 30},
                      {"Conjuge", S, 40},
                      {"ProfConjuge", S, 40},
                      {"TemLembrete", S, 1},
                      {"TemObs", S, 1},
                      {"Medico", S, 42},
                      {"NomeUsrMedico", S, 8},
                      {"FoneIndicacao", S, 15},
                      {"CodConvenio", Small},
                      {"ValorPagar", F},
                      {"ValorPago", F},
                      {"HoraMarcada", S, 5},
                      {"NVisitas", Small},
                      {"UltimoAtendimento", S, 5},
                      {"FoneAdicional", S, 15},
                      {"TipoFoneAdicional", S, 1},
                      {"RecadoCom", S, 10},
                      {"PacienteInternado", S, 1},
                      {"TemFoto", S, 1},
                      {"TemInfoClinicas", S, 1},
                      {"CodigoPrimeiroMedico", Small},
                      {"EspecialidadeFicha", Small},
                      {"EnviarMalaDireta", S, 1},
                      {"FotoFicha", Small},
                      {"UltimaAlteracao", S, 13},
                      {"Filler", S, 8},
                      {"NomeConvenio", S, 30}});
    // The four date-typed calculated fields come after the stored text dates of eight characters.
    for (const char* date : {"DataNascimentoFormatada", "DataEntradaFormatada", "DataUltimaConsultaFormatada",
                             "DataRetornoFormatada"})
        AddCalculated(table, date, FieldType::Date);
    // The two formatted texts sit alongside the numeric Cor and EstadoCivil fields.
    AddCalculated(table, "CorFormatada", S, 10);
    AddCalculated(table, "EstadoCivilFormatado", S);
    table.open();
}

// Stored fields only, with no calculated or hidden ones.
void DeclareGuiaFields(Table& table) {
    AddFields(table, {{"CodPaciente", I},
                      {"DtConsulta", S, 8},
                      {"NomeSegurado", S, 50},
                      {"Matricula", S, 25},
                      {"Validade", S, 10},
                      {"Documento", S, 20},
                      {"CPF", S, 20},
                      {"EMail", S, 40},
                      {"AlteracaoPaciente", S, 13},
                      {"Plano", S, 20},
                      {"SaldoFisioterapia", Small},
                      {"Saldo", I},
                      {"SenhaSite", S, 10},
                      {"Filler", S, 143}});
    table.open();
}

// The labelled columns come first. DataConsulta, Convenio and CodMedico are stored but hidden.
void DeclareVisitaFields(Table& table) {
    AddCalculated(table, "DataFormatada", FieldType::Date, 0, "Data");
    table.addField("HoraConsulta", S, 5, "Hora");
    table.addField("TipoConsulta", S, 15, "Tipo");
    table.addField("Deveguia", S, 15, "Deve");
    AddCalculated(table, "Medico", S, 8, "Medico");
    table.addField("Atendente", S, 8, "Atendente");
    table.addField("DataConsulta", S, 8);
    table.addField("Convenio", I);
    table.addField("CodMedico", I);
    // The dotted name is declared as one plain field name, under the label "Categoria".
    table.addField("Convenio.NomeConvenio", S, 30, "Categoria");
    for (const char* hidden : {"DataConsulta", "Convenio", "CodMedico"})
        Hide(table, hidden);
    table.open();
}

} // namespace orvalis
