// The appointment book against a scripted relay: the agendas offered, the day query, what reloads and
// what does not, and the patient opened from a row.
#include "core/Cp1252.h"
#include "remote/ResultTableText.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"
#include "views/clinical/TfrmAgenda.h"
#include "views/clinical/TfrmPaciente.h"

#include <gtest/gtest.h>
#include <map>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;
using Answer = FakeRelay::Answer;

// Header of the agenda list as result-table text: name, type and size per column, separated by
// '|'. Each row that Agenda builds fills these columns in this order.
const std::string kListaHeader =
    "NomeAgenda,STRING,8|AgendaParticular,STRING,2|GrupoDonoAgenda,STRING,30|Dono,STRING,8|"
    "DiasTrabalho,STRING,40|InicioManha,STRING,5|FimManha,STRING,5|IntervaloManha,STRING,3|"
    "InicioTarde,STRING,5|FimTarde,STRING,5|IntervaloTarde,STRING,3|InicioNoite,STRING,5|"
    "FimNoite,STRING,5|IntervaloNoite,STRING,3|Domingo,STRING,40|Segunda,STRING,40|Terca,STRING,40|"
    "Quarta,STRING,40|Quinta,STRING,40|Sexta,STRING,40|Sabado,STRING,40";
// Header of a day's answer, with 11 columns; every row in dias has its 11 fields in this order,
// e.g. TemFicha -1 or 0 and the insurer name last.
const std::string kDiaHeader =
    "Hora,STRING,5|CodPaciente,INTEGER,0|NomePaciente,STRING,40|Observacao,MEMO,0|Telefone,STRING,15|"
    "Tipo,STRING,13|Atendente,STRING,8|TemFicha,SMALLINT,0|pacienteconfirmado,STRING,1|efetivada,STRING,1|"
    "convenio.nomeconvenio,STRING,30";
// Office recognises a day query by this prefix; the agenda's table name follows it, up to the next
// space.
const std::string kDayQueryStart = "Select Hora,CodPaciente,NomePaciente,Observacao,Telefone,Tipo,Atendente,"
                                   "TemFicha,pacienteconfirmado,efetivada,convenio.nomeconvenio from ";
// Prefix of the command that loads one patient's record, checked when a patient is opened from a
// row.
const std::string kFicha = "Select Paciente.*,Convenio.NomeConvenio from paciente";
// Prefix of the patient search that the search action sends.
const std::string kBusca = "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where ";

// An agenda row: name, privacy code, owning group, owner, then a morning schedule of its own.
std::string Agenda(const std::string& nome, const std::string& codigo = "0", const std::string& grupo = "",
                   const std::string& dono = "", const std::string& manha = "08:00|10:00|30") {
    // With the default morning of 08:00 to 10:00 every 30 minutes, the slots are 08:00, 08:30,
    // 09:00, 09:30 and 10:00. The fixed afternoon, 14:00 to 15:00 every 30, adds 14:00, 14:30 and
    // 15:00.
    return nome + "|" + codigo + "|" + grupo + "|" + dono + "|SEG,TER,QUA,QUI,SEX|" + manha +
           "|14:00|15:00|30|||||||||||";
}

// Fills only three fields of the login answer; the tests vary them to change which agendas are
// offered.
ClasseCliente LoginAnswer(int tipoCliente, int tipoTarvik, std::string listaUsuarios = "") {
    ClasseCliente c;
    c.TipoCliente = tipoCliente;
    c.TipoTarvik = tipoTarvik;
    c.ListaUsuarios = std::move(listaUsuarios);
    return c;
}

// Counts every request to open a patient and returns whatever paciente points at, null by default,
// so a test can make the window fail to open.
class FakeHost : public PatientWindowHost {
public:
    TfrmPaciente* AbrirPaciente() override {
        ++opened;
        return paciente;
    }
    void PacienteAlterado() override {}
    TfrmPaciente* paciente = nullptr;
    int opened = 0;
};

