/*
 * Tests that each ServicosSoap call posts one SOAP 1.1 request to a ScriptedServer with the right
 * path, headers and envelope, and that BuildSoapRequest writes each parameter kind in its XML
 * Schema text form. OperationElements parses a posted body, checks the envelope's namespaces and
 * the operation element, and returns the operation's children in order for comparison.
 * EmptyRecords gives the server an answer for any operation, so each call returns normally. A
 * parameterized test runs one row of kOperations per operation, while plain tests pin the exact
 * login bytes, a text round trip and connection reuse.
 */
#include "ScriptedServer.h"
#include "core/DateTime.h"
#include "remote/ServicosSoap.h"
#include "remote/SoapEnvelope.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace orvalis {
namespace {

using testing::AnswerEvery;
using testing::kServiceNs;
using testing::OperationOf;
using testing::ScriptedServer;
using testing::XmlText;
using Elements = std::vector<std::pair<std::string, std::string>>;

// The parameter elements of the operation element of a request body, in order, as (name, text); a
// stray text node shows up with an empty name.
Elements OperationElements(const std::string& body, const std::string& operation) {
    pugi::xml_document document;
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only compile in functions
    // returning void; the body is streamed into the failure message so a bad envelope can be read.
    EXPECT_TRUE(document.load_string(body.c_str())) << body;
    const pugi::xml_node envelope = document.document_element();
    EXPECT_STREQ(envelope.name(), "soap:Envelope");
    EXPECT_STREQ(envelope.attribute("xmlns:soap").value(), "http://schemas.xmlsoap.org/soap/envelope/");
    EXPECT_STREQ(envelope.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_STREQ(envelope.attribute("xmlns:xsd").value(), "http://www.w3.org/2001/XMLSchema");
    // pugixml matches the prefixed name literally, so an envelope using a prefix other than "soap"
    // yields an empty node here, and the name checks below fail.
    const pugi::xml_node element = envelope.child("soap:Body").first_child();
    // Comparing the const char* name with a std::string compares text, not pointers.
    EXPECT_EQ(element.name(), operation);
    EXPECT_EQ(element.attribute("xmlns").value(), kServiceNs);
    Elements elements;
    // With pugixml's default parse, whitespace-only text is dropped, so the indentation of a
    // pretty-printed body adds no entries.
    for (const pugi::xml_node child : element.children())
        elements.emplace_back(child.name(), child.text().get());
    return elements;
}

// Answers every operation with an empty record, which reads as defaults for either record.
ScriptedServer::Script EmptyRecords() {
    // Each answer is an empty element named from the request's operation with "Result" appended,
    // so one script serves every row of kOperations.
    return AnswerEvery([](const ScriptedServer::Request& r) { return "<" + OperationOf(r) + "Result/>"; });
}

// One row of the parameterized test: operation also names the test instance and ends the
// SOAPAction, call makes the request on a ServicosSoap, and parameters lists the expected children
// in order.
struct OperationCase {
    std::string operation;
    std::function<void(ServicosSoap&)> call;
    Elements parameters; // as the service reads them (UTF-8)
};

// gtest calls this to print the parameter, so a failure names the operation instead of dumping the
// object's bytes.
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.operation;
}

// Distinct values everywhere, so that a swap of two parameters shows.
const std::vector<OperationCase> kOperations = {
    {"ConsumidorEfetuarLogin",
     [](ServicosSoap& s) { s.ConsumidorEfetuarLogin("AB123", "joao", "segredo", "Windows", "9617", 20); },
     {{"NS", "AB123"},
      {"Usuario", "joao"},
      {"SenhaUsuario", "segredo"},
      {"Origem", "Windows"},
      {"PWD", "9617"}}},
    {"ConsumidorEnviarTarefaAguardarRetorno",
     [](ServicosSoap& s) {
         // The Comando argument holds a Windows-1252 byte; the expected Comando below holds the
         // same character as two UTF-8 bytes, which checks the conversion on the way out.
         s.ConsumidorEnviarTarefaAguardarRetorno("AB123", "JOAO", "9617", "Windows", "SQL",
                                                 "select * from Pacientes where Nome = 'Jos\xE9'", "", 1, 45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"TipoComando", "SQL"},
      {"Comando", "select * from Pacientes where Nome = 'Jos\xC3\xA9'"},
      {"Parametro", ""},
      {"TipoResultado", "1"},
      {"Timeout", "45"}}},
    {"ConsumidorGeralObterDetalheUsuario",
     [](ServicosSoap& s) { s.ConsumidorGeralObterDetalheUsuario("AB123", "JOAO", "9617", "Windows", 1, 45); },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"TipoResultado", "1"},
      {"TimeOut", "45"}}},
    {"ConsumidorPacienteObterImagemPrincipalFichaPaciente",
     [](ServicosSoap& s) {
         // A LarguraImagem of zero is still sent as the element "0", not left out.
         s.ConsumidorPacienteObterImagemPrincipalFichaPaciente("AB123", "JOAO", "9617", "Windows", 1234, 0,
                                                               90, 1, 45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"CodPaciente", "1234"},
      {"LarguraImagem", "0"},
      {"AlturaImagem", "90"},
      {"TipoResultado", "1"},
      {"TimeOut", "45"}}},
    {"ConsumidorMensagemEnviarMensagem",
     [](ServicosSoap& s) {
         s.ConsumidorMensagemEnviarMensagem("AB123", "JOAO", "9617", "Windows", "ClinivoxWin", "MARIA", "U",
                                            "Bom dia", 1, 45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"EstacaoOrigem", "ClinivoxWin"},
      {"Destino", "MARIA"},
      {"TipoDestino", "U"},
      {"Mensagem", "Bom dia"},
      {"TipoResultado", "1"},
      {"TimeOut", "45"}}},
    {"ConsumidorMensagemEliminarMensagem",
     [](ServicosSoap& s) {
         // The date and time go out as the given text, unchanged, not in the xsd:dateTime form
         // that DateTimeParam produces below.
         s.ConsumidorMensagemEliminarMensagem("AB123", "JOAO", "9617", "JOAO", "05/03/2024", "14:30:15", 1,
                                              45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "JOAO"},
      {"DataMensagem", "05/03/2024"},
      {"HoraMensagem", "14:30:15"},
      {"TipoResultado", "1"},
      {"TimeOut", "45"}}},
    {"ConsumidorAgendaObterListaAgendasUsuario",
     [](ServicosSoap& s) {
         s.ConsumidorAgendaObterListaAgendasUsuario("AB123", "JOAO", "9617", "Windows", 0, 45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"TipoResultado", "0"},
      {"TimeOut", "45"}}},
    {"ConsumidorAgendaObterAgendamentosParaSMS",
     [](ServicosSoap& s) {
         // The comma-separated list of names travels as one text element, not split.
         s.ConsumidorAgendaObterAgendamentosParaSMS("AB123", "JOAO", "9617", "Windows", "Dra. Ana,Dr. Rui",
                                                    "05/03/2024", "06/03/2024", "S", "P", 1, 45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"NomeAgenda", "Dra. Ana,Dr. Rui"},
      {"DtInicial", "05/03/2024"},
      {"DtFinal", "06/03/2024"},
      {"TipoSMS", "S"},
      {"Params", "P"},
      {"TipoResultado", "1"},
      {"TimeOut", "45"}}},
    {"ConsumidorEsperaObterListasEsperaUsuario",
     [](ServicosSoap& s) {
         s.ConsumidorEsperaObterListasEsperaUsuario("AB123", "JOAO", "9617", "Windows", 0, 45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"TipoResultado", "0"},
      {"TimeOut", "45"}}},
    {"ConsumidorEsperaObterListaEspera",
     [](ServicosSoap& s) {
         s.ConsumidorEsperaObterListaEspera("AB123", "JOAO", "9617", "Windows", "Geral", 1, 45);
     },
     {{"NS", "AB123"},
      {"Usuario", "JOAO"},
      {"PWD", "9617"},
      {"Origem", "Windows"},
      {"NomeEspera", "Geral"},
      {"TipoResultado", "1"},
      {"TimeOut", "45"}}},
};

