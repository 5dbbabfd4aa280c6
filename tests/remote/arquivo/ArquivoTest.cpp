/*
 * Drives TdmArquivo through a FakeRelay transport and a ScriptedUi, checking the request body it
 * builds, the messages failures show, how results fill a target Table by mode, which reference
 * tables load for each office kind, and how fetched images are decoded. The fixture keeps a raw
 * pointer to the relay before its unique_ptr is moved into the ServicosSoap, so each test sets
 * `relay->handler` and reads `relay->requests` through it. TearDown requires the wait-cursor depth
 * to be back at zero after every test, failures included.
 */
#include "remote/Arquivo.h"

#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;
using Answer = FakeRelay::Answer;

class Arquivo : public ::testing::Test {
protected:
    Arquivo() {
        login.NS = "AB123";
        login.Usuario = "JOAO";
        // The raw pointer must be taken before the move, because afterwards `transport` is empty.
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
    }
    void TearDown() override {
        EXPECT_EQ(ui.waitDepth, 0) << "the wait cursor must be restored on every path";
    }

    // Wraps text as the answer's byte-array result, leaving every other Answer member at its
    // default.
    static Answer TableAnswer(std::string text) { return {.resultadoByteArray = std::move(text)}; }
    // Joins each recorded request's operation and command with a colon, in the order sent, so
    // whole call sequences can be compared.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& r : relay->requests)
            out.push_back(r.operation + ":" + r.comando);
        return out;
    }

    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
};

TEST_F(Arquivo, ACommandCarriesTheLoginStateAndTheCurrentTaskExpiry) {
    relay->handler = [](const FakeRelay::Request&) { return TableAnswer("Codigo,INTEGER,0\r\n7"); };
    // The expiry set here must come out as the Timeout element of the next request.
    dm->setTaskExpiry(45);
    const auto result = dm->RunRemoteCommand("SQL", "Select Codigo from paciente where Nome='Jos\xE9'", "");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ResultadoByteArray, "Codigo,INTEGER,0\r\n7");
    const std::string& body = relay->requests.at(0).body;
    // Each fragment only has to occur somewhere in the body; the accented name, passed as one byte
    // in the command, is expected there re-encoded as UTF-8.
    for (const std::string part :
         {"<NS>AB123</NS>", "<Usuario>JOAO</Usuario>", "<PWD>9617</PWD>", "<Origem>Windows</Origem>",
          "<TipoComando>SQL</TipoComando>", "<Parametro></Parametro>", "<TipoResultado>1</TipoResultado>",
          "<Timeout>45</Timeout>", "Nome='Jos\xC3\xA9'"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(body.find(part), std::string::npos) << body;
    }
    EXPECT_GE(ui.waitsShown, 1);
}

TEST_F(Arquivo, FailuresAreShownAndLeaveTheTargetAsItWas) {
    Table target;
    target.addField("Codigo", FieldType::Integer);
    target.open();
    target.appendRecord({FieldValue::Integer(1)});

    // A transport failure, and then an office failure with status -3, must each return null and
    // show one message, and the target's one record must survive both.
    relay->handler = [](const FakeRelay::Request&) { return Answer{.transportFailure = true}; };
    EXPECT_EQ(dm->LoadResultTable("SQL", "x", "", &target, false, true), nullptr);
    relay->handler = [](const FakeRelay::Request&) {
        return Answer{.status = -3, .tipoResultado = 0, .resultado = "Tarefa expirou"};
    };
    EXPECT_EQ(dm->LoadResultTable("SQL", "x", "", &target, false, true), nullptr);
    EXPECT_EQ(ui.texts(),
              (std::vector<std::string>{"Erro ao acessar servidor: Conex\xE3o recusada", "Tarefa expirou"}));
    EXPECT_EQ(target.recordCount(), 1u);
}

TEST_F(Arquivo, ResultsLoadIntoTheTargetByItsMode) {
    // The header row holds name,type,size triples separated by '|', with CRLF between rows.
    relay->handler = [](const FakeRelay::Request&) {
        // a zero byte inside the answer is dropped
        return TableAnswer("Codigo,INTEGER,0|Nome,STRING,40\r\n2|Bi" + std::string(1, '\0') +
                           "a\r\n3|Caio\r\n");
    };
    Table target;
    target.addField("Nome", FieldType::String, 10);
    target.open();
    target.appendRecord({FieldValue::Text("Ana")});

    // "Ana" plus the two answer rows gives three records.
    ASSERT_EQ(dm->LoadResultTable("SQL", "q", "", &target, false, false), &target); // appended
    EXPECT_EQ(target.recordCount(), 3u);
    ASSERT_EQ(dm->LoadResultTable("SQL", "q", "", &target, false, true), &target); // emptied, fields kept
    // The target has no Codigo field and it is not added, so only Nome is filled and the field
    // count stays at one.
    EXPECT_EQ(target.recordCount(), 2u);
    EXPECT_EQ(target.fieldCount(), 1u);
    ASSERT_EQ(dm->LoadResultTable("SQL", "q", "", &target, true, true), &target); // fields from the header
    EXPECT_EQ(target.fieldCount(), 2u);
    EXPECT_EQ(target.recordCount(), 2u);

    // With no target, a new table is built from the header; reading the last record checks that
    // the row ending in CRLF is still read.
    Table* fresh = dm->LoadResultTable("SQL", "q", "", nullptr, true, true);
    ASSERT_NE(fresh, nullptr);
    fresh->last();
    EXPECT_EQ(fresh->fieldByName("Nome").asString(), "Caio");

    const std::size_t calls = relay->requests.size();
    // With an existing ClasseResultado and empty operation and command, its ResultadoByteArray is
    // decoded into the emptied target instead of being fetched.
    ClasseResultado existing{0, 0, "Nome,STRING,5\r\nDora", ""};
    ASSERT_EQ(dm->LoadResultTable("", "", "", &target, false, true, existing), &target);
    EXPECT_EQ(relay->requests.size(), calls); // an existing result is decoded, not fetched
    target.first();
    EXPECT_EQ(target.fieldByName("Nome").asString(), "Dora");
}