class AgendaForm : public ::testing::Test {
protected:
    // The relay is moved into the service, and the fixture keeps only a raw pointer to it for
    // reading requests and setting the handler. dias is keyed by table name and date. Its MM:MM
    // row has no time and shows as the MANHA row.
    AgendaForm() {
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        login.Usuario = "ANA";
        login.Grupo = "RECEPCAO";
        login.loginAnswer = LoginAnswer(1, 1);
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        relay->handler = [this](const FakeRelay::Request& r) { return Office(r); };
        Lista({Agenda("CLINICA1")});
        dias["AGENDA_CLINICA1|05/03/2024"] = {
            "08:10|77|Maria da Silva|Trazer exames|(11) 99876-5432|CONSULTA|RECEPCAO|-1|S|X|Unimed",
            "09:00|78|Jo\xE3o Souza||(11) 3251-4400|RETORNO|RECEPCAO|0|N||Particular",
            "MM:MM|79|Rita Lima||||RECEPCAO|-1|N|M|", "14:30|80|Caio Reis||||ESTAGIO|-1|S||Bradesco"};
    }

    void Lista(const std::vector<std::string>& rows) {
        std::string text = kListaHeader;
        for (const auto& r : rows)
            text += "\r\n" + r;
        DecodeResultTable(text, dm->tbListaAgenda, {.rebuildFields = true, .emptyOnly = true});
    }

    Answer Office(const FakeRelay::Request& r) {
        // A set failDay answers every day query, before the normal lookup, so tests can make only
        // the day reload fail.
        if (failDay && r.comando.starts_with(kDayQueryStart)) return *failDay;
        if (r.comando.starts_with(kDayQueryStart)) {
            // For "...from AGENDA_CLINICA1 left outer join ..." the text from the prefix to the
            // next space gives AGENDA_CLINICA1.
            const std::string tabela = r.comando.substr(
                kDayQueryStart.size(), r.comando.find(' ', kDayQueryStart.size()) - kDayQueryStart.size());
            // The command ends in Data='05/03/2024', so its last 11 characters are 05/03/2024 and
            // a closing quote, and the first 10 of them are the date.
            const std::string data = r.comando.substr(r.comando.size() - 11, 10);
            std::string text = kDiaHeader;
            // operator[] inserts an empty list for a day with no entry, so such a day answers with
            // the header and no rows.
            for (const auto& row : dias[tabela + "|" + data])
                text += "\r\n" + row;
            return {.resultadoByteArray = Cp1252ToUtf8(text)};
        }
        // Any other command gets a one-column table with no rows.
        return {.resultadoByteArray = "A,STRING,5\r\n"};
    }

    // Each call replaces the previous window; today is fixed so that the dates in the commands and
    // the long date text are known in advance.
    TfrmAgenda& Janela(const char* hoje = "05/03/2024") {
        form = std::make_unique<TfrmAgenda>(*dm, ui, host);
        const DateTime dia = ParseDate(hoje);
        form->hoje = [dia] { return dia; };
        form->FormCreate();
        return *form;
    }

    std::vector<std::string> Comandos() const {
        std::vector<std::string> out;
        for (const auto& r : relay->requests)
            out.push_back(r.comando);
        return out;
    }

    // The label and first patient line of every shown row.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        const auto& rows = form->gridAgenda.rows();
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].hidden) continue;
            const std::string& p = rows[i].cells[DaySlotGrid::Paciente];
            // Only the first line of the patient cell is kept, so "08:10 Maria da Silva" drops the
            // note that follows the CR LF.
            out.push_back(rows[i].label() + (p.empty() ? "" : " " + p.substr(0, p.find('\r'))));
        }
        return out;
    }

    // On a miss the test is marked failed and 0, the header row, is returned, so the caller still
    // gets a valid index.
    std::size_t RowOf(const std::string& label) const {
        const auto& rows = form->gridAgenda.rows();
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[i].label() == label) return i;
        ADD_FAILURE() << "no row " << label;
        return 0;
    }

    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    FakeHost host;
    std::map<std::string, std::vector<std::string>> dias;
    // When set, this answer replaces every day query's answer.
    std::optional<Answer> failDay;
    std::unique_ptr<TfrmAgenda> form;
};

