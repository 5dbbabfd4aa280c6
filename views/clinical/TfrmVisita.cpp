/*
 * Loads one day's visits into tbVisita and narrows them in memory by doctor and health plan. The
 * constructor declares the grid fields and sets cmData to the start of today; FormCreate then
 * fills the plan and doctor lists and loads the day. The arrow, today and yesterday actions go
 * through MudarData, which reloads through acAtualizarExecute and then reapplies the filters in
 * AplicarFiltros; the doctor and plan combos only refilter. For each row, tbVisitaCalcFields fills
 * the formatted date and the doctor's user name from dm_.tbUsuario.
 */
#include "views/clinical/TfrmVisita.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/DateRoutines.h"
#include "core/Text.h"
#include "views/clinical/FieldDeclaration.h"

#include <cmath>

namespace orvalis {

TfrmVisita::TfrmVisita(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes)
    : dm_(dm), ui_(ui), pacientes_(pacientes) {
    // Calculated fields such as this one and Medico are filled per row by tbVisitaCalcFields.
    DeclareField(tbVisita, "DataFormatada", FieldType::Date, 0, "Data", FieldKind::Calculated);
    DeclareField(tbVisita, "CodPaciente", FieldType::Integer, 0, "N\xFAm");
    DeclareField(tbVisita, "Paciente.Nome", FieldType::String, 50, "Nome");
    DeclareField(tbVisita, "convenio.nomeconvenio", FieldType::String, 29, "Categoria");
    DeclareField(tbVisita, "Medico", FieldType::String, 8,
                 "M\xE9"
                 "dico",
                 FieldKind::Calculated);
    DeclareField(tbVisita, "TipoConsulta", FieldType::String, 15, "Tipo");
    DeclareField(tbVisita, "DeveGuia", FieldType::String, 15, "Deve");
    DeclareField(tbVisita, "Atendente", FieldType::String, 8, "Atendente");
    // Hidden text field that is the source of DataFormatada.
    DeclareField(tbVisita, "DataConsulta", FieldType::String, 10, "").def().visible = false;
    // Hidden field used by the doctor filter and to look up the doctor's user name.
    DeclareField(tbVisita, "CodMedico", FieldType::SmallInt, 0, "").def().visible = false;
    tbVisita.setOnCalcFields([this](Table& t) { tbVisitaCalcFields(t); });
    tbVisita.open();
    tbConvenio.addField("CodConvenio", FieldType::Integer);
    tbConvenio.addField("NomeConvenio", FieldType::String, 30);
    // tbConvenio is walked in this index's order, so the plan list in FormCreate comes out in name
    // order regardless of case.
    tbConvenio.addIndex({.name = "PorNome", .fields = "NomeConvenio", .caseInsensitive = true});
    tbConvenio.setIndexName("PorNome");
    tbConvenio.open();
    // The order combo's positions match kOrdens, which cmOrdemChange indexes by itemIndex.
    for (const auto& [ordem, field] : kOrdens)
        cmOrdem.items.emplace_back(ordem);
    cmOrdem.itemIndex = 0;
    // floor drops the time of day, e.g. 45123.75 becomes 45123, so cmData starts at midnight.
    cmData = DateTime(std::floor(agora().days));
}

void TfrmVisita::FormCreate() {
    static constexpr const char* kConvenios = "Select CodConvenio,NomeConvenio from Convenio";
    // The day's visits do not depend on the health plans: both go out together.
    const auto antecipadas = dm_.AnteciparComandos({{"SQL", kConvenios}, {"SQL", ConsultaDoDia()}});
    // The plan list is rebuilt only when the load succeeds; kTodos at position 0 means no plan
    // filter.
    if (dm_.LoadResultTable("SQL", kConvenios, "", &tbConvenio, false, true)) {
        cmConvenio.items = {kTodos};
        for (tbConvenio.first(); !tbConvenio.eof(); tbConvenio.next())
            cmConvenio.items.push_back(tbConvenio.fieldByName("NomeConvenio").asString());
        cmConvenio.itemIndex = 0;
    }
    // These two settings decide in PreencherMedicos whether a logged-in doctor sees every doctor.
    compartilhaFicha = dm_.ConfiguracaoSim("CompartilhaFicha");
    verEsperaTodos = dm_.ConfiguracaoSim("PERMISSAO_MEDICO_VER_ESPERA_TODOS");
    PreencherMedicos();
    acAtualizarExecute();
}

void TfrmVisita::PreencherMedicos() {
    const LoginState& login = dm_.login();
    cmMedico = {};
    // Non-doctors, and doctors when both settings are on, get the full list; any other doctor gets
    // only his own user name.
    if (!login.Medico || (compartilhaFicha && verEsperaTodos)) {
        cmMedico.items.emplace_back(kTodos);
        const Table& usuarios = dm_.tbUsuario;
        const Field& codigo = usuarios.fieldByName("Codigo");
        const Field& medico = usuarios.fieldByName("Medico");
        for (const std::uint32_t row : usuarios.recordOrder()) {
            const FieldValue isMedico = medico.valueAtRow(row);
            const FieldValue name = codigo.valueAtRow(row);
            // A user counts only when his Medico flag is a true Boolean and his Codigo is text;
            // null or other kinds are skipped.
            if (isMedico.kind() == FieldValue::Kind::Boolean && isMedico.boolean() && name.isText())
                cmMedico.items.push_back(name.text());
        }
        SortItems(cmMedico.items);
        cmMedico.itemIndex = 0;
        // A doctor shown the full list starts on his own name.
        if (login.Medico) cmMedico.selectText(login.Usuario);
    } else {
        cmMedico.items = {login.Usuario};
        cmMedico.itemIndex = 0;
    }
}

std::string TfrmVisita::ConsultaDoDia() const {
    // The left outer joins keep visits that have no matching patient or plan, with those names
    // null; the day is quoted as dd/mm/yyyy.
    return "Select DataConsulta,CodPaciente,CodMedico,TipoConsulta,DeveGuia,Atendente,Paciente.Nome,"
           "Convenio.NomeConvenio from Consulta left outer join paciente on "
           "consulta.codpaciente=paciente.codpaciente left outer join convenio on "
           "consulta.convenio=convenio.codconvenio where dataconsulta=" +
           SqlLiteral(FormatDateTime("dd/mm/yyyy", cmData));
}

void TfrmVisita::acAtualizarExecute() {
    if (!dm_.LoadResultTable("SQL", ConsultaDoDia(), "", &tbVisita, false, true)) {
        // The date box already shows the new day: the old day's visits must not stand under it.
        tbVisita.emptyTable();
        statQuantidade = kQuantidade;
        return;
    }
    // Reapplies the doctor and plan choices to the new rows and updates the count.
    AplicarFiltros();
}

void TfrmVisita::MudarData(DateTime day) {
    cmData = day;
    cmDataChange();
}

void TfrmVisita::cmDataChange() {
    acAtualizarExecute();
}

void TfrmVisita::acEsquerdaExecute() {
    // Steps a whole day and keeps cmData's time part.
    MudarData(DateTime(cmData.days - 1));
}

void TfrmVisita::acDireitaExecute() {
    MudarData(DateTime(cmData.days + 1));
}

void TfrmVisita::cmHojeClick() {
    // agora() carries a time of day, but the query formats only the date, so the whole day is
    // still loaded.
    MudarData(agora());
}

void TfrmVisita::cmOntemClick() {
    MudarData(DateTime(agora().days - 1));
}

void TfrmVisita::cmMedicoChange() {
    AplicarFiltros();
}

void TfrmVisita::cmConvenioChange() {
    AplicarFiltros();
}

void TfrmVisita::AplicarFiltros() {
    // Stays empty when the chosen name matches no user or that user's CodMedico is not an integer;
    // the doctor test then compares against an empty string.
    std::string codMedico;
    const Table& usuarios = dm_.tbUsuario;
    const std::string medico = cmMedico.text();
    for (const std::uint32_t row : usuarios.recordOrder()) {
        const FieldValue name = usuarios.fieldByName("Codigo").valueAtRow(row);
        // Case-insensitive match; the first matching user wins.
        if (name.isText() && SameText1252(name.text(), medico)) {
            const FieldValue code = usuarios.fieldByName("CodMedico").valueAtRow(row);
            if (code.kind() == FieldValue::Kind::Integer) codMedico = std::to_string(code.integer());
            break;
        }
    }
    // Turned off first, so choosing kTodos in both combos leaves no old predicate active.
    tbVisita.setFiltered(false);
    const std::string convenio = cmConvenio.text();
    const bool porConvenio = convenio != kTodos;
    const bool porMedico = medico != kTodos;
    if (porConvenio || porMedico) {
        // The strings and flags are captured by value, so each change of choice needs a new call.
        tbVisita.setFilterRecord([=](Table& t) {
            // The plan name must equal the combo text exactly.
            if (porConvenio && t.fieldByName("convenio.nomeconvenio").asString() != convenio) return false;
            return !porMedico || t.fieldByName("CodMedico").asString() == codMedico;
        });
        tbVisita.setFiltered(true);
    }
    // recordCount is read after filtering, so the status shows only the visits that pass.
    if (tbVisita.isOpen()) {
        tbVisita.first();
        statQuantidade = std::to_string(tbVisita.recordCount()) + " pacientes";
    }
}

void TfrmVisita::cmOrdemChange() {
    // An index out of range, such as -1, leaves the order unchanged; index 1, for example, sorts
    // by Paciente.Nome.
    if (cmOrdem.itemIndex >= 0 && cmOrdem.itemIndex < static_cast<int>(kOrdens.size()))
        tbVisita.setIndexFieldNames(kOrdens[static_cast<std::size_t>(cmOrdem.itemIndex)].second);
}

void TfrmVisita::tbVisitaCalcFields(Table& table) {
    try {
        // The stored text is reordered by YmdToDmy and then parsed by DmyToDate.
        table.fieldByName("DataFormatada")
            .setAsDateTime(DmyToDate(YmdToDmy(table.fieldByName("DataConsulta").asString())));
    } catch (const ConversionError&) {
        // A visit without a readable date keeps its row, with the date left empty.
    }
    const Field& codMedico = table.fieldByName("CodMedico");
    // A visit without a doctor code keeps Medico empty.
    if (codMedico.isNull()) return;
    const Table& usuarios = dm_.tbUsuario;
    const FieldValue wanted = FieldValue::Integer(codMedico.asInteger());
    // The first user whose CodMedico equals the visit's code gives Medico; with no match, Medico
    // stays empty.
    for (const std::uint32_t row : usuarios.recordOrder()) {
        if (usuarios.fieldByName("CodMedico").valueAtRow(row) == wanted) {
            table.fieldByName("Medico").setValue(usuarios.fieldByName("Codigo").valueAtRow(row));
            return;
        }
    }
}

void TfrmVisita::acFichaPacienteExecute() {
    // Nothing opens when the list is empty or every row is filtered out.
    if (!tbVisita.hasCurrent()) return;
    AbrirFichaPaciente(pacientes_, ui_, static_cast<int>(tbVisita.fieldByName("CodPaciente").asInteger()));
}

} // namespace orvalis
