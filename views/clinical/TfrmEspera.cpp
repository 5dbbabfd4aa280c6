/*
 * Waiting room list. The constructor declares the fields; tbEsperaCalcFields fills two calculated
 * ones from the clock and the birth date. FormCreate asks for both server answers ahead of time,
 * then loads the list names into cmMedico, picks one and loads the patients. AplicarFiltro limits
 * the rows to the chosen list unless kTodos is selected. Every server call goes through Chamar,
 * which shows a wait cursor and turns a RemoteError into a message.
 */
#include "views/clinical/TfrmEspera.h"

#include "core/Cp1252.h"
#include "core/DateRoutines.h"
#include "core/Text.h"
#include "remote/RemoteError.h"
#include "views/clinical/FieldDeclaration.h"

#include <algorithm>
#include <cmath>

namespace orvalis {

namespace {

// Ages count 365 days per year and ignore leap days.
constexpr int kDaysPerYear = 365;
// Only the first five characters of SecondsToTime's text are kept.
constexpr std::size_t kTempoEsperaSize = 5;

} // namespace

TfrmEspera::TfrmEspera(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes)
    : dm_(dm), ui_(ui), pacientes_(pacientes) {
    DeclareField(tbEspera, "Hora", FieldType::String, 5, "Hora chegada");
    DeclareField(tbEspera, "TempoEspera", FieldType::String, 5, "Tempo de espera", FieldKind::Calculated);
    DeclareField(tbEspera, "HoraMarcada", FieldType::String, 5, "Hora marcada");
    DeclareField(tbEspera, "Medico", FieldType::String, 8,
                 "M\xE9"
                 "dico");
    DeclareField(tbEspera, "Tipo", FieldType::String, 20, "Tipo");
    DeclareField(tbEspera, "IdadePaciente", FieldType::String, 10, "Idade", FieldKind::Calculated);
    DeclareField(tbEspera, "Paciente", FieldType::String, 50, "Paciente");
    DeclareField(tbEspera, "CodPaciente", FieldType::Integer, 0, "").def().visible = false;
    DeclareField(tbEspera, "DtNascimento", FieldType::Date, 0, "").def().visible = false;
    // The health plan, when the relay sends it with the waiting patients.
    DeclareField(tbEspera, "Convenio", FieldType::String, 29, "Convenio");
    // Registered before open(), so the calculated fields are set for each record.
    tbEspera.setOnCalcFields([this](Table& t) { tbEsperaCalcFields(t); });
    // Rows are ordered by arrival until cmOrdem picks another order.
    tbEspera.setIndexFieldNames("Hora");
    tbEspera.open();
}

// Only RemoteError is caught, and the wait cursor lasts only for the call.
std::optional<ClasseResultado> TfrmEspera::Chamar(const std::function<ClasseResultado()>& call) {
    try {
        WaitCursor wait(ui_);
        return call();
    } catch (const RemoteError& e) {
        ui_.showMessage("Erro ao acessar servidor: " + std::string(e.what()), Ui::MessageKind::Error);
        return std::nullopt;
    }
}

void TfrmEspera::FormCreate() {
    const LoginState& login = dm_.login();
    const std::string pwd(TdmArquivo::kPWD);
    const std::string origem(TdmArquivo::kOrigem);
    // The waiting patients do not depend on the lists' names: both go out together.
    const auto antecipadas = dm_.Antecipar(
        {dm_.servicos().PrepararListasEsperaUsuario(login.NS, login.Usuario, pwd, origem, 0,
                                                    dm_.taskExpiry()),
         dm_.servicos().PrepararListaEspera(login.NS, login.Usuario, pwd, origem, "", 1, dm_.taskExpiry())});
    LerListas();
    // A doctor sees their own list. Others get the first item, or -1 when there are none.
    if (login.Medico)
        cmMedico.selectText(login.Usuario);
    else
        cmMedico.itemIndex = cmMedico.items.empty() ? -1 : 0;
    acAtualizarExecute();
}

void TfrmEspera::LerListas() {
    const LoginState& login = dm_.login();
    const auto result = Chamar([&] {
        return dm_.servicos().ConsumidorEsperaObterListasEsperaUsuario(
            login.NS, login.Usuario, std::string(TdmArquivo::kPWD), std::string(TdmArquivo::kOrigem), 0,
            dm_.taskExpiry());
    });
    if (!result) return;
    // A nonzero Status carries the error text in Resultado.
    if (result->Status != 0) {
        ui_.showMessage(result->Resultado, Ui::MessageKind::Error);
        return;
    }
    std::vector<std::string> names = TextLines(result->Resultado);
    // The answer's first line is not a list name.
    if (!names.empty()) names.erase(names.begin());
    // kTodos is added only when there are two or more lists, and it is sorted with them.
    if (names.size() > 1) names.emplace_back(kTodos);
    SortItems(names);
    cmMedico.items = std::move(names);
}

void TfrmEspera::acAtualizarExecute() {
    const LoginState& login = dm_.login();
    const auto result = Chamar([&] {
        return dm_.servicos().ConsumidorEsperaObterListaEspera(
            login.NS, login.Usuario, std::string(TdmArquivo::kPWD), std::string(TdmArquivo::kOrigem), "", 1,
            dm_.taskExpiry());
    });
    // A failed call keeps the previous rows, but the filter is still reapplied.
    if (result) dm_.LoadResultTable("", "", "", &tbEspera, false, true, *result);
    AplicarFiltro();
}

void TfrmEspera::cmMedicoChange() {
    AplicarFiltro();
}

void TfrmEspera::AplicarFiltro() {
    // Unfiltered first, so the previous predicate never lingers when kTodos is chosen.
    tbEspera.setFiltered(false);
    const std::string lista = cmMedico.text();
    if (lista != kTodos) {
        const std::string wanted = UpperCase1252(lista);
        // An exact comparison against the upper-cased list name.
        tbEspera.setFilterRecord([wanted](Table& t) { return t.fieldByName("Medico").asString() == wanted; });
        tbEspera.setFiltered(true);
    }
    // The count is taken only on an open table.
    if (tbEspera.isOpen()) {
        tbEspera.first();
        statQuantidade = std::to_string(tbEspera.recordCount()) + " pacientes";
    }
}

void TfrmEspera::cmOrdemChange() {
    // Index 1 orders by HoraMarcada; any other index orders by Hora.
    tbEspera.setIndexFieldNames(cmOrdem.itemIndex == 1 ? "HoraMarcada" : "Hora");
}

void TfrmEspera::tbEsperaCalcFields(Table& table) {
    const DateTime now = agora();
    // Example: at 10:30, an arrival at 10:05 gives 1500 seconds.
    const std::int64_t waited =
        TimeToSeconds(FormatDateTime("hh:nn", now)) - TimeToSeconds(table.fieldByName("Hora").asString());
    // An arrival after our clock's minute (the office's clock runs ahead) has just arrived: a negative
    // difference would read as "-0:-5".
    table.fieldByName("TempoEspera")
        .setAsString(SecondsToTime(std::max<std::int64_t>(waited, 0)).substr(0, kTempoEsperaSize));
    // A missing birth date counts from day zero, as the office's own program does.
    const Field& nascimento = table.fieldByName("DtNascimento");
    // Example: a birth 10000 days before now gives 10000 / 365 = 27 years.
    const double born = nascimento.isNull() ? 0.0 : nascimento.asDateTime().days;
    const auto days = static_cast<std::int64_t>(std::trunc(now.days - born));
    table.fieldByName("IdadePaciente").setAsString(std::to_string(days / kDaysPerYear));
}

void TfrmEspera::AtualizarTempos() {
    // Recomputes every row's waiting time and age against the current clock.
    tbEspera.refreshCalculated();
}

void TfrmEspera::acMostraPacienteExecute() {
    // Nothing happens when the list has no current row.
    if (!tbEspera.hasCurrent()) return;
    AbrirFichaPaciente(pacientes_, ui_, static_cast<int>(tbEspera.fieldByName("CodPaciente").asInteger()));
}

} // namespace orvalis