// Each case changes the login in place and builds a new window, which reads the offered agendas
// again at creation.
TEST_F(AgendaForm, OffersTheAgendasThatTheLoginAnswerAndThePrivacyCodesAllow) {
    Lista({Agenda("LIVRE", "0"), Agenda("VAZIO", ""), Agenda("GRUPO", "1", "recepcao"), Agenda("NAOMED", "2"),
           Agenda("MEDICOS", "3"), Agenda("DONO", "5", "", "drjoao"), Agenda("MISTO", "-1", "", "DRJOAO"),
           Agenda("QUATRO", "4"), Agenda("ESPACO", " 2 "), Agenda("OUTRO", "1", "MEDICOS")});
    struct Case {
        const char* name;
        const char* usuario;
        const char* grupo;
        bool medico;
        std::optional<ClasseCliente> answer;
        std::vector<std::string> offered;
    };
    // Every case but the last two uses this answer, so only the privacy codes, owner and group
    // decide what is offered.
    const ClasseCliente todas = LoginAnswer(1, 1);
    const std::vector<Case> cases = {
        {"receptionist",
         "ANA",
         "RECEPCAO",
         false,
         todas,
         {"LIVRE", "VAZIO", "GRUPO", "NAOMED", "MISTO", "ESPACO"}},
        {"owner with the doctor flag",
         "DRJOAO",
         "MEDICOS",
         true,
         todas,
         {"LIVRE", "VAZIO", "MEDICOS", "DONO", "MISTO", "OUTRO"}},
        {"another doctor", "DRPEDRO", "MEDICOS", true, todas, {"LIVRE", "VAZIO", "MEDICOS", "OUTRO"}},
        {"only the listed agendas",
         "ANA",
         "RECEPCAO",
         false,
         LoginAnswer(1, 0, " livre , Misto,MEDICOS"),
         {"LIVRE", "MISTO"}},
        {"office of kind 2", "ANA", "RECEPCAO", false, LoginAnswer(2, 1), {}},
        {"no login answer", "ANA", "RECEPCAO", false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login.Usuario = c.usuario;
        login.Grupo = c.grupo;
        login.Medico = c.medico;
        // The last case clears the login answer, and the list must then be empty.
        login.loginAnswer = c.answer;
        EXPECT_EQ(Janela().cmAgendaAtualItems, c.offered);
    }
}

TEST_F(AgendaForm, TheUsersOwnAgendaComesFirstElseTheFirstOffered) {
    // The owner is listed in lower case, yet the user DRJOAO still starts on it at index 1.
    Lista({Agenda("CLINICA1"), Agenda("drjoao"), Agenda("DRAANA")});
    login.Usuario = "DRJOAO";
    EXPECT_EQ(Janela().cmAgendaAtualIndex, 1);
    EXPECT_EQ(Comandos().back(), form->DayQuery());
    // The table name keeps the agenda's own case, AGENDA_drjoao.
    EXPECT_NE(form->DayQuery().find("from AGENDA_drjoao left outer join"), std::string::npos);
    login.Usuario = "RECEPCAO";
    EXPECT_EQ(Janela().cmAgendaAtualIndex, 0);
}

TEST_F(AgendaForm, CreationLoadsTodayWithTheExactDayQueryAndTheLongDate) {
    TfrmAgenda& f = Janela();
    // Creation sends exactly one command, the day query for today.
    ASSERT_EQ(relay->requests.size(), 1u);
    EXPECT_EQ(relay->requests[0].comando,
              "Select Hora,CodPaciente,NomePaciente,Observacao,Telefone,Tipo,Atendente,TemFicha,"
              "pacienteconfirmado,efetivada,convenio.nomeconvenio from AGENDA_CLINICA1 left outer join "
              "convenio on AGENDA_CLINICA1.convenio=convenio.codconvenio where Data='05/03/2024'");
    EXPECT_NE(relay->requests[0].body.find("<TipoComando>SQL</TipoComando>"), std::string::npos);
    EXPECT_EQ(f.statDia, "ter\xE7"
                         "a-feira , 05 de mar\xE7o de 2024");
    // The list of agendas is filtered down to the current agenda, so its schedule drives the
    // slots.
    EXPECT_EQ(f.tbListaAgenda.filterText(), "NomeAgenda='CLINICA1'");
    // The untimed row comes first. The 08:10 appointment gets a row of its own between the 08:00
    // and 08:30 slots, while the 09:00 and 14:30 appointments take their slots.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MANHA Rita Lima", "08:00", "08:10 Maria da Silva", "08:30",
                                                 "09:00 Jo\xE3o Souza", "09:30", "10:00", "14:00",
                                                 "14:30 Caio Reis", "15:00"}));
    const GridRow& maria = f.gridAgenda.rows()[RowOf("08:10")];
    EXPECT_EQ(maria.cells[DaySlotGrid::Paciente], "Maria da Silva\r\nTrazer exames");
    EXPECT_EQ(maria.cells[DaySlotGrid::Categoria], "Unimed"); // the joined column with a point in its name
    EXPECT_EQ(maria.cells[DaySlotGrid::Ficha], "S");
    EXPECT_EQ(maria.image, 0);
    // After a load the selection is the first data row, just below the header.
    EXPECT_EQ(f.gridAgendaRow, 1u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AgendaForm, PeriodAndOccupancySwitchesSendNothingWhileDatesAndUpdatesReload) {
    TfrmAgenda& f = Janela();
    // Cleared so that only the requests from the switches below are counted.
    relay->requests.clear();

    f.tabPeriodo = 1;
    f.tabPeriodoChange();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"08:00", "08:10 Maria da Silva", "08:30",
                                                 "09:00 Jo\xE3o Souza", "09:30", "10:00"}));
    f.tabOcupado = 1;
    f.tabOcupadoChange();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"08:10 Maria da Silva", "09:00 Jo\xE3o Souza"}));
    // With empty slots hidden, the selection leaves a hidden row for the first shown one.
    EXPECT_EQ(f.gridAgendaRow, RowOf("08:10")); // the selection moves off the hidden rows
    f.tabPeriodo = 2;
    f.tabPeriodoChange(); // keeps the occupancy view
    EXPECT_EQ(Shown(), std::vector<std::string>{"14:30 Caio Reis"});
    EXPECT_TRUE(relay->requests.empty());

    f.acAtualizarExecute();
    f.cmDireitaClick();
    f.cmEsquerdaClick();
    // Removing the last 12 characters, the quoted 05/03/2024, and adding '06/03/2024' gives the
    // next day's query. The expected commands are a refresh, the next day and then today again.
    EXPECT_EQ(Comandos(), (std::vector<std::string>{
                              f.DayQuery(), f.DayQuery().substr(0, f.DayQuery().size() - 12) + "'06/03/2024'",
                              f.DayQuery()}));
    EXPECT_EQ(f.tabPeriodo, 2); // a new day keeps the period
    relay->requests.clear();
    // The date is already today, so no request is sent.
    f.cmVerHojeClick(); // already today: nothing changes
    EXPECT_TRUE(relay->requests.empty());
    f.cmData = ParseDate("01/03/2024");
    f.cmDataChange();
    f.cmVerHojeClick();
    // One request comes from the date change and one from going back to today.
    EXPECT_EQ(relay->requests.size(), 2u);
    EXPECT_EQ(f.cmData, ParseDate("05/03/2024"));
}

