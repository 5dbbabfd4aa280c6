/*
 * Appointment book window. FormCreate copies the agenda list, keeps the agendas the login may see
 * and selects one. Choosing an agenda filters the list to its row and refreshes. Refresh rebuilds
 * the day schedule from that row's settings. When asked to reload, it also re-runs the day query
 * before rebuilding the grid. A period tab rebuilds without a query, and the occupancy tab only
 * reapplies that filter to the existing grid.
 */
#include "views/clinical/TfrmAgenda.h"

#include "core/Cp1252.h"
#include "core/Text.h"
#include "views/clinical/AgendaTables.h"
#include "views/clinical/TfrmPaciente.h"

#include <algorithm>

namespace orvalis {

TfrmAgenda::TfrmAgenda(TdmArquivo& dm, Ui& ui, PatientWindowHost& host) : dm_(dm), ui_(ui), host_(host) {
    DeclareAgendaFields(tbAgenda);
}

void TfrmAgenda::FormCreate() {
    // Set before ChooseFirstAgenda, whose Refresh queries this date.
    cmData = hoje();
    // The structure is copied and opened before any records are copied in.
    tbListaAgenda.copyStructureFrom(dm_.tbListaAgenda);
    tbListaAgenda.open();
    tbListaAgenda.copyRecordsFrom(dm_.tbListaAgenda);

    const LoginState& login = dm_.login();
    cmAgendaAtualItems.clear();
    for (tbListaAgenda.first(); !tbListaAgenda.eof(); tbListaAgenda.next()) {
        const std::string nome = TextOrEmpty(tbListaAgenda, "NomeAgenda");
        // A name is offered only when both AgendaPermitida and the privacy code allow it.
        if (AgendaPermitida(login, nome) && Offered(login)) cmAgendaAtualItems.push_back(nome);
    }
    ChooseFirstAgenda();
}

// The agenda's privacy code against the user, on the current row of the agenda list.
bool TfrmAgenda::Offered(const LoginState& login) const {
    // Example: " 1 " trims to "1", so the agenda is offered when the login's group equals the
    // upper-cased GrupoDonoAgenda.
    const std::string codigo(TrimText(TextOrEmpty(tbListaAgenda, "AgendaParticular")));
    // Deferred so that Dono is read only for codes "5" and "-1".
    const auto isOwner = [&] { return login.Usuario == UpperCase1252(TextOrEmpty(tbListaAgenda, "Dono")); };
    if (codigo.empty() || codigo == "0") return true;
    if (codigo == "1") return login.Grupo == UpperCase1252(TextOrEmpty(tbListaAgenda, "GrupoDonoAgenda"));
    if (codigo == "2") return !login.Medico;
    if (codigo == "3") return login.Medico;
    if (codigo == "5") return isOwner();
    if (codigo == "-1") return isOwner() || !login.Medico;
    // Any other code, such as "4", hides the agenda.
    return false;
}

void TfrmAgenda::ChooseFirstAgenda() {
    if (cmAgendaAtualItems.empty()) return;
    // Prefers an agenda whose name matches the user name, ignoring case in Windows-1252; otherwise
    // the first one.
    const auto own =
        std::find_if(cmAgendaAtualItems.begin(), cmAgendaAtualItems.end(),
                     [this](const std::string& item) { return SameText1252(item, dm_.login().Usuario); });
    cmAgendaAtualIndex =
        own == cmAgendaAtualItems.end() ? 0 : static_cast<int>(own - cmAgendaAtualItems.begin());
    // Called explicitly, because setting the index alone loads nothing.
    cmAgendaAtualChange();
}

void TfrmAgenda::cmAgendaAtualChange() {
    // An index outside the items, such as -1 when none are offered, does nothing.
    if (cmAgendaAtualIndex < 0 || cmAgendaAtualIndex >= static_cast<int>(cmAgendaAtualItems.size())) return;
    // Leaves only the chosen agenda's row, which Refresh reads its settings from.
    tbListaAgenda.setFilterText("NomeAgenda=" + SqlLiteral(cmAgendaAtualItems[cmAgendaAtualIndex]));
    tbListaAgenda.setFiltered(true);
    tbListaAgenda.first();
    // A new agenda starts with all periods and all slots.
    tabPeriodo = 0;
    tabOcupado = 0;
    Refresh(tabPeriodo, true);
}

void TfrmAgenda::cmDataChange() {
    Refresh(tabPeriodo, true);
}

void TfrmAgenda::SetDate(DateTime date) {
    // The same date again causes no query.
    if (date == cmData) return;
    cmData = date;
    cmDataChange();
}

void TfrmAgenda::cmEsquerdaClick() {
    // Day-count arithmetic, so month and year boundaries need no special case.
    SetDate(DateTime(cmData.days - 1));
}

void TfrmAgenda::cmDireitaClick() {
    SetDate(DateTime(cmData.days + 1));
}

void TfrmAgenda::cmVerHojeClick() {
    SetDate(hoje());
}

void TfrmAgenda::acAtualizarExecute() {
    Refresh(tabPeriodo, true);
}

void TfrmAgenda::tabPeriodoChange() {
    // Reuses appointments_ from the last query.
    Refresh(tabPeriodo, false);
}

void TfrmAgenda::tabOcupadoChange() {
    // No rebuild and no query: only the occupancy filter changes.
    gridAgenda.ApplyOccupancy(tabOcupado);
    KeepSelectionShown();
}

std::string TfrmAgenda::DayQuery() const {
    // Example: agenda "SALA1" is read from table AGENDA_SALA1, left-joined to convenio to get the
    // plan's name.
    const std::string tabela =
        "AGENDA_" + cmAgendaAtualItems.at(static_cast<std::size_t>(cmAgendaAtualIndex));
    return "Select Hora,CodPaciente,NomePaciente,Observacao,Telefone,Tipo,Atendente,TemFicha,"
           "pacienteconfirmado,efetivada,convenio.nomeconvenio from " +
           tabela + " left outer join convenio on " + tabela +
           ".convenio=convenio.codconvenio where Data=" + SqlLiteral(FormatDate(cmData));
}

void TfrmAgenda::Refresh(int period, bool reload) {
    // Nothing happens before an agenda is chosen or when the filtered list is empty.
    if (cmAgendaAtualIndex < 0 || tbListaAgenda.isEmpty()) return;
    diaAgenda = ScheduleValues(DayScheduleText(ReadAgendaConfig(tbListaAgenda), cmData));
    statDia = FormatLongDate(cmData);
    if (reload) {
        // A failed query must not leave the previous day's appointments under the new date.
        if (!dm_.LoadResultTable("SQL", DayQuery(), "", &tbAgenda, false, true)) tbAgenda.emptyTable();
        appointments_ = ReadAppointments(tbAgenda);
    }
    gridAgenda.Build(period, tabOcupado, diaAgenda, appointments_);
    KeepSelectionShown();
}

void TfrmAgenda::KeepSelectionShown() {
    const auto& rows = gridAgenda.rows();
    // Row 0 is the header, so a selection below 1 is always moved.
    if (gridAgendaRow >= 1 && gridAgendaRow < rows.size() && !rows[gridAgendaRow].hidden) return;
    gridAgendaRow = 1;
    // When every row is hidden, the selection stays at 1.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (!rows[i].hidden) {
            gridAgendaRow = i;
            return;
        }
    }
}