class OperationRequestTest : public ::testing::TestWithParam<OperationCase> {};

// Element names are compared exactly, so each row pins its own spelling, such as Timeout for the
// task call against TimeOut elsewhere; the login row's trailing 20 has no element at all.
TEST_P(OperationRequestTest, PostsItsEnvelopeWithParametersInOrder) {
    const OperationCase& c = GetParam();
    // A fresh server per instance means requests() holds only this call's traffic.
    ScriptedServer server(EmptyRecords());
    ServicosSoap servicos({server.url(), kServiceNs});
    c.call(servicos);

    // requests() is copied once, and its size is asserted before index 0 is read, since reading
    // requests[0] from an empty vector is undefined.
    const std::vector<ScriptedServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const ScriptedServer::Request& request = requests[0];
    EXPECT_EQ(request.path, "/tarvik/servicos.asmx");
    EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.header("SOAPAction"), "\"http://orvalis.example/servicos/" + c.operation + "\"");
    EXPECT_EQ(OperationElements(request.body, c.operation), c.parameters);
}

// Each operation becomes the instance name; gtest requires these to be unique and made of letters,
// digits and underscores, which all ten names are.
INSTANTIATE_TEST_SUITE_P(TheTenOperations, OperationRequestTest, ::testing::ValuesIn(kOperations),
                         [](const auto& named) { return named.param.operation; });

