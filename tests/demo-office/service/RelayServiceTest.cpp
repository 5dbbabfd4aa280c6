/*
 * Drives the relay service in-process over a small office database. Each test builds SOAP requests
 * with the client's own envelope builders, hands them to handle, and reads the answers with the
 * client's readers. A task needs an earlier login to the same office, so most tests log in first.
 * Several tests build their own RelayService over the same database to set a log sink or a task
 * bound. The tests cover login codes and details, refused tasks and writes, fault texts, UTF-8
 * checks, password storage, throttling and concurrent tasks per login.
 */
#include "RelayService.h"

#include "OfficeError.h"
#include "SmallOffice.h"
#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "remote/RemoteError.h"
#include "remote/SoapEnvelope.h"

#include <array>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace orvalis::demo {
namespace {

using orvalis::testing::SmallOffice;

const std::string kNs = "http://orvalis.example/servicos/";

// The service in process, and the client's own envelopes and readers to talk to it.
class RelayServiceTest : public ::testing::Test {
protected:
    // office_, database_ and service_ are declared in that order, so the database opens an office
    // file that already exists, and the service gets an open database. Today is pinned to a fixed
    // date.
    RelayServiceTest()
        : database_(office_.path()), service_(database_, {kNs, ParseDate("05/03/2024"), 1 << 20}) {}

    HttpAnswer post(std::string_view operation, std::span<const SoapParam> params) {
        return service_.handle(BuildSoapRequest(kNs, operation, params));
    }
    // pwd defaults to the value every valid login here uses; LoginCodes passes another value to
    // get the -5 answer.
    ClasseCliente login(const std::string& ns, const std::string& user, const std::string& password,
                        const std::string& pwd = "9617") {
        const std::array params = {TextParam("NS", ns), TextParam("Usuario", user),
                                   TextParam("SenhaUsuario", password), TextParam("Origem", "Windows"),
                                   TextParam("PWD", pwd)};
        // EXPECT rather than ASSERT, so the body is still read and the caller can see the answer
        // when the status is wrong.
        HttpAnswer answer = post("ConsumidorEfetuarLogin", params);
        EXPECT_EQ(answer.status, 200);
        return ReadClasseCliente(std::move(answer.body), "ConsumidorEfetuarLogin");
    }
    ClasseResultado task(const std::string& ns, const std::string& user, const std::string& tipo,
                         const std::string& comando, int timeOut = 20) {
        // The converted command lives in a named local because it must outlive params, which only
        // view it.
        const std::string comando1252 = Utf8ToCp1252(comando); // the parameters only view their texts
        const std::array params = {TextParam("NS", ns),
                                   TextParam("Usuario", user),
                                   TextParam("PWD", "9617"),
                                   TextParam("Origem", "Windows"),
                                   TextParam("TipoComando", tipo),
                                   TextParam("Comando", comando1252),
                                   TextParam("Parametro", ""),
                                   IntParam("TipoResultado", 0),
                                   IntParam("Timeout", timeOut)};
        HttpAnswer answer = post("ConsumidorEnviarTarefaAguardarRetorno", params);
        EXPECT_EQ(answer.status, 200);
        return ReadClasseResultado(std::move(answer.body), "ConsumidorEnviarTarefaAguardarRetorno");
    }
    // A request the service cannot take must answer HTTP 500 with a SOAP fault. "(no fault)" makes
    // a missing fault show up in the comparison instead of passing silently.
    std::string faultOf(std::string body) {
        const HttpAnswer answer = service_.handle(body);
        EXPECT_EQ(answer.status, 500);
        return SoapFaultText(answer.body).value_or("(no fault)");
    }

