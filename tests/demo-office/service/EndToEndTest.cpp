#include "DemoOfficeServer.h"
#include "OfficeProcess.h"
#include "RelayService.h"
#include "SmallOffice.h"
#include "core/Cp1252.h"
#include "remote/Arquivo.h"
#include "support/ScriptedUi.h"

#include <arpa/inet.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvalis::demo {
namespace {

using orvalis::testing::ScriptedUi;
using orvalis::testing::SmallOffice;

// The server on a free loopback port, in this process, over a small office with a pinned today.
class RunningOffice {
public:
    RunningOffice()
        : database_(office.path()), service_(database_, {.today = ParseDate(testing::kSmallOfficeToday)}),
          server_(service_, {.port = 0, .threads = 8}) {
        thread_ = std::thread([this] { server_.run(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RunningOffice() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return server_.url(); }
    int port() const { return server_.port(); }

    SmallOffice office;

private:
    OfficeDatabase database_;
    RelayService service_;
    DemoOfficeServer server_;
    std::thread thread_;
};

// The client's data module logged in to an office of the running server.
class EndToEnd : public ::testing::Test {
protected:
    EndToEnd() : dm_(ui_, login_, std::make_unique<ServicosSoap>(RelayEndpoint{.url = server_.url()})) {}

    bool logIn(const std::string& ns, const std::string& user, const std::string& password) {
        const ClasseCliente answer =
            dm_.servicos().ConsumidorEfetuarLogin(ns, user, password, "Windows", "9617", 20);
        login_.NS = ns;
        login_.Usuario = UpperCase1252(user);
        login_.Logado = answer.StatusRetorno == 0;
        return login_.Logado;
    }
    Table* query(const std::string& sqlUtf8) {
        return dm_.LoadResultTable("SQL", Utf8ToCp1252(sqlUtf8), "", nullptr, true, true);
    }
    std::string value(Table& table, std::string_view field) {
        return Cp1252ToUtf8(table.fieldByName(field).asString());
    }
    ServicosSoap& soap() { return dm_.servicos(); }

    RunningOffice server_;
    ScriptedUi ui_;
    LoginState login_;
    TdmArquivo dm_;
};

TEST_F(EndToEnd, EachWindowQueryFillsItsFields) {
    ASSERT_TRUE(logIn("CLINICA", "ana", "ana123"));
    struct Case {
        const char* window;
        const char* sql;
        std::size_t rows;
        const char* field; // of the first row
        const char* value;
    };
    const Case cases[] = {
        {"agenda",
         "Select "
         "Hora,CodPaciente,NomePaciente,Observacao,Telefone,Tipo,Atendente,TemFicha,pacienteconfirmado,"
         "efetivada,convenio.nomeconvenio from AGENDA_CLINICA1 left outer join convenio on "
         "AGENDA_CLINICA1.convenio=convenio.codconvenio where Data='05/03/2024'",
         2, "Convenio.NomeConvenio", "Unimed"},
        {"agenda memo", "Select Observacao from AGENDA_CLINICA1 where Data='05/03/2024' and Hora='08:00'", 1,
         "Observacao", "Primeira linha\r\nsegunda | linha"},
        {"patient by code",
         "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where CodPaciente=1", 1,
         "Mae", "Maria | Silva"},
        {"patient by name",
         "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where NomeFonetico "
         "between "
         "'JOZE' and 'JOZEZ'",
         1, "Nome", "José da Silva"},
        {"patient record",
         "Select Paciente.*,Convenio.NomeConvenio from paciente left outer join convenio on "
         "paciente.codconvenio=convenio.codconvenio where CodPaciente=1",
         1, "NomeConvenio", "Unimed"},
        {"visits",
         "Select DataConsulta,CodPaciente,CodMedico,TipoConsulta,DeveGuia,Atendente,Paciente.Nome,"
         "Convenio.NomeConvenio from Consulta left outer join paciente on "
         "consulta.codpaciente=paciente.codpaciente "
         "left outer join convenio on consulta.convenio=convenio.codconvenio where dataconsulta='05/03/2024'",
         1, "Paciente.Nome", "José da Silva"},
        {"messages", "Select * from Mensagem where Destino=ANA", 1, "Origem", "DRJOAO"},
        {"phone book",
         "Select CodTelefone as Código,Nome,Fone,Cidade from Telefone_ANA where Nome like 'JO*'", 1, "Código",
         "1"},
        {"statement",
         "Select Descricao,ValorDouble from Lancamento where dtpgto >= '01/03/2024' and dtpgto <= "
         "'31/03/2024'",
         1, "ValorDouble", "2500.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Table* table = query(c.sql);
        ASSERT_NE(table, nullptr) << (ui_.messages.empty() ? "" : ui_.messages.back().text);
        EXPECT_EQ(table->recordCount(), c.rows);
        table->first();
        ASSERT_NE(table->findField(Utf8ToCp1252(c.field)), nullptr);
        EXPECT_EQ(value(*table, Utf8ToCp1252(c.field)), c.value);
    }
}

TEST_F(EndToEnd, ReferenceTablesLoadAfterLogin) {
    ASSERT_TRUE(logIn("RESTRITA", "DrJoao", "joao"));
    EXPECT_TRUE(dm_.CarregarTabelas(1));
    EXPECT_EQ(dm_.tbUsuario.recordCount(), 4u);
    EXPECT_EQ(dm_.tbListaAgenda.recordCount(), 2u);
    ASSERT_TRUE(dm_.tbConfiguracao.locate("Atributo", "CompartilhaFicha"));
    EXPECT_EQ(value(dm_.tbConfiguracao, "Valor"), "0");
    ASSERT_TRUE(dm_.tbUsuario.locate("Codigo", "DRJOAO"));
    EXPECT_TRUE(dm_.tbUsuario.fieldByName("Medico").asBoolean());
    EXPECT_EQ(value(dm_.tbUsuario, "Permissoes"), "FINANCEIRO*");

    // The office of kind 2 loads only the user's own details.
    ASSERT_TRUE(logIn("ESPERA", "ana", "ana123"));
    EXPECT_TRUE(dm_.CarregarTabelas(2));
    ASSERT_EQ(dm_.tbUsuario.recordCount(), 1u);
    dm_.tbUsuario.first();
    EXPECT_EQ(value(dm_.tbUsuario, "Nome"), "Ana Souza");
}

// The relay answers each call on its own request, so many calls of one user in flight at once each
// get the answer to their own query.
TEST_F(EndToEnd, ManyCallsInFlightFromOneUserEachGetTheAnswerToTheirOwnQuery) {
    ASSERT_TRUE(logIn("CLINICA", "ana", "ana123"));
    Table* lista = query("Select CodPaciente,Nome from Paciente");
    ASSERT_TRUE(lista);
    ASSERT_GE(lista->recordCount(), 2u);
    std::vector<std::pair<std::string, std::string>> pacientes; // code, name
    for (lista->first(); !lista->eof(); lista->next())
        pacientes.emplace_back(lista->fieldByName("CodPaciente").asString(),
                               lista->fieldByName("Nome").asString());

    soap().setCallsInFlight(ServicosSoap::kMaxCallsInFlight);
    std::vector<std::pair<std::string, std::string>> comandos;
    for (std::size_t i = 0; i < 24; ++i)
        comandos.emplace_back(
            "SQL", std::string(i % 2 ? "Select CodPaciente,Nome,AnoNascimento" : "Select CodPaciente,Nome") +
                       " from Paciente where CodPaciente=" + pacientes[i % pacientes.size()].first);
    const auto antecipadas = dm_.AnteciparComandos(comandos);
    for (std::size_t i = comandos.size(); i-- > 0;) {
        SCOPED_TRACE(comandos[i].second);
        Table* answer = dm_.LoadResultTable("SQL", comandos[i].second, "", nullptr, true, true);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->recordCount(), 1u);
        answer->first();
        EXPECT_EQ(answer->fieldByName("CodPaciente").asString(), pacientes[i % pacientes.size()].first);
        EXPECT_EQ(answer->fieldByName("Nome").asString(), pacientes[i % pacientes.size()].second);
        EXPECT_EQ(answer->findField("AnoNascimento") != nullptr, i % 2 == 1);
    }
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(EndToEnd, ListsCarryAFirstLineThenOneNamePerLine) {
    ASSERT_TRUE(logIn("RESTRITA", "ana", "ana123"));
    EXPECT_EQ(soap()
                  .ConsumidorAgendaObterListaAgendasUsuario("RESTRITA", "ANA", "9617", "Windows", 0, 20)
                  .Resultado,
              "Agendas\r\nCLINICA1\r\n");
    EXPECT_EQ(soap()
                  .ConsumidorEsperaObterListasEsperaUsuario("RESTRITA", "ANA", "9617", "Windows", 0, 20)
                  .Resultado,
              "Listas de espera\r\nDRJOAO\r\nDRMARIA\r\n");
    ASSERT_TRUE(logIn("CLINICA", "drjoao", "joao"));
    EXPECT_EQ(soap()
                  .ConsumidorAgendaObterListaAgendasUsuario("CLINICA", "DRJOAO", "9617", "Windows", 0, 20)
                  .Resultado,
              "Agendas\r\nCLINICA1\r\nDRJOAO\r\n");
    // A doctor sees their own waiting list only.
    EXPECT_EQ(soap()
                  .ConsumidorEsperaObterListasEsperaUsuario("CLINICA", "DRJOAO", "9617", "Windows", 0, 20)
                  .Resultado,
              "Listas de espera\r\nDRJOAO\r\n");
}

TEST_F(EndToEnd, TableShapedOperationsDecodeIntoTheWindowsTables) {
    ASSERT_TRUE(logIn("CLINICA", "ana", "ana123"));
    const ClasseResultado sms = soap().ConsumidorAgendaObterAgendamentosParaSMS(
        "CLINICA", "ANA", "9617", "Windows", "CLINICA1,DRJOAO", "05/03/2024", "06/03/2024", "", "", 1, 20);
    ASSERT_EQ(sms.Status, 0) << sms.Resultado;
    Table* appointments = dm_.LoadResultTable("", "", "", nullptr, true, true, sms);
    ASSERT_NE(appointments, nullptr);
    ASSERT_EQ(appointments->recordCount(), 2u); // the "XXXX" block is no appointment
    appointments->first();
    EXPECT_EQ(value(*appointments, "NomeAgenda"), "CLINICA1");
    EXPECT_EQ(value(*appointments, "NomePaciente"), "José da Silva");
    EXPECT_EQ(value(*appointments, "NomeConvenio"), "Unimed");
    EXPECT_EQ(value(*appointments, "Telefone2"), "11999990000");
    EXPECT_EQ(appointments->fieldByName("Data").asDateTime(), EncodeDate(2024, 3, 5));
    appointments->next();
    EXPECT_EQ(value(*appointments, "Hora"), "MM:MM");

    const ClasseResultado waiting =
        soap().ConsumidorEsperaObterListaEspera("CLINICA", "ANA", "9617", "Windows", "", 1, 20);
    Table* espera = dm_.LoadResultTable("", "", "", nullptr, true, true, waiting);
    ASSERT_NE(espera, nullptr);
    ASSERT_EQ(espera->recordCount(), 2u); // today's only
    espera->first();
    EXPECT_EQ(value(*espera, "Medico"), "DRJOAO");
    EXPECT_EQ(espera->fieldByName("DtNascimento").asDateTime(), EncodeDate(1980, 12, 5));
}

TEST_F(EndToEnd, PicturesTravelAsBytes) {
    ASSERT_TRUE(logIn("CLINICA", "ana", "ana123"));
    const ClasseResultado photo = soap().ConsumidorPacienteObterImagemPrincipalFichaPaciente(
        "CLINICA", "ANA", "9617", "Windows", 1, 0, 90, 1, 20);
    EXPECT_EQ(photo.Status, 0);
    EXPECT_EQ(photo.ResultadoByteArray, SmallOffice::photoBytes());
    EXPECT_NE(soap()
                  .ConsumidorPacienteObterImagemPrincipalFichaPaciente("CLINICA", "ANA", "9617", "Windows", 2,
                                                                       0, 90, 1, 20)
                  .Status,
              0);
    const auto file = dm_.RunRemoteCommand("IMAGEM", "FOTO1.JPG", "");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->ResultadoByteArray, SmallOffice::photoBytes());
}

TEST_F(EndToEnd, MessagesAreSentAndDeletedForReal) {
    ASSERT_TRUE(logIn("CLINICA", "drjoao", "joao"));
    const ClasseResultado sent =
        soap().ConsumidorMensagemEnviarMensagem("CLINICA", "DRJOAO", "9617", "Windows", "ClinivoxWin", "ANA",
                                                "U", Utf8ToCp1252("Atenção: sala 2"), 1, 20);
    ASSERT_EQ(sent.Status, 0) << sent.Resultado;
    EXPECT_EQ(
        server_.office.scalar("select Mensagem || '@' || DataEnvio || '@' || Origem from Mensagem where "
                              "Destino='ANA' and Origem='DRJOAO' and DataEnvio='20240305'"),
        "Atenção: sala 2@20240305@DRJOAO");
    EXPECT_NE(soap()
                  .ConsumidorMensagemEnviarMensagem("CLINICA", "DRJOAO", "9617", "Windows", "ClinivoxWin",
                                                    "NINGUEM", "U", "oi", 1, 20)
                  .Status,
              0);

    // DRJOAO deletes the message ANA left for him.
    const ClasseResultado deleted = soap().ConsumidorMensagemEliminarMensagem(
        "CLINICA", "DRJOAO", "9617", "DRJOAO", "05/03/2024", "08:15", 1, 20);
    EXPECT_EQ(deleted.Status, 0) << deleted.Resultado;
    EXPECT_EQ(server_.office.scalar("select count(*) from Mensagem where Destino='DRJOAO'"), "0");
    EXPECT_NE(soap()
                  .ConsumidorMensagemEliminarMensagem("CLINICA", "DRJOAO", "9617", "DRJOAO", "05/03/2024",
                                                      "08:15", 1, 20)
                  .Status,
              0);
}

TEST_F(EndToEnd, HttpLimits) {
    httplib::Client client("127.0.0.1", server_.port());
    const std::string huge(9u << 20, 'x');
    const auto oversized = client.Post(kServicePath, huge, "text/xml");
    ASSERT_TRUE(oversized);
    EXPECT_EQ(oversized->status, 413);

    const auto garbage = client.Post(kServicePath, "<<<", "text/xml");
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->status, 500);
    EXPECT_NE(garbage->body.find("<faultcode>soap:Client</faultcode>"), std::string::npos);

    EXPECT_EQ(client.Get(kServicePath)->status, 404);

    // Two requests sent in one piece are both answered, in order.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server_.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string twice =
        "GET /tarvik/servicos.asmx HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /tarvik/servicos.asmx?wsdl HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(send(fd, twice.data(), twice.size(), 0), static_cast<ssize_t>(twice.size()));
    std::string answers;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answers.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    EXPECT_TRUE(answers.starts_with("HTTP/1.1 404")) << answers.substr(0, 100);
    EXPECT_NE(answers.find("HTTP/1.1 200"), std::string::npos);
    EXPECT_NE(answers.find("<wsdl:definitions"), std::string::npos);
    // The server still answers after all that.
    EXPECT_TRUE(logIn("CLINICA", "ana", "ana123"));
}

struct ShellResult {
    std::string output;
    int status = -1;
};

ShellResult RunShell(const std::string& command) {
    ShellResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int wait = pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

TEST_F(EndToEnd, CliQueryAnswers) {
    const std::string cli = std::string("'") + ORVALIS_CLI_PATH + "' query --relay " + server_.url();
    const ShellResult visits =
        RunShell(cli + " --ns clinica --user ana --password ana123 --sql \"Select "
                       "Paciente.Nome from Consulta join Paciente on "
                       "Consulta.CodPaciente=Paciente.CodPaciente where DataConsulta='05/03/2024'\"");
    EXPECT_EQ(visits.status, 0);
    EXPECT_NE(visits.output.find("Paciente.Nome"), std::string::npos) << visits.output;
    EXPECT_NE(visits.output.find("José da Silva"), std::string::npos) << visits.output;

    const ShellResult refused =
        RunShell(cli + " --ns CLINICA --user ana --password ana123 --sql 'delete from Paciente' 2>&1");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("SELECT"), std::string::npos) << refused.output;
    EXPECT_EQ(server_.office.scalar("select count(*) from Paciente"), "2");

    const ShellResult wrong =
        RunShell(cli + " --ns CLINICA --user ana --password errada --table USUARIO 2>&1");
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.output.find("-6"), std::string::npos) << wrong.output;
}

// The program itself: prints its address, serves, and ends cleanly on SIGTERM.
TEST(DemoOfficeProgram, StartsOnAFreePortAndStopsOnSigterm) {
    orvalis::testing::OfficeProcess program;
    const std::string& line = program.firstLine();
    ASSERT_TRUE(line.starts_with("orvalis-demo-office listening on http://127.0.0.1:")) << line;
    EXPECT_GT(program.port(), 0);

    ServicosSoap soap(RelayEndpoint{.url = line.substr(line.find("http://"))});
    EXPECT_EQ(soap.ConsumidorEfetuarLogin("CLINICA", "ana", "ana123", "Windows", "9617", 5).StatusRetorno, 0);

    const int status = program.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace orvalis::demo