TEST(SoapRequestTest, LoginBodyIsTheDocumentedEnvelope) {
    ScriptedServer server(EmptyRecords());
    ServicosSoap servicos({server.url(), kServiceNs});
    // Same arguments as the first row of kOperations, so this exact text and the parsed check
    // describe one request.
    servicos.ConsumidorEfetuarLogin("AB123", "joao", "segredo", "Windows", "9617", 20);

    ASSERT_EQ(server.requests().size(), 1u);
    // The comparison is byte for byte: the XML declaration, the line breaks, the two-space
    // indentation and the lack of a final newline are all required.
    EXPECT_EQ(server.requests()[0].body, R"(<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"
               xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
               xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <soap:Body>
    <ConsumidorEfetuarLogin xmlns="http://orvalis.example/servicos/">
      <NS>AB123</NS>
      <Usuario>joao</Usuario>
      <SenhaUsuario>segredo</SenhaUsuario>
      <Origem>Windows</Origem>
      <PWD>9617</PWD>
    </ConsumidorEfetuarLogin>
  </soap:Body>
</soap:Envelope>)");
}

// Text that XML must escape, accents, the euro sign and a Windows line break go out as UTF-8 and come
// back, echoed by the service, as the same Windows-1252 bytes.
TEST(SoapRequestTest, TextArgumentsRoundTripThroughTheService) {
    // The message mixes XML metacharacters, Windows-1252 bytes, a CR LF pair and a tab.
    const std::string message = "Aten\xE7\xE3o: <j\xE1> & \"5 \x80\" \x96 ok\r\nfim\tda linha";
    std::string received;
    ScriptedServer server(AnswerEvery([&received](const ScriptedServer::Request& r) {
        pugi::xml_document document;
        // The parse result is not checked here; a failed parse leaves the node chain empty and
        // received empty, which fails the expectation below.
        document.load_string(r.body.c_str());
        const pugi::xml_node mensagem =
            document.document_element().child("soap:Body").first_child().child("Mensagem");
        received = mensagem.text().get();
        return "<Result><Resultado>" + XmlText(received) + "</Resultado></Result>";
    }));
    ServicosSoap servicos({server.url(), kServiceNs});
    const ClasseResultado result = servicos.ConsumidorMensagemEnviarMensagem(
        "AB123", "JOAO", "9617", "Windows", "ClinivoxWin", "MARIA", "U", message, 1, 45);

    // pugixml's default parse turns a raw CR LF into LF, so keeping "\r\n" here shows that the
    // request carried the CR in escaped form; the other bytes are the UTF-8 forms of the message's
    // characters.
    EXPECT_EQ(received,
              "Aten\xC3\xA7\xC3\xA3o: <j\xC3\xA1> & \"5 \xE2\x82\xAC\" \xE2\x80\x93 ok\r\nfim\tda linha");
    // The reply is built with XmlText from the UTF-8 text received, so equality with the original
    // message shows that the answer is turned back into the same Windows-1252 bytes.
    EXPECT_EQ(result.Resultado, message);
}

TEST(SoapRequestTest, CallsReuseOneConnection) {
    ScriptedServer server(EmptyRecords());
    ServicosSoap servicos({server.url(), kServiceNs});
    // Both calls go through the one ServicosSoap object.
    servicos.ConsumidorGeralObterDetalheUsuario("AB123", "JOAO", "9617", "Windows", 1, 45);
    servicos.ConsumidorEsperaObterListaEspera("AB123", "JOAO", "9617", "Windows", "", 1, 45);

    const std::vector<ScriptedServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Equal client ports show that both requests came over one TCP connection, since a new
    // connection would normally get a new ephemeral port.
    EXPECT_EQ(requests[0].remotePort, requests[1].remotePort);
}

TEST(SoapRequestTest, ParameterKindsTravelInTheirSchemaForms) {
    // The length is given because the bytes contain NULs; built from a plain literal, the string
    // would end at the first byte.
    const std::string bytes("\x00\x01\xFF\x00", 4);
    // std::array deduces its element type, so every helper here must return the same parameter
    // type.
    const std::array params = {
        BooleanParam("Sim", true),
        BooleanParam("Nao", false),
        IntParam("Negativo", -17),
        DateTimeParam("Quando", CombineDateTime(EncodeDate(2024, 3, 5), EncodeTime(14, 30, 15))),
        BytesParam("Dados", bytes),
        TextParam("Vazio", ""),
    };
    // The body is built directly, with no server, so only its text is checked.
    const std::string body = BuildSoapRequest(kServiceNs, "Operacao", params);

    // Booleans go as lowercase words, the integer with its sign, the date as 2024-03-05T14:30:15
    // with zero padding and no zone, and the bytes in base64 (00 01 FF gives AAH/, the last 00
    // gives AA==); an empty text still yields an empty element.
    EXPECT_EQ(OperationElements(body, "Operacao"), (Elements{{"Sim", "true"},
                                                             {"Nao", "false"},
                                                             {"Negativo", "-17"},
                                                             {"Quando", "2024-03-05T14:30:15"},
                                                             {"Dados", "AAH/AA=="},
                                                             {"Vazio", ""}}));
}

} // namespace
} // namespace orvalis