    SmallOffice office_;
    OfficeDatabase database_;
    RelayService service_;
};

// The office and the user are matched without regard to case, but the password is not: "ANA123" is
// refused with -6. Unknown and inactive users get the same -7 message.
TEST_F(RelayServiceTest, LoginCodes) {
    struct Case {
        const char* ns;
        const char* user;
        const char* password;
        const char* pwd;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"CLINICA", "ana", "ana123", "9617", 0, ""},
        {"clinica", "DrJoao", "joao", "9617", 0, ""},
        {"CLINICA", "NINGUEM", "x", "9617", -7, "Usuário desconhecido: NINGUEM"},
        {"CLINICA", "INATIVO", "x", "9617", -7, "Usuário desconhecido: INATIVO"},
        {"CLINICA", "ANA", "ANA123", "9617", -6, "Senha inválida"},
        {"PARADA", "ANA", "ana123", "9617", -1, "Tarvik não executando no cliente"},
        {"BLOQUEADA", "ANA", "ana123", "9617", -3, "Acesso suspenso: contrato vencido"},
        {"NAOEXISTE", "ANA", "ana123", "9617", -4, "Cliente não cadastrado: NAOEXISTE"},
        {"CLINICA", "ANA", "ana123", "1234", -5, "Senha de acesso ao serviço inválida"},
    };
    for (const Case& c : cases) {
        const ClasseCliente answer = login(c.ns, c.user, c.password, c.pwd);
        EXPECT_EQ(answer.StatusRetorno, c.status) << c.ns << " " << c.user;
        // Messages travel in CP1252, so the expected UTF-8 text is converted before comparing.
        EXPECT_EQ(answer.MsgRetorno, Utf8ToCp1252(c.message)) << c.ns << " " << c.user;
    }
}

// A successful login also describes the office: its name, its types and its list of doctors, with
// codes and doctor flags.
TEST_F(RelayServiceTest, LoginAnswerDescribesTheOffice) {
    const ClasseCliente clinica = login("CLINICA", "ana", "ana123");
    EXPECT_EQ(clinica.NS, "CLINICA");
    EXPECT_EQ(clinica.NomeCliente, Utf8ToCp1252("Clínica São Lucas"));
    EXPECT_EQ(clinica.TipoCliente, 1);
    EXPECT_EQ(clinica.TipoTarvik, 1);
    ASSERT_TRUE(clinica.MedicosList);
    ASSERT_EQ(clinica.MedicosList->size(), 2u);
    EXPECT_EQ((*clinica.MedicosList)[0].Codigo, "DRJOAO");
    EXPECT_EQ((*clinica.MedicosList)[0].CodMedico, 7);
    EXPECT_TRUE((*clinica.MedicosList)[0].Medico);

    // The restricted office answers a different TipoTarvik and a user list; a third office answers
    // TipoCliente 2.
    const ClasseCliente restrita = login("RESTRITA", "ana", "ana123");
    EXPECT_EQ(restrita.TipoTarvik, 0);
    EXPECT_EQ(restrita.ListaUsuarios, "CLINICA1");
    EXPECT_EQ(login("ESPERA", "ana", "ana123").TipoCliente, 2);
}

// Without a login, a task gets -2 with a hint to log in. A login to one office does not open tasks
// on another office.
TEST_F(RelayServiceTest, TaskNeedsALoginToThatOffice) {
    ClasseResultado answer = task("CLINICA", "ANA", "SQL", "select Nome from Paciente");
    EXPECT_EQ(answer.Status, -2);
    EXPECT_NE(answer.Resultado.find("Efetue o login"), std::string::npos);

    login("RESTRITA", "ana", "ana123");
    EXPECT_EQ(task("CLINICA", "ANA", "SQL", "select Nome from Paciente").Status, -2);
    const ClasseResultado allowed = task("RESTRITA", "ANA", "SQL", "select Nome from Paciente");
    EXPECT_EQ(allowed.Status, 0) << Cp1252ToUtf8(allowed.Resultado);
}

TEST_F(RelayServiceTest, RefusesEveryWriteAndLeavesTheDatabaseAsItWas) {
    login("CLINICA", "ana", "ana123");
    const std::string before = office_.scalar("select group_concat(Nome, ',') from Paciente");
    const char* attempts[] = {
        "delete from Paciente",
        "select 1; delete from Paciente",
        "update Paciente set Nome = 'x'",
        "select * from Paciente; drop table Paciente",
        "insert into Mensagem (Destino) values ('ANA')",
        "PRAGMA query_only = 0",
        "ATTACH DATABASE ':memory:' AS outra",
        "select * from RelayOffice",
        "select c.Valor from RelayOfficeConfig c",
        "select (select MsgBloqueio from relayoffice) from Paciente",
        "select * from sqlite_master where 0; vacuum",
    };
    for (const char* sql : attempts) {
        const ClasseResultado answer = task("CLINICA", "ANA", "SQL", sql);
        EXPECT_NE(answer.Status, 0) << sql;
        EXPECT_FALSE(answer.Resultado.empty()) << sql;
    }
    EXPECT_EQ(office_.scalar("select group_concat(Nome, ',') from Paciente"), before);
    // The message count still equals the small office's two rows, so the insert was not applied.
    EXPECT_EQ(office_.scalar("select count(*) from Mensagem"), "2");
}