// The handler answers according to the command; setting `failOn` makes that one command fail with
// status 1.
TEST_F(Arquivo, ReferenceTablesLoadInOrderAndStopAtTheFirstFailure) {
    std::string failOn;
    relay->handler = [&](const FakeRelay::Request& r) {
        if (r.comando == failOn)
            return Answer{.status = 1, .tipoResultado = 0, .resultado = "Tabela bloqueada"};
        if (r.comando == "CONFIGURACAO")
            return TableAnswer("Atributo,STRING,40|Valor,STRING,100\r\nCompartilhaFicha|-1");
        if (r.comando == "USUARIO")
            return TableAnswer("Codigo,STRING,8|Nome,STRING,40|Medico,BOOLEAN,0|Novidade,STRING,5\r\nJOAO|"
                               "Jo\xC3\xA3o|True|x");
        return TableAnswer("NomeAgenda,STRING,8|Dono,STRING,8\r\nDRJOAO|JOAO");
    };
    // For office kind 1, the configuration, user and agenda-list tables load in that order, all
    // through the same operation.
    EXPECT_TRUE(dm->CarregarTabelas(1));
    EXPECT_EQ(commands(), (std::vector<std::string>{"ConsumidorEnviarTarefaAguardarRetorno:CONFIGURACAO",
                                                    "ConsumidorEnviarTarefaAguardarRetorno:USUARIO",
                                                    "ConsumidorEnviarTarefaAguardarRetorno:LISTAAGENDA"}));
    EXPECT_TRUE(ui.messages.empty());
    dm->tbUsuario.first();
    // The name sent as UTF-8 reads back in the single-byte form, and the Novidade column, which is
    // not among the table's 16 fields, is dropped rather than added.
    EXPECT_EQ(dm->tbUsuario.fieldByName("Nome").asString(), "Jo\xE3o");
    EXPECT_EQ(dm->tbUsuario.findField("Novidade"), nullptr); // extra column dropped
    EXPECT_EQ(dm->tbUsuario.fieldCount(), 16u);
    EXPECT_EQ(dm->tbListaAgenda.recordCount(), 1u);

    const std::vector<std::pair<std::string, std::string>> failures = {
        {"CONFIGURACAO", "Erro ao carregar configura\xE7\xF5"
                         "es"},
        {"USUARIO", "Erro ao carregar usu\xE1rios"},
        {"LISTAAGENDA", "Erro ao carregar listas de agendas"},
    };
    // Each table's failure shows the office's text followed by a message for that table, and no
    // later command goes out.
    for (const auto& [table, message] : failures) {
        SCOPED_TRACE(table);
        relay->requests.clear();
        ui.messages.clear();
        failOn = table;
        EXPECT_FALSE(dm->CarregarTabelas(1));
        EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Tabela bloqueada", message})); // two messages
        EXPECT_EQ(relay->requests.back().comando, table); // nothing after the failure
    }
    // This holds even in the case where LISTAAGENDA itself was requested and failed.
    EXPECT_EQ(dm->tbListaAgenda.recordCount(), 1u); // tables not reloaded keep their rows
}

// Office kind 2 makes a single ConsumidorGeralObterDetalheUsuario call; the configuration table
// gets no fields and the agenda list is never opened.
TEST_F(Arquivo, AnOfficeOfKindTwoLoadsOnlyTheUserDetails) {
    relay->handler = [](const FakeRelay::Request&) {
        return TableAnswer("Codigo,STRING,8|Grupo,STRING,30\r\nANA|RECEPCAO");
    };
    EXPECT_TRUE(dm->CarregarTabelas(2));
    ASSERT_EQ(relay->requests.size(), 1u);
    EXPECT_EQ(relay->requests[0].operation, "ConsumidorGeralObterDetalheUsuario");
    EXPECT_EQ(dm->tbUsuario.recordCount(), 1u);
    EXPECT_EQ(dm->tbConfiguracao.fieldCount(), 0u);
    EXPECT_FALSE(dm->tbListaAgenda.isOpen());
}

TEST_F(Arquivo, FetchImageDecodesByTheFileExtension) {
    // Builds a 1×1, 24-bit bitmap by setting header fields at their standard offsets: pixel-data
    // offset, info-header size, width, height, planes and bit depth; the four trailing bytes are
    // the one padded row.
    std::string bmp = "BM" + std::string(52, '\0') + std::string("\x00\x00\xFF\x00", 4);
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 1;
    bmp[22] = 1;
    bmp[26] = 1;
    bmp[28] = 24;
    relay->handler = [&](const FakeRelay::Request&) { return TableAnswer(bmp); };
    // The whole path goes out as the command, and the name's extension picks the bitmap decoder.
    const auto picture = dm->FetchImage("C:\\Fotos\\paciente.7.bmp");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rgb, (std::vector<std::uint8_t>{255, 0, 0}));
    EXPECT_EQ(relay->requests.at(0).comando, "C:\\Fotos\\paciente.7.bmp");
    EXPECT_FALSE(dm->FetchImage("sem-extensao"));
}

} // namespace
} // namespace orvalis
