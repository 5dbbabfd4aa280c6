/*
 * Tests the day-of-visits window: which doctors a user may pick, filtering by plan and doctor,
 * sort orders, moving between days and opening a patient record through the host. The fixture's
 * relay answers the plan-list query and day queries looked up by exact command; a day missing from
 * `dias` answers with a header-only, empty table. Janela fixes the clock and the date box to
 * 31/01/2026 before FormCreate, which reads plans and then that day. Each call to Janela replaces
 * the previous window.
 */
#include "PacienteFixture.h"
#include "views/clinical/TfrmVisita.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

// The date is appended quoted as dd/mm/yyyy, so keys in `dias` read kDia + "'31/01/2026'".
const std::string kDia =
    "Select DataConsulta,CodPaciente,CodMedico,TipoConsulta,DeveGuia,Atendente,Paciente.Nome,"
    "Convenio.NomeConvenio from Consulta left outer join paciente on "
    "consulta.codpaciente=paciente.codpaciente "
    "left outer join convenio on consulta.convenio=convenio.codconvenio where dataconsulta=";
const std::string kConvenios = "Select CodConvenio,NomeConvenio from Convenio";

// An office of three doctors (DRJOAO 7, DRANA 12, DRPEDRO 15) whose day 31/01/2026 has four visits.
class Visita : public ::testing::Test {
protected:
    Visita() {
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        login.NS = "AB123";
        login.Usuario = "RECEPCAO";
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        relay->handler = [this](const FakeRelay::Request& r) {
            if (r.comando == kConvenios) return convenios;
            if (r.comando.starts_with(kDia))
                return dias.count(r.comando) ? dias.at(r.comando) : Rows(kHeader, {});
            ADD_FAILURE() << "unexpected " << r.comando;
            return Answer{.transportFailure = true};
        };
        // One non-doctor user (code 0) and three doctors with codes 15, 7 and 12; visit rows turn
        // CodMedico into these user codes.
        DecodeResultTable("Codigo,STRING,8|Medico,BOOLEAN,0|CodMedico,INTEGER,0\r\nRECEPCAO|False|0\r\n"
                          "DRPEDRO|True|15\r\nDRJOAO|True|7\r\nDRANA|True|12",
                          dm->tbUsuario, {.emptyOnly = true});
        // Default permissions: sharing "-1", seeing all waiting visits "0".
        Permissoes("-1", "0");
    }
    // Rebuilds the configuration table from the two permission values each time, discarding
    // earlier rows.
    void Permissoes(const std::string& compartilha, const std::string& verTodos) {
        DecodeResultTable("Atributo,STRING,40|Valor,STRING,30\r\nCompartilhaFicha|" + compartilha +
                              "\r\npermissao_medico_ver_espera_todos|" + verTodos,
                          dm->tbConfiguracao, {.rebuildFields = true});
    }
    // Always builds a new window. The clock reads 0.6 of a day into 31/01/2026, which is 14:24, so
    // "today" keeps a time of day.
    TfrmVisita& Janela() {
        form = std::make_unique<TfrmVisita>(*dm, ui, host);
        form->agora = [] { return DateTime(EncodeDate(2026, 1, 31).days + 0.6); };
        form->cmData = EncodeDate(2026, 1, 31);
        form->FormCreate();
        return *form;
    }
    // Walks the whole table from the first row, leaving the cursor at eof.
    std::vector<std::string> Nomes(TfrmVisita& f) {
        std::vector<std::string> out;
        for (f.tbVisita.first(); !f.tbVisita.eof(); f.tbVisita.next())
            out.push_back(f.tbVisita.fieldByName("Paciente.Nome").asString());
        return out;
    }
    std::vector<std::string> Comandos() const {
        std::vector<std::string> out;
        for (const auto& r : relay->requests)
            out.push_back(r.comando);
        return out;
    }

