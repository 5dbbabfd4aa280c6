/*
 * Tests the waiting-room window TfrmEspera against a fake relay. The fixture builds the data
 * module over that relay and answers the two service operations from its `listas` and `lista`
 * fields. `Janela` makes a new form with a fixed clock and runs `FormCreate`. The tests read the
 * list combo, the rows of `tbEspera`, the count text and the UI messages. They check which lists
 * are offered and chosen, the requests sent, waiting time, age and health plan, ordering, opening
 * a patient, and failures.
 */
#include "PacienteFixture.h"
#include "core/DateRoutines.h"
#include "views/clinical/TfrmEspera.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

const std::string kListas = "ConsumidorEsperaObterListasEsperaUsuario";
const std::string kLista = "ConsumidorEsperaObterListaEspera";

// The waiting room at 09:45:59 on 04/03/2026: four patients on the lists DRJOAO and ENFERM, one on no
// list.
class Espera : public ::testing::Test {
protected:
    // The relay is kept as a raw pointer before its owner moves into the services, so the tests
    // can still set its handler and read its requests.
    Espera() {
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        login.NS = "AB123";
        login.Usuario = "RECEPCAO";
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        // The handler reads `listas` and `lista` as each request arrives, so a test may change
        // them before `Janela` or a refresh. Any other operation fails the test and answers with a
        // transport failure.
        relay->handler = [this](const FakeRelay::Request& r) {
            if (r.operation == kListas) return listas;
            if (r.operation == kLista) return lista;
            ADD_FAILURE() << "unexpected " << r.operation;
            return Answer{.transportFailure = true};
        };
    }
    // Each call replaces the form with a new one. The clock is fixed before `FormCreate`, which
    // asks for the lists and the waiting patients and computes their times.
    TfrmEspera& Janela() {
        form = std::make_unique<TfrmEspera>(*dm, ui, host);
        form->agora = [] { return DateTime(EncodeDate(2026, 3, 4).days + EncodeTime(9, 45, 59).days); };
        form->FormCreate();
        return *form;
    }
    // Walks `tbEspera` in its current order, so only the rows passing the chosen list's filter
    // appear.
    std::vector<std::string> Pacientes(TfrmEspera& f) {
        std::vector<std::string> out;
        for (f.tbEspera.first(); !f.tbEspera.eof(); f.tbEspera.next())
            out.push_back(f.tbEspera.fieldByName("Paciente").asString());
        return out;
    }

    // The first line of the result is skipped as a title; the names after it become the list
    // choices.
    Answer listas{.tipoResultado = 0, .resultado = "Listas de espera\r\nENFERM\r\nDRJOAO\r\n"};
    // Davi has no Medico, so he belongs to no list. Bruno has no birth date; Carla has patient
    // code 0 and no health plan.
    Answer lista = Rows("Data,DATE,0|Medico,STRING,8|Hora,STRING,5|HoraMarcada,STRING,5|Tipo,STRING,20|"
                        "Paciente,STRING,50|CodPaciente,INTEGER,0|DtNascimento,DATE,0|Convenio,STRING,30",
                        {"04/03/2026|DRJOAO|09:10|09:30|CONSULTA|Ana Lima|7|04/03/1986|Unimed",
                         "04/03/2026|ENFERM|08:50|10:00|CURATIVO|Bruno Reis|8||Particular",
                         "04/03/2026|DRJOAO|09:20|09:00|RETORNO|Carla Dias|0|01/01/2000|",
                         "04/03/2026||09:40|09:45|EXAME|Davi Melo|9|10/10/1990|Amil"});
    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    FakePatientHost host;
    std::unique_ptr<TfrmEspera> form;
};

