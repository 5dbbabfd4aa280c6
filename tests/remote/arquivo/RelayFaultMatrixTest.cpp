#include "remote/Arquivo.h"
#include "support/MisbehavingServer.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace orvalis {
namespace {

using testing::HttpAnswer;
using testing::MisbehavingServer;

const std::string kNs = "http://orvalis.example/servicos/";
const std::string kOperation = "ConsumidorEnviarTarefaAguardarRetorno";

std::string Envelope(const std::string& ns, const std::string& inside) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
           kOperation + "Response xmlns=\"" + ns + "\">" + inside + "</" + kOperation +
           "Response></soap:Body></soap:Envelope>";
}

std::string Answer(const std::string& resultado, const std::string& ns = kNs) {
    return Envelope(ns, "<" + kOperation +
                            "Result><Status>0</Status><TipoResultado>0</TipoResultado><Resultado>" +
                            resultado + "</Resultado></" + kOperation + "Result>");
}

const std::string kGood = Answer("Nome,STRING,20\r\nnovo\r\n");

const std::string kFault =
    "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
    "envelope/\"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>"
    "Banco de dados indispon\xC3\xADvel</faultstring></soap:Fault></soap:Body></soap:Envelope>";

MisbehavingServer::Behaviour Sends(std::string bytes) {
    return [bytes = std::move(bytes)](MisbehavingServer&, int connection) {
        MisbehavingServer::Send(connection, bytes);
    };
}

// One way for the relay to fail, and what the user is to see. An empty `message` means the answer is
// taken: the table then holds what it sent.
struct RelayFault {
    const char* name;
    MisbehavingServer::Behaviour behave; // none: nothing listens on the port
    std::string message;                 // the whole message, or its start when it ends in "..."
    std::string nomeAfter = "antes";     // the Nome of the table's one record afterwards
};

void PrintTo(const RelayFault& c, std::ostream* os) {
    *os << c.name;
}

const RelayFault kFaults[] = {
    {"RefusedConnection", nullptr,
     "Erro ao acessar servidor: N\xE3o foi poss\xEDvel conectar a 127.0.0.1:..."},
    {"ResetMidBody",
     [](MisbehavingServer&, int connection) {
         MisbehavingServer::Send(connection,
                                 HttpAnswer(200, "OK", "text/xml", kGood.substr(0, 120), kGood.size()));
         MisbehavingServer::Reset(connection);
     },
     "Erro ao acessar servidor: ..."},
    {"BodyCutShort", Sends(HttpAnswer(200, "OK", "text/xml", kGood.substr(0, 120), kGood.size())),
     "Erro ao acessar servidor: Resposta incompleta do servidor (..."},
    {"Status500WithSoapFault", Sends(HttpAnswer(500, "Internal Server Error", "text/xml", kFault)),
     "Erro ao acessar servidor: Banco de dados indispon\xEDvel"},
    {"Status500WithoutFault", Sends(HttpAnswer(500, "Internal Server Error", "text/plain", "Internal error")),
     "Erro ao acessar servidor: Erro HTTP 500 (Erro interno do servidor)"},
    {"HtmlErrorPage",
     Sends(HttpAnswer(200, "OK", "text/html",
                      "<html><head><title>Proxy</title></head><body>Acesso negado<br></body></html>")),
     "Erro ao acessar servidor: ..."},
    {"FiftyMegabyteBody",
     [](MisbehavingServer&, int connection) {
         MisbehavingServer::Send(
             connection, HttpAnswer(200, "OK", "text/xml", "<x>" + std::string(50u << 20, 'a') + "</x>"));
     },
     "Erro ao acessar servidor: ..."},
    {"SlowDrip",
     [](MisbehavingServer& server, int connection) {
         server.Drip(connection, HttpAnswer(200, "OK", "text/xml", kGood), std::chrono::milliseconds(100));
     },
     "Erro ao acessar servidor: Tempo esgotado..."},
    // A malformed byte once made the whole Resultado read as empty: the table was emptied in silence.
    {"InvalidUtf8",
     Sends(HttpAnswer(200, "OK", "text/xml", Answer("Nome,STRING,20\r\nJo\xE3o \xFF\xC3\r\n"))),
     "Erro ao acessar servidor: Texto UTF-8 inv\xE1lido em Resultado na resposta do servidor"},
    // The answer is read by local names, so a foreign namespace on the response is taken as it is.
    {"WrongNamespace",
     Sends(HttpAnswer(200, "OK", "text/xml", Answer("Nome,STRING,20\r\nnovo\r\n", "urn:outro"))), "", "novo"},
};

class RelayFaultMatrixTest : public ::testing::TestWithParam<RelayFault> {};

// Whatever the relay does, the user reads one message, the wait cursor comes back, and the table
// keeps the records it had.
TEST_P(RelayFaultMatrixTest, TheUserSeesAMessageAndTheTableIsKept) {
    const RelayFault& c = GetParam();
    std::unique_ptr<MisbehavingServer> server;
    std::string url = "http://127.0.0.1:1/tarvik/servicos.asmx";
    if (c.behave) {
        server = std::make_unique<MisbehavingServer>(c.behave);
        url = server->url("/tarvik/servicos.asmx");
    }
    testing::ScriptedUi ui;
    LoginState login;
    auto servicos = std::make_unique<ServicosSoap>(RelayEndpoint{url, kNs});
    servicos->setCallLimits({std::chrono::seconds(2), std::chrono::seconds(0)});
    TdmArquivo dm(ui, login, std::move(servicos));
    dm.setTaskExpiry(2);
    Table table{"tbAgenda"};
    table.addField("Nome", FieldType::String, 20);
    table.open();
    table.appendRecord({FieldValue::Text("antes")});

    const Table* loaded = dm.LoadResultTable("TABELA", "AGENDA", "", &table, true, false);

    EXPECT_EQ(ui.waitDepth, 0);
    if (c.message.empty()) {
        EXPECT_EQ(loaded, &table);
        EXPECT_TRUE(ui.messages.empty());
    } else {
        EXPECT_EQ(loaded, nullptr);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& shown = ui.messages[0].text;
        if (c.message.ends_with("..."))
            EXPECT_TRUE(shown.starts_with(c.message.substr(0, c.message.size() - 3))) << shown;
        else
            EXPECT_EQ(shown, c.message);
    }
    ASSERT_EQ(table.recordCount(), 1u);
    table.first();
    EXPECT_EQ(table.fieldByName("Nome").asString(), c.nomeAfter);
}

INSTANTIATE_TEST_SUITE_P(Relay, RelayFaultMatrixTest, ::testing::ValuesIn(kFaults),
                         [](const auto& named) { return std::string(named.param.name); });

} // namespace
} // namespace orvalis