    static constexpr const char* kHeader =
        "DataConsulta,STRING,8|CodPaciente,INTEGER,0|CodMedico,INTEGER,0|TipoConsulta,STRING,15|"
        "DeveGuia,STRING,15|Atendente,STRING,8|Paciente.Nome,STRING,50|Convenio.NomeConvenio,STRING,30";
    // One plan name is stored in lower case, unlike the spelling in the visit rows; the filter
    // tests rely on that difference.
    Answer convenios =
        Rows("CodConvenio,INTEGER,0|NomeConvenio,STRING,30", {"1|unimed", "2|Amil", "3|Particular"});
    // 31/01 holds four visits: doctor 7 twice, doctor 12 once, and doctor 99, unknown, on a row
    // with patient code 0. 01/02 holds one visit for doctor 15.
    std::map<std::string, Answer> dias = {
        {kDia + "'31/01/2026'", Rows(kHeader, {"20260131|7|7|CONSULTA||RECEPCAO|Maria Souza|Unimed",
                                               "20260131|3|12|RETORNO|Guia|ESTAGIO|Ana Lima|Amil",
                                               "20260131|9|7|EXAME||ESTAGIO|Carla Dias|Amil",
                                               "20260131|0|99|CONSULTA||RECEPCAO|Bruno Reis|Particular"})},
        {kDia + "'01/02/2026'", Rows(kHeader, {"20260201|5|15|CONSULTA||RECEPCAO|Edu Gomes|Amil"})},
    };
    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    FakePatientHost host;
    std::unique_ptr<TfrmVisita> form;
};