TfrmPaciente* TfrmAgenda::OpenPaciente() {
    TfrmPaciente* paciente = host_.AbrirPaciente();
    if (!paciente) return nullptr;
    paciente->acNovaPesquisaExecute();
    host_.PacienteAlterado();
    ui_.processEvents();
    return paciente;
}

void TfrmAgenda::acMostraPacienteExecute() {
    const auto& rows = gridAgenda.rows();
    // A selection past the grid's rows gives -1, which the next check rejects.
    const std::int64_t record = gridAgendaRow < rows.size() ? rows[gridAgendaRow].record : -1;
    const auto& visible = tbAgenda.visibleRows();
    const auto at = std::find(visible.begin(), visible.end(), record);
    if (record < 0 || at == visible.end()) {
        ui_.showMessage("Nenhum agendamento neste hor\xE1rio");
        return;
    }
    // moveTo counts from 1. Example: a record third among the visible rows gives moveTo(3).
    tbAgenda.moveTo(static_cast<std::size_t>(at - visible.begin()) + 1);
    // Only -1 counts as having a record.
    if (tbAgenda.fieldByName("TemFicha").asInteger() != -1) {
        ui_.showMessage("Este paciente ainda n\xE3o possui ficha");
        return;
    }
    AbrirFichaPaciente(host_, ui_, static_cast<int>(tbAgenda.fieldByName("CodPaciente").asInteger()));
}

void TfrmAgenda::acprocuraPacienteExecute() {
    // A cancelled or blank input opens nothing.
    const auto texto = ui_.inputBox("Pesquisa paciente", "Paciente procurar:", "");
    if (!texto || TrimText(*texto).empty()) return;
    TfrmPaciente* paciente = OpenPaciente();
    if (!paciente) return;
    // Set after the new search, which OpenPaciente has already run.
    paciente->edPesquisaPaciente = std::string(TrimText(*texto));
    paciente->btnPesquisarClick();
    host_.PacienteAlterado();
}

} // namespace orvalis