TEST_F(RelayServiceTest, TaskFailuresAreReadable) {
    login("CLINICA", "ana", "ana123");
    struct Case {
        const char* tipo;
        const char* comando;
        const char* contains;
    };
    // The relay's own table is refused as an unknown table, with the same text as a table that
    // does not exist.
    const Case cases[] = {
        {"SQL", "select Nada from Paciente where", "Erro na consulta SQL"},
        {"SQL", "select * from NaoExiste", "no such table"},
        {"TABELA", "NaoExiste", "Tabela desconhecida"},
        {"TABELA", "RelayOffice", "Tabela desconhecida"},
        {"IMAGEM", "nenhuma.jpg", "Arquivo não encontrado"},
        {"OUTRO", "x", "Tipo de comando desconhecido"},
    };
    for (const Case& c : cases) {
        const ClasseResultado answer = task("CLINICA", "ANA", c.tipo, c.comando);
        EXPECT_NE(answer.Status, 0) << c.comando;
        EXPECT_NE(Cp1252ToUtf8(answer.Resultado).find(c.contains), std::string::npos)
            << Cp1252ToUtf8(answer.Resultado);
    }
}

// One configuration table answers per office. The office's override shows up as the row
// "CompartilhaFicha|...", ending in CRLF, with -1 for one office and 0 for the other. The table
// name is matched without regard to case.
TEST_F(RelayServiceTest, TableOfConfigurationCarriesTheOfficeOverrides) {
    login("CLINICA", "ana", "ana123");
    login("RESTRITA", "ana", "ana123");
    EXPECT_NE(task("CLINICA", "ANA", "TABELA", "configuracao").Resultado.find("CompartilhaFicha|-1\r\n"),
              std::string::npos);
    EXPECT_NE(task("RESTRITA", "ANA", "TABELA", "CONFIGURACAO").Resultado.find("CompartilhaFicha|0\r\n"),
              std::string::npos);
}