TEST_F(AgendaForm, TheNextDayAfterTheLastOfTheYearIsTheFirstOfTheNext) {
    // The window starts on the year's last day, so one step right must give the first day of the
    // next year.
    TfrmAgenda& f = Janela("31/12/2024");
    relay->requests.clear();
    f.cmDireitaClick();
    ASSERT_EQ(relay->requests.size(), 1u);
    EXPECT_TRUE(relay->requests[0].comando.ends_with("where Data='01/01/2025'"));
    EXPECT_EQ(f.statDia, "quarta-feira , 01 de janeiro de 2025");
}

TEST_F(AgendaForm, AnotherAgendaResetsTheTabsAndReadsItsOwnScheduleEvenWithAQuoteInItsName) {
    Lista({Agenda("CLINICA1"), Agenda("D'AVILA", "0", "", "", "07:00|07:30|30"), Agenda("DAVILA")});
    TfrmAgenda& f = Janela();
    f.tabPeriodo = 2;
    f.tabOcupado = 1;
    relay->requests.clear();

    f.cmAgendaAtualIndex = 1;
    f.cmAgendaAtualChange();
    // The quote in the name is doubled inside the filter, and only D'AVILA matches, not DAVILA.
    EXPECT_EQ(f.tbListaAgenda.filterText(), "NomeAgenda='D''AVILA'");
    EXPECT_EQ(f.tbListaAgenda.recordCount(), 1u);
    EXPECT_EQ(f.tabPeriodo, 0);
    EXPECT_EQ(f.tabOcupado, 0);
    EXPECT_EQ(Comandos(), std::vector<std::string>{f.DayQuery()});
    EXPECT_NE(f.DayQuery().find("from AGENDA_D'AVILA left outer join convenio on AGENDA_D'AVILA.convenio"),
              std::string::npos);
    // D'AVILA's own morning, 07:00 to 07:30, replaces the default, while the afternoon is the same
    // for all agendas. It has no entry in dias, so no appointments are shown.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"07:00", "07:30", "14:00", "14:30", "15:00"}));
}

