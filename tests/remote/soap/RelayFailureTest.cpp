/*
 * Checks that each way a relay call can fail reaches the caller as a RemoteError with a readable
 * message. The HTTP-level cases run against a ScriptedServer that answers with a chosen status and
 * body. The socket-level cases use a MisbehavingServer that writes raw bytes and then closes or
 * stays silent. The connection cases aim at a port with nothing listening, an unresolvable host or
 * an unsupported scheme. FailureOf makes one task call through ServicosSoap and returns the error
 * text. A last test drives the transport directly to show that a time-out leaves later calls
 * working.
 */
#include "ScriptedServer.h"
#include "remote/RemoteError.h"
#include "remote/ServicosSoap.h"
#include "support/MisbehavingServer.h"

#include <gtest/gtest.h>
#include <string>

namespace orvalis {
namespace {

using testing::kServiceNs;
using testing::MisbehavingServer;
using testing::ScriptedServer;
using testing::SoapAnswer;

const std::string kOperation = "ConsumidorEnviarTarefaAguardarRetorno";

// The message of the RemoteError that a task call against `url` raises, or "" when it raises none.
std::string FailureOf(const std::string& url, int taskExpiry = 45) {
    ServicosSoap servicos({url, kServiceNs});
    servicos.setCallLimits({std::chrono::seconds(15), std::chrono::seconds(0)});
    try {
        // taskExpiry is the last argument. The socket cases pass 1, and the NeverAnswers case
        // expects that second to appear in its time-out message.
        servicos.ConsumidorEnviarTarefaAguardarRetorno("AB123", "JOAO", "9617", "Windows", "SQL", "select 1",
                                                       "", 1, taskExpiry);
    } catch (const RemoteError& error) {
        return error.what();
    }
    // A call that unexpectedly succeeds yields the empty string, which fails the comparisons in
    // the tests.
    return {};
}

// Wraps faultstring in a SOAP 1.1 Fault envelope with a client fault code. faultstring is inserted
// as given, without escaping.
std::string Fault(const std::string& faultstring) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
           "<faultcode>soap:Client</faultcode><faultstring>" +
           faultstring + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

// A well-formed answer to kOperation. Cut in half, it gives the truncated-XML case, and its full
// size is the Content-Length that the mid-body socket case declares.
const std::string kGoodAnswer = SoapAnswer(
    kOperation, "<R><Status>0</Status><TipoResultado>0</TipoResultado><Resultado>ok</Resultado></R>");

struct HttpCase {
    const char* name;
    ScriptedServer::Reply reply;
    std::string message; // the whole message, or its start when it ends in "..."
};

// Lets gtest print a case by its name rather than its fields' bytes when an expectation fails.
void PrintTo(const HttpCase& c, std::ostream* os) {
    *os << c.name;
}

// The first two cases show a fault is read whether the status is 500 or 200. The status-only cases
// show the message names the code, with a description for 404 and 500 and none for 418.
const HttpCase kHttpCases[] = {
    {"FaultWithStatus500",
     {500, Fault("Opera\xC3\xA7\xC3\xA3o desconhecida: Foo")},
     "Opera\xE7\xE3o desconhecida: Foo"},
    {"FaultWithStatus200", {200, Fault("Par\xC3\xA2metro ausente: NS")}, "Par\xE2metro ausente: NS"},
    {"Status404WithoutFault",
     {404, "Not here", "text/plain"},
     "Erro HTTP 404 (Servi\xE7o n\xE3o encontrado)"},
    {"Status500WithoutFault",
     {500, "<html><body>Oops</body></html>", "text/html"},
     "Erro HTTP 500 (Erro interno do servidor)"},
    {"Status418", {418, "", "text/plain"}, "Erro HTTP 418"},
    {"BodyNotXml",
     {200, "Service Unavailable, try later"},
     "Resposta do servidor n\xE3o \xE9 XML v\xE1lido (..."},
    {"EmptyBody", {200, ""}, "Resposta vazia do servidor"},
    {"TruncatedXml", {200, kGoodAnswer.substr(0, kGoodAnswer.size() / 2)}, "Resposta incompleta do servidor"},
    {"NotAnEnvelope",
     {200, "<html><body>Proxy login</body></html>"},
     "Resposta do servidor n\xE3o \xE9 um envelope SOAP"},
    {"MissingResponseElement",
     {200, SoapAnswer("OutraOperacao", "<R><Status>0</Status></R>")},
     "Resposta do servidor sem o elemento ConsumidorEnviarTarefaAguardarRetornoResponse"},
    {"ResponseWithoutRecord",
     {200, SoapAnswer(kOperation, "")},
     "Resposta do servidor sem o resultado de ConsumidorEnviarTarefaAguardarRetorno"},
};

class HttpFailureTest : public ::testing::TestWithParam<HttpCase> {};

TEST_P(HttpFailureTest, BecomesAReadableRemoteError) {
    const HttpCase& c = GetParam();
    // The script returns the case's reply to every request. c refers into the static table, so it
    // outlives the server.
    ScriptedServer server([&c](const ScriptedServer::Request&) { return c.reply; });
    const std::string message = FailureOf(server.url());
    // The three dots are stripped and only the start is compared, so the detail after the opening
    // parenthesis may vary.
    if (c.message.ends_with("..."))
        EXPECT_TRUE(message.starts_with(c.message.substr(0, c.message.size() - 3))) << message;
    else
        EXPECT_EQ(message, c.message);
}

// Names each instance after its case, so a failure reads like
// Answers/HttpFailureTest.BecomesAReadableRemoteError/EmptyBody.
INSTANTIATE_TEST_SUITE_P(Answers, HttpFailureTest, ::testing::ValuesIn(kHttpCases),
                         [](const auto& named) { return std::string(named.param.name); });

enum class After { Close, Hold };

// Answers each request with these raw bytes, then closes the connection or holds it open without a
// further word until the server goes.
MisbehavingServer::Behaviour Reply(std::string bytes, After after) {
    // bytes is moved into the closure. With Hold, the handler sleeps in 20 ms steps and returns
    // only once the server reports it is stopping.
    return [bytes = std::move(bytes), after](MisbehavingServer& server, int connection) {
        MisbehavingServer::Send(connection, bytes);
        while (after == After::Hold && !server.stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
}

struct SocketCase {
    const char* name;
    std::string bytes;
    After after;
    std::string messageStart;
};

void PrintTo(const SocketCase& c, std::ostream* os) {
    *os << c.name;
}

const SocketCase kSocketCases[] = {
    // The task expiry of the call (1 s) with no margin bounds the wait.
    {"NeverAnswers", "", After::Hold, "Tempo esgotado aguardando o servidor (1s)"},
    {"ClosesMidBody",
     "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(kGoodAnswer.size()) +
         "\r\n\r\n" + kGoodAnswer.substr(0, 100),
     After::Close, "Resposta incompleta do servidor ("},
    {"ClosesWithoutAnswer", "", After::Close, "O servidor fechou a conex\xE3o sem responder ("},
    {"SendsGarbage", "\x16\x03\x01 this is no HTTP at all\r\n\r\n", After::Close,
     "Resposta do servidor fora do protocolo HTTP ("},
    {"SendsAMalformedStatusLine", "HTTP/1.1 abc\r\n\r\n", After::Close,
     "Resposta do servidor fora do protocolo HTTP ("},
};

class SocketFailureTest : public ::testing::TestWithParam<SocketCase> {};

TEST_P(SocketFailureTest, BecomesAReadableRemoteError) {
    const SocketCase& c = GetParam();
    MisbehavingServer server(Reply(c.bytes, c.after));
    // A task expiry of 1 keeps the hanging case to about a second.
    const std::string message = FailureOf(server.url("/tarvik/servicos.asmx"), 1);
    EXPECT_TRUE(message.starts_with(c.messageStart)) << message;
}

INSTANTIATE_TEST_SUITE_P(Misbehaviour, SocketFailureTest, ::testing::ValuesIn(kSocketCases),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(ConnectionFailureTest, RefusedConnectionNamesHostAndReason) {
    // The port had nothing listening when chosen, so the connection is expected to be refused and
    // the message to name host and port.
    const int port = testing::UnusedLoopbackPort();
    EXPECT_EQ(FailureOf("http://127.0.0.1:" + std::to_string(port) + "/tarvik/servicos.asmx"),
              "N\xE3o foi poss\xEDvel conectar a 127.0.0.1:" + std::to_string(port) +
                  " (Conex\xE3o recusada)");
}

// A label longer than DNS allows fails inside the resolver, so no query leaves the machine.
TEST(ConnectionFailureTest, UnknownHostNamesTheHost) {
    const std::string host = std::string(64, 'r') + ".invalid";
    // The host must appear verbatim in the message, followed by a parenthesised reason.
    const std::string message = FailureOf("http://" + host + ":8390/tarvik/servicos.asmx");
    EXPECT_TRUE(message.starts_with("Servidor n\xE3o encontrado: " + host + " (")) << message;
}

TEST(ConnectionFailureTest, UnsupportedAddressIsNamed) {
    // An ftp scheme on a loopback host; the whole address must be echoed in the message.
    const std::string message = FailureOf("ftp://127.0.0.1/tarvik/servicos.asmx");
    EXPECT_TRUE(
        message.starts_with("Endere\xE7o do servidor inv\xE1lido: ftp://127.0.0.1/tarvik/servicos.asmx ("))
        << message;
}

// One transport serves on after a failure: the time-out leaves no state behind.
TEST(ConnectionFailureTest, TransportWorksAgainAfterATimeOut) {
    MisbehavingServer silent(Reply("", After::Hold));
    ScriptedServer good([](const ScriptedServer::Request&) {
        return ScriptedServer::Reply{200, kGoodAnswer};
    });
    // One transport instance serves both posts, so the second post meets whatever state the first
    // left behind.
    const std::unique_ptr<HttpTransport> transport = MakeCurlTransport();
    const auto limit = std::chrono::seconds(1);
    // Both limits are one second, so the post to the silent server throws after about that long.
    EXPECT_THROW(
        transport->post(silent.url("/tarvik/servicos.asmx"), kServiceNs + kOperation, "<x/>", limit, limit),
        RemoteError);
    // The same transport must then return the good server's status and body byte for byte.
    const HttpResponse response = transport->post(good.url(), kServiceNs + kOperation, "<x/>", limit, limit);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, kGoodAnswer);
}

} // namespace
} // namespace orvalis