TEST_F(Visita, DoctorsOfferedByRoleAndPermissions) {
    struct Case {
        std::string name;
        bool medico;
        std::string usuario, compartilha, verTodos;
        std::vector<std::string> items;
        int index;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> all = {"<TODOS>", "DRANA", "DRJOAO", "DRPEDRO"};
    const std::vector<Case> cases = {
        {"receptionist",
         false,
         "RECEPCAO",
         "0",
         "0",
         all,
         0,
         {"Maria Souza", "Ana Lima", "Carla Dias", "Bruno Reis"}},
        {"doctor without sharing", true, "DRJOAO", "0", "-1", {"DRJOAO"}, 0, {"Maria Souza", "Carla Dias"}},
        {"doctor without seeing all",
         true,
         "DRJOAO",
         "-1",
         "1",
         {"DRJOAO"},
         0,
         {"Maria Souza", "Carla Dias"}},
        {"doctor with both", true, "drjoao", "-1", "-1", all, 2, {"Maria Souza", "Carla Dias"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login.Medico = c.medico;
        login.Usuario = c.usuario;
        Permissoes(c.compartilha, c.verTodos);
        TfrmVisita& f = Janela();
        EXPECT_EQ(f.cmMedico.items, c.items);
        EXPECT_EQ(f.cmMedico.itemIndex, c.index);
        EXPECT_EQ(Nomes(f), c.shown);
        // The count text follows the visits left after filtering.
        EXPECT_EQ(f.statQuantidade, std::to_string(c.shown.size()) + " pacientes");
    }
}

TEST_F(Visita, PlansDayQueryFiltersAndCalculatedFields) {
    TfrmVisita& f = Janela();
    EXPECT_EQ(Comandos(), (std::vector<std::string>{kConvenios, kDia + "'31/01/2026'"}));
    EXPECT_EQ(f.cmConvenio.items, (std::vector<std::string>{"<TODOS>", "Amil", "Particular", "unimed"}));
    EXPECT_EQ(f.cmConvenio.itemIndex, 0);

    // Plan and doctor filters combine: two visits under the chosen plan, then only doctor 7's
    // among them.
    f.cmConvenio.selectText("Amil");
    f.cmConvenioChange();
    EXPECT_EQ(Nomes(f), (std::vector<std::string>{"Ana Lima", "Carla Dias"}));
    f.cmMedico.selectText("DRJOAO");
    f.cmMedicoChange();
    EXPECT_EQ(Nomes(f), std::vector<std::string>{"Carla Dias"});
    EXPECT_EQ(f.statQuantidade, "1 pacientes");
    EXPECT_EQ(f.tbVisita.fieldByName("DataFormatada").asDateTime(), EncodeDate(2026, 1, 31));
    EXPECT_EQ(f.tbVisita.fieldByName("Medico").asString(), "DRJOAO");
    // The plan filter compares names exactly: "Unimed" is not the plan list's "unimed".
    f.cmMedico.selectText("<TODOS>");
    f.cmConvenio.selectText("unimed");
    f.cmConvenioChange();
    EXPECT_TRUE(Nomes(f).empty());
    // Back to all plans; the row with unknown doctor 99 shows an empty doctor name.
    f.cmConvenio.selectText("<TODOS>");
    f.cmConvenioChange();
    ASSERT_TRUE(f.tbVisita.locate("Paciente.Nome", "Bruno Reis"));
    EXPECT_EQ(f.tbVisita.fieldByName("Medico").asString(), ""); // no user with doctor code 99
}

// Before any choice rows stay in result order. Sorting by code uses patient codes 0, 3, 7 and 9.
// Rows that tie on type or attendant keep their result order.
TEST_F(Visita, SixOrdersAndTheResultOrderBeforeAnyChoice) {
    TfrmVisita& f = Janela();
    EXPECT_EQ(Nomes(f), (std::vector<std::string>{"Maria Souza", "Ana Lima", "Carla Dias", "Bruno Reis"}));
    const std::vector<std::pair<std::string, std::vector<std::string>>> orders = {
        {"Nome", {"Ana Lima", "Bruno Reis", "Carla Dias", "Maria Souza"}},
        {"C\xF3"
         "digo",
         {"Bruno Reis", "Ana Lima", "Maria Souza", "Carla Dias"}},
        {"Tipo", {"Maria Souza", "Bruno Reis", "Carla Dias", "Ana Lima"}},
        {"Atendente", {"Ana Lima", "Carla Dias", "Maria Souza", "Bruno Reis"}},
    };
    for (const auto& [ordem, nomes] : orders) {
        SCOPED_TRACE(ordem);
        f.cmOrdem.selectText(ordem);
        f.cmOrdemChange();
        EXPECT_EQ(Nomes(f), nomes);
    }
}

// Moving right crosses the month end to 01/02. Left, yesterday and today each send one day query.
// After today's date is set, a further move lands on 01/02 again.
TEST_F(Visita, DateMovesLoadTheirDayAndAFailedDayShowsNothingOld) {
    TfrmVisita& f = Janela();
    relay->requests.clear();
    f.acDireitaExecute(); // the last day of January
    EXPECT_EQ(f.cmData, EncodeDate(2026, 2, 1));
    EXPECT_EQ(Nomes(f), std::vector<std::string>{"Edu Gomes"});
    f.acEsquerdaExecute();
    f.cmOntemClick();
    f.cmHojeClick();
    EXPECT_EQ(Comandos(), (std::vector<std::string>{kDia + "'01/02/2026'", kDia + "'31/01/2026'",
                                                    kDia + "'30/01/2026'", kDia + "'31/01/2026'"}));
    EXPECT_EQ(Nomes(f).size(), 4u);

    // Status 2 on that day's query empties the table, resets the count text and shows the server's
    // message.
    dias[kDia + "'01/02/2026'"] = {.status = 2, .resultado = "Tabela ocupada"};
    f.acDireitaExecute(); // "HOJE" kept the time of day in the box
    // Only the date part is compared, because the box still carries 14:24.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", f.cmData), "01/02/2026");
    EXPECT_TRUE(Nomes(f).empty());
    EXPECT_EQ(f.statQuantidade, "Quantidade");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Tabela ocupada"});
}

// The row with patient code 0 does not ask the host for a record; a row with code 3 asks once.
TEST_F(Visita, PatientRecordOnlyForRowsWithAPatientCode) {
    TfrmVisita& f = Janela();
    ASSERT_TRUE(f.tbVisita.locate("Paciente.Nome", "Bruno Reis"));
    f.acFichaPacienteExecute();
    EXPECT_EQ(host.opened, 0);
    ASSERT_TRUE(f.tbVisita.locate("Paciente.Nome", "Ana Lima"));
    f.acFichaPacienteExecute();
    EXPECT_EQ(host.opened, 1);
}

TEST_F(Visita, AFailedPlanQueryLeavesThePlanListEmpty) {
    convenios = {.transportFailure = true};
    TfrmVisita& f = Janela();
    EXPECT_TRUE(f.cmConvenio.items.empty());
    EXPECT_TRUE(Nomes(f).empty()); // an empty plan text keeps only visits without a plan
}

} // namespace
} // namespace orvalis