TEST_F(AgendaForm, AUserWithoutAgendasGetsAnEmptyBookThatNeverAsksTheServer) {
    login.loginAnswer = LoginAnswer(1, 0, "OUTRA");
    TfrmAgenda& f = Janela();
    f.cmDireitaClick();
    f.acAtualizarExecute();
    f.tabPeriodo = 1;
    f.tabPeriodoChange();
    EXPECT_TRUE(f.cmAgendaAtualItems.empty());
    EXPECT_EQ(f.cmAgendaAtualIndex, -1);
    EXPECT_TRUE(relay->requests.empty());
    EXPECT_EQ(f.statDia, "");
    // With no agenda the grid keeps only its header and one row with all nine cells empty.
    ASSERT_EQ(f.gridAgenda.rows().size(), 2u); // the header and one empty row
    EXPECT_EQ(f.gridAgenda.rows()[1].cells, (std::array<std::string, 9>{}));

    // An agenda list that never loaded offers nothing either.
    login.loginAnswer = LoginAnswer(1, 1);
    // With the list's fields cleared, even the login answer that allows every agenda offers
    // nothing.
    dm->tbListaAgenda.clearFields();
    EXPECT_TRUE(Janela().cmAgendaAtualItems.empty());
    EXPECT_TRUE(relay->requests.empty());
}

TEST_F(AgendaForm, AFailedDayQueryShowsTheNewDatesSlotsWithoutThePreviousAppointments) {
    const std::vector<std::pair<std::string, Answer>> failures = {
        {"Erro ao acessar servidor: Conex\xE3o recusada", {.transportFailure = true}},
        {"Tabela inexistente", {.status = -1, .resultado = "Tabela inexistente"}},
    };
    for (const auto& [message, answer] : failures) {
        SCOPED_TRACE(message);
        failDay.reset();
        ui.messages.clear();
        TfrmAgenda& f = Janela();
        // The constructor's day gives 10 shown rows before the failure is set.
        ASSERT_EQ(Shown().size(), 10u);
        failDay = answer;
        f.cmDireitaClick();
        EXPECT_EQ(ui.texts(), std::vector<std::string>{message});
        EXPECT_EQ(f.statDia, "quarta-feira , 06 de mar\xE7o de 2024");
        // The new date's slots are shown, but none of the earlier day's appointments remain.
        EXPECT_EQ(Shown(), (std::vector<std::string>{"08:00", "08:30", "09:00", "09:30", "10:00", "14:00",
                                                     "14:30", "15:00"}));
        EXPECT_TRUE(f.tbAgenda.isEmpty());
        f.gridAgendaRow = 1;
        ui.messages.clear();
        // Row 1 has no appointment and the table is empty, so no patient window is opened.
        f.acMostraPacienteExecute();
        EXPECT_EQ(host.opened, 0);
    }
}