TEST_F(Espera, ListsOfferedAndChosenForEachUser) {
    struct Case {
        std::string name;
        std::string resultado;
        bool medico;
        std::string usuario;
        std::vector<std::string> items;
        int index;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"receptionist",
         "Listas\r\nENFERM\r\nDRJOAO\r\n",
         false,
         "RECEPCAO",
         {"<TODOS>", "DRJOAO", "ENFERM"},
         0,
         {"Bruno Reis", "Ana Lima", "Carla Dias", "Davi Melo"}},
        {"one list, no <TODOS>", "Listas\r\nENFERM", false, "RECEPCAO", {"ENFERM"}, 0, {"Bruno Reis"}},
        {"a doctor's own list",
         "Listas\nENFERM\ndrjoao\n",
         true,
         "DRJOAO",
         {"<TODOS>", "drjoao", "ENFERM"},
         1,
         {"Ana Lima", "Carla Dias"}},
        {"a doctor not among the lists",
         "Listas\r\nENFERM\r\nDRJOAO",
         true,
         "DRPEDRO",
         {"<TODOS>", "DRJOAO", "ENFERM"},
         -1,
         {"Davi Melo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listas.resultado = c.resultado;
        login.Medico = c.medico;
        login.Usuario = c.usuario;
        TfrmEspera& f = Janela();
        EXPECT_EQ(f.cmMedico.items, c.items);
        EXPECT_EQ(f.cmMedico.itemIndex, c.index);
        EXPECT_EQ(Pacientes(f), c.shown);
        EXPECT_EQ(f.statQuantidade, std::to_string(c.shown.size()) + " pacientes");
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Espera, TheWaitingPatientsOfEveryListAreAskedForAtOnce) {
    Janela();
    // One request for the user's lists, with TipoResultado 0, then one for the waiting patients of
    // every list at once, with an empty list name and TipoResultado 1.
    ASSERT_EQ(relay->requests.size(), 2u);
    EXPECT_EQ(relay->requests[0].operation, kListas);
    EXPECT_NE(relay->requests[0].body.find("<TipoResultado>0</TipoResultado>"), std::string::npos);
    EXPECT_EQ(relay->requests[1].operation, kLista);
    EXPECT_EQ(FakeRelay::Between(relay->requests[1].body, "<NomeEspera>", "</NomeEspera>"), "");
    EXPECT_NE(relay->requests[1].body.find("<TipoResultado>1</TipoResultado>"), std::string::npos);
}

TEST_F(Espera, WaitingTimeAgeAndHealthPlanOfEachRow) {
    TfrmEspera& f = Janela();
    struct Row {
        std::string tempo, idade, convenio;
    };
    // Waiting time is now minus arrival with the seconds dropped: 09:45:59 less Ana's 09:10 gives
    // 00:35. Age is whole years since the birth date.
    const std::map<std::string, Row> expected = {
        {"Ana Lima", {"00:35", "40", "Unimed"}},        // 14,600 days: a year counts as 365 days
        {"Bruno Reis", {"00:55", "126", "Particular"}}, // no birth date: counted from day zero
        {"Carla Dias", {"00:25", "26", ""}},
        {"Davi Melo", {"00:05", "35", "Amil"}},
    };
    for (f.tbEspera.first(); !f.tbEspera.eof(); f.tbEspera.next()) {
        const std::string paciente = f.tbEspera.fieldByName("Paciente").asString();
        SCOPED_TRACE(paciente);
        EXPECT_EQ(f.tbEspera.fieldByName("TempoEspera").asString(), expected.at(paciente).tempo);
        EXPECT_EQ(f.tbEspera.fieldByName("IdadePaciente").asString(), expected.at(paciente).idade);
        EXPECT_EQ(f.tbEspera.fieldByName("Convenio").asString(), expected.at(paciente).convenio);
    }

    // The minutes move with the clock; an arrival after "now" has just arrived.
    f.agora = [] { return DateTime(EncodeDate(2026, 3, 4).days + EncodeTime(9, 15, 0).days); };
    // Every row is recomputed from the new `agora`; the rows stay in arrival order, Bruno first.
    f.AtualizarTempos();
    f.tbEspera.first();
    EXPECT_EQ(f.tbEspera.fieldByName("TempoEspera").asString(), "00:25"); // Bruno, 08:50
    f.tbEspera.next();
    EXPECT_EQ(f.tbEspera.fieldByName("TempoEspera").asString(), "00:05"); // Ana, 09:10
    f.tbEspera.next();
    EXPECT_EQ(f.tbEspera.fieldByName("TempoEspera").asString(), "00:00"); // Carla, 09:20
}

TEST_F(Espera, OrdersKeepTheFilterAndTheCount) {
    login.Medico = true;
    login.Usuario = "DRJOAO";
    TfrmEspera& f = Janela();
    EXPECT_EQ(Pacientes(f), (std::vector<std::string>{"Ana Lima", "Carla Dias"}));
    // Order 1 sorts by HoraMarcada, Carla's 09:00 before Ana's 09:30, and keeps the DRJOAO filter
    // and count.
    f.cmOrdem.itemIndex = 1;
    f.cmOrdemChange();
    EXPECT_EQ(Pacientes(f), (std::vector<std::string>{"Carla Dias", "Ana Lima"}));
    EXPECT_EQ(f.statQuantidade, "2 pacientes");
    f.cmMedico.selectText("<TODOS>");
    f.cmMedicoChange();
    // Changing the list keeps the chosen order: scheduled times 09:00, 09:30, 09:45, 10:00. Going
    // back to order 0 puts arrival Hora first again, Bruno's 08:50.
    EXPECT_EQ(Pacientes(f), (std::vector<std::string>{"Carla Dias", "Ana Lima", "Davi Melo", "Bruno Reis"}));
    f.cmOrdem.itemIndex = 0;
    f.cmOrdemChange();
    EXPECT_EQ(Pacientes(f).front(), "Bruno Reis");
}

TEST_F(Espera, ShowPatientOpensOnlyRowsWithAPatientCode) {
    TfrmEspera& f = Janela();
    // Carla's patient code is 0, so nothing opens.
    ASSERT_TRUE(f.tbEspera.locate("Paciente", "Carla Dias"));
    f.acMostraPacienteExecute();
    EXPECT_EQ(host.opened, 0);
    ASSERT_TRUE(f.tbEspera.locate("Paciente", "Ana Lima"));
    f.acMostraPacienteExecute();
    EXPECT_EQ(host.opened, 1);
    // After a refresh that returns no rows, there is no current patient to open and the count
    // reads zero.
    lista = Rows("Medico,STRING,8", {});
    f.acAtualizarExecute();
    f.acMostraPacienteExecute();
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(f.statQuantidade, "0 pacientes");
}

TEST_F(Espera, FailuresAreToldAndLeaveWhatWasShown) {
    // Status 5 shows the answer's own text as the message and leaves the list combo empty.
    listas = {.status = 5, .tipoResultado = 0, .resultado = "Usu\xE1rio sem listas"};
    TfrmEspera& f = Janela();
    EXPECT_TRUE(f.cmMedico.items.empty());
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Usu\xE1rio sem listas"});
    EXPECT_EQ(Pacientes(f), std::vector<std::string>{"Davi Melo"}); // an empty combo keeps rows of no list

    ui.messages.clear();
    // A transport failure on refresh shows the server error message and keeps the rows already
    // shown.
    lista = {.transportFailure = true};
    f.acAtualizarExecute();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao acessar servidor: Conex\xE3o recusada"});
    EXPECT_EQ(Pacientes(f), std::vector<std::string>{"Davi Melo"});
}

} // namespace
} // namespace orvalis