// The slow office answers only after the one-second TimeOut, so the task must give up with
// kStatusTimedOut. The lower bound of 900 ms shows the service really waited, not failed at once.
TEST_F(RelayServiceTest, SlowOfficeAnswersTimeOutWithinTheTimeOut) {
    login("LENTA", "ana", "ana123");
    const auto start = std::chrono::steady_clock::now();
    const ClasseResultado late = task("LENTA", "ANA", "SQL", "select 1", 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(late.Status, kStatusTimedOut);
    EXPECT_NE(late.Resultado.find("Tempo de espera esgotado"), std::string::npos);
    // Within the TimeOut of one second, not the office's three.
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
    EXPECT_GE(waited, std::chrono::milliseconds(900));

    // Given a TimeOut of five seconds, the same office answers in time.
    const ClasseResultado inTime = task("LENTA", "ANA", "SQL", "select 1 as Um", 5);
    EXPECT_EQ(inTime.Status, 0) << inTime.Resultado;
}

// Each request that cannot be served becomes a fault naming the problem: bad XML, a body that is
// no envelope, an unknown operation, the first missing parameter, a foreign namespace or a
// parameter with the wrong type.
TEST_F(RelayServiceTest, RequestsItCannotTakeAreFaults) {
    const std::string notXml = Utf8ToCp1252("Requisição não é XML válido: ");
    // An empty body and a truncated envelope count as invalid XML too, so the fault text only has
    // to start with the prefix.
    for (const char* body : {"<not xml", "", "\xFF\xFE<", "<soap:Envelope><soap:Body><Op>"})
        EXPECT_TRUE(faultOf(body).starts_with(notXml)) << body;
    EXPECT_EQ(faultOf("<a><b/></a>"), Utf8ToCp1252("Requisição não é um envelope SOAP"));
    const std::array none = {TextParam("NS", "CLINICA")};
    EXPECT_EQ(faultOf(BuildSoapRequest(kNs, "Foo", none)), Utf8ToCp1252("Operação desconhecida: Foo"));
    EXPECT_EQ(faultOf(BuildSoapRequest(kNs, "ConsumidorEfetuarLogin", none)),
              Utf8ToCp1252("Parâmetro ausente: Usuario"));
    EXPECT_NE(faultOf(BuildSoapRequest("http://outro/", "ConsumidorEfetuarLogin", none)).find("Namespace"),
              std::string::npos);
    const std::array mistyped = {TextParam("NS", "CLINICA"),       TextParam("Usuario", "ANA"),
                                 TextParam("PWD", "9617"),         TextParam("Origem", "Windows"),
                                 TextParam("TipoResultado", "um"), TextParam("TimeOut", "20")};
    // TipoResultado is "um", not a number, so the fault names that parameter and the type it
    // needs.
    EXPECT_EQ(faultOf(BuildSoapRequest(kNs, "ConsumidorGeralObterDetalheUsuario", mistyped)),
              Utf8ToCp1252("Parâmetro inválido: TipoResultado deve ser um número inteiro"));
}

// Bytes that are no UTF-8 are refused with the parameter's name; they never travel back.
TEST_F(RelayServiceTest, TextThatIsNoUtf8IsNamedNotEchoed) {
    login("CLINICA", "ana", "ana123");
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<ConsumidorEnviarTarefaAguardarRetorno xmlns=\"" +
        kNs +
        "\"><NS>CLINICA</NS><Usuario>ANA</Usuario><PWD>9617</PWD><Origem>Windows</Origem>"
        "<TipoComando>TABELA</TipoComando><Comando>\xFF\xFEUSU\xC3\x28"
        "ARIO</Comando><Parametro/>"
        "<TipoResultado>0</TipoResultado><Timeout>5</Timeout></ConsumidorEnviarTarefaAguardarRetorno>"
        "</soap:Body></soap:Envelope>";
    const HttpAnswer answer = service_.handle(body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(SoapFaultText(answer.body).value_or(""),
              Utf8ToCp1252("Texto UTF-8 inválido no parâmetro Comando"));
    // The whole fault body is valid UTF-8, so none of the rejected bytes were copied into it.
    EXPECT_TRUE(IsValidUtf8(answer.body));
}

// The passwords leave USUARIO for the relay's own table, as salted hashes, and logins still work.
TEST_F(RelayServiceTest, PasswordsAreKeptAsSaltedHashesOutOfUsuario) {
    // USUARIO has lost its Senha column. RelayPassword holds four rows, each with a 64-character
    // Hash and a 32-character Sal; every salt is distinct, and no hash equals a plain password.
    EXPECT_EQ(office_.scalar("select count(*) from pragma_table_info('USUARIO') where name = 'Senha'"), "0");
    EXPECT_EQ(
        office_.scalar("select count(*) from RelayPassword where length(Hash) = 64 and length(Sal) = 32"),
        "4");
    EXPECT_EQ(office_.scalar("select count(distinct Sal) from RelayPassword"), "4");
    EXPECT_EQ(
        office_.scalar("select count(*) from RelayPassword where Hash in ('ana123', 'joao', 'maria', 'x')"),
        "0");
    EXPECT_EQ(login("CLINICA", "ana", "ana123").StatusRetorno, 0);
    const ClasseResultado users = task("CLINICA", "ANA", "TABELA", "USUARIO");
    EXPECT_EQ(users.Status, 0);
    EXPECT_EQ(users.Resultado.find("ana123"), std::string::npos);
    // Clients cannot read RelayPassword, and the USUARIO table as sent back holds no plain
    // password.
    EXPECT_NE(task("CLINICA", "ANA", "SQL", "select * from RelayPassword").Status, 0);
    // A second start finds nothing left to move.
    OfficeDatabase again(office_.path());
    EXPECT_EQ(office_.scalar("select count(*) from RelayPassword"), "4");
}

// After three failures in a row the same office and user wait before their password is checked again,
// even the right one; other users are not held; every failure is logged.
TEST_F(RelayServiceTest, FailedLoginsMakeTheNextTryWait) {
    // A separate service whose log lines are captured. The address passed to handle appears in
    // those lines.
    std::vector<std::string> log;
    RelayService service(database_, {.ns = kNs,
                                     .today = ParseDate("05/03/2024"),
                                     .log = [&](const std::string& line) { log.push_back(line); }});
    auto status = [&](const std::string& user, const std::string& password, std::string* message = nullptr) {
        const std::array params = {TextParam("NS", "CLINICA"), TextParam("Usuario", user),
                                   TextParam("SenhaUsuario", password), TextParam("Origem", "Windows"),
                                   TextParam("PWD", "9617")};
        const ClasseCliente answer = ReadClasseCliente(
            service.handle(BuildSoapRequest(kNs, "ConsumidorEfetuarLogin", params), "127.0.0.9").body,
            "ConsumidorEfetuarLogin");
        if (message) *message = Cp1252ToUtf8(answer.MsgRetorno);
        return answer.StatusRetorno;
    };
    // Four wrong passwords in a row: the first three carry no wait, and the fourth sets a wait of
    // 1 s.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(status("ana", "errada"), -6);
    std::string message;
    // During the wait, even the right password gets -6 with the wait message. This try is not
    // logged, since the log holds only the four failures.
    EXPECT_EQ(status("ana", "ana123", &message), -6);
    EXPECT_EQ(message, "Muitas tentativas com senha inválida: aguarde 1 s para tentar de novo");
    // Another user of the same office is not held.
    EXPECT_EQ(status("drjoao", "joao"), 0);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.back(),
              "orvalis-demo-office: login refused for CLINICA/ANA from 127.0.0.9: wrong password, "
              "failure 4 in a row; next try in 1 s");
    // Sleeps just past the 1 s wait, so the right password is checked again and accepted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(status("ana", "ana123"), 0);
    EXPECT_EQ(status("ana", "errada"), -6); // the count starts again after a success
    // After the success the count restarts: this is failure 1 in a row, with no wait.
    EXPECT_EQ(log.back().substr(log.back().find("failure")), "failure 1 in a row; next try in 0 s");
}

// One login's tasks beyond its bound wait for a place within their TimeOut; other logins go on.
TEST_F(RelayServiceTest, EachLoginRunsABoundedNumberOfTasksAtOnce) {
    // Only one task at a time per login.
    RelayService service(database_, {.ns = kNs, .today = ParseDate("05/03/2024"), .tasksPerLogin = 1});
    auto run = [&](const std::string& user, const std::string& password, const std::string& sql,
                   int timeOut) {
        const std::array in = {TextParam("NS", "CLINICA"), TextParam("Usuario", user),
                               TextParam("SenhaUsuario", password), TextParam("Origem", "Windows"),
                               TextParam("PWD", "9617")};
        // Each run logs in first and ignores that answer, so the task below is allowed.
        service.handle(BuildSoapRequest(kNs, "ConsumidorEfetuarLogin", in));
        const std::array params = {
            TextParam("NS", "CLINICA"),     TextParam("Usuario", user),      TextParam("PWD", "9617"),
            TextParam("Origem", "Windows"), TextParam("TipoComando", "SQL"), TextParam("Comando", sql),
            TextParam("Parametro", ""),     IntParam("TipoResultado", 0),    IntParam("Timeout", timeOut)};
        return ReadClasseResultado(
            service.handle(BuildSoapRequest(kNs, "ConsumidorEnviarTarefaAguardarRetorno", params)).body,
            "ConsumidorEnviarTarefaAguardarRetorno");
    };
    // A recursive count with no end, which runs until its task's TimeOut stops it.
    const std::string endless = "select (with recursive c(x) as (select 1 union all select x + 1 from c) "
                                "select count(*) from c)";
    // Holds the first user's only slot for up to three seconds. The sleep gives it time to start
    // before the next task arrives.
    auto heavy = std::async(std::launch::async, [&] { return run("ana", "ana123", endless, 3); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    // The same login's second task waits for the slot through its whole one-second TimeOut and
    // then times out.
    EXPECT_EQ(run("ana", "ana123", "select 1 as Um", 1).Status, kStatusTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // A different login has its own slot, so it runs at once.
    EXPECT_EQ(run("drjoao", "joao", "select 1 as Um", 1).Status, 0);
    EXPECT_EQ(heavy.get().Status, kStatusTimedOut);
    // Once the heavy task has timed out and freed the slot, the first user's tasks run again.
    EXPECT_EQ(run("ana", "ana123", "select 1 as Um", 1).Status, 0);
}

} // namespace
} // namespace orvalis::demo