TEST_F(AgendaForm, MostraPacienteOpensTheRecordOfTheSelectedRowsAppointment) {
    TfrmPaciente paciente(*dm, ui);
    paciente.FormCreate();
    host.paciente = &paciente;
    TfrmAgenda& f = Janela();
    relay->requests.clear();

    // MANHA is the untimed row of patient 79, who has a record, so the record query ends with 79.
    f.gridAgendaRow = RowOf("MANHA"); // not the last one placed
    f.acMostraPacienteExecute();
    EXPECT_EQ(host.opened, 1);
    // Pending events are let through at least once while the patient window is opened.
    EXPECT_GE(ui.eventsProcessed, 1);
    ASSERT_FALSE(relay->requests.empty());
    EXPECT_TRUE(relay->requests[0].comando.starts_with(kFicha)) << relay->requests[0].comando;
    EXPECT_TRUE(relay->requests[0].comando.ends_with("where CodPaciente=79"));
    // The agenda table is left on the opened appointment.
    EXPECT_EQ(f.tbAgenda.fieldByName("CodPaciente").asInteger(), 79);

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"09:00", "Este paciente ainda n\xE3o possui ficha"},
        {"08:30", "Nenhum agendamento neste hor\xE1rio"},
    };
    for (const auto& [label, message] : refused) {
        SCOPED_TRACE(label);
        relay->requests.clear();
        ui.messages.clear();
        f.gridAgendaRow = RowOf(label);
        f.acMostraPacienteExecute();
        EXPECT_EQ(ui.texts(), std::vector<std::string>{message});
        EXPECT_TRUE(relay->requests.empty());
        EXPECT_EQ(host.opened, 1);
    }

    // A patient window that cannot be opened ends the action quietly.
    host.paciente = nullptr;
    ui.messages.clear();
    f.gridAgendaRow = RowOf("08:10");
    f.acMostraPacienteExecute();
    EXPECT_EQ(host.opened, 2);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AgendaForm, ProcuraPacienteSearchesTheTypedTextInThePatientWindow) {
    TfrmPaciente paciente(*dm, ui);
    paciente.FormCreate();
    host.paciente = &paciente;
    TfrmAgenda& f = Janela();
    relay->requests.clear();

    // The three answers are used in order: cancel, blank text, then a name with spaces around it.
    ui.inputAnswers = {std::nullopt, std::string("   "), std::string(" Maria ")};
    f.acprocuraPacienteExecute(); // cancelled
    f.acprocuraPacienteExecute(); // blank
    EXPECT_EQ(host.opened, 0);
    f.acprocuraPacienteExecute();
    EXPECT_EQ(host.opened, 1);
    ASSERT_EQ(ui.questions.size(), 3u);
    EXPECT_EQ(ui.questions[2].title, "Pesquisa paciente");
    EXPECT_EQ(ui.questions[2].text, "Paciente procurar:");
    EXPECT_EQ(paciente.edPesquisaPaciente, "Maria");
    // The typed text is trimmed and upper-cased, and the search covers names from MARIA up to
    // MARIAZ.
    EXPECT_EQ(Comandos(), std::vector<std::string>{kBusca + "NomeFonetico between 'MARIA' and 'MARIAZ'"});
}

} // namespace
} // namespace orvalis
