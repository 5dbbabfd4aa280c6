/*
 * Tests how relay answers are read into result records. AnswerTest makes each call through
 * ServicosSoap against a ScriptedServer whose script the test replaces. It covers text encoding,
 * large byte arrays, namespace prefixes, CDATA, unknown elements and an optional MedicosList.
 * SoapValueTest calls ReadClasseCliente and ReadClasseResultado directly on envelope strings. It
 * covers the written forms of numbers, booleans and dates, answers cut short at every length, and
 * values of the wrong type.
 */
#include "ScriptedServer.h"
#include "core/DateTime.h"
#include "remote/Base64.h"
#include "remote/RemoteError.h"
#include "remote/ServicosSoap.h"
#include "remote/SoapEnvelope.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace orvalis {
namespace {

using testing::kServiceNs;
using testing::ScriptedServer;
using testing::SoapAnswer;

// A relay that answers every call with the record the test sets.
class AnswerTest : public ::testing::Test {
protected:
    void answer(const std::string& recordXml) {
        // The record is captured by value and wrapped in the response to whatever operation the
        // SOAPAction names, so one answer serves login and task calls alike.
        server.setScript([recordXml](const ScriptedServer::Request& r) {
            return ScriptedServer::Reply{200, SoapAnswer(testing::OperationOf(r), recordXml)};
        });
    }
    ClasseResultado tarefa() {
        return servicos.ConsumidorEnviarTarefaAguardarRetorno("AB123", "JOAO", "9617", "Windows", "SQL",
                                                              "select 1", "", 1, 45);
    }
    ClasseCliente login() {
        return servicos.ConsumidorEfetuarLogin("AB123", "joao", "segredo", "Windows", "9617", 20);
    }

    // The default script answers 200 with an empty body, and each test installs its own script
    // before calling.
    ScriptedServer server{[](const ScriptedServer::Request&) { return ScriptedServer::Reply{}; }};
    // Members are built in declaration order, so server exists and holds its bound port before
    // servicos reads url(). Swapping the two declarations would read from an unbuilt server.
    ServicosSoap servicos{{server.url(), kServiceNs}};
};

TEST_F(AnswerTest, AbsentResultadoReadsAsEmptyText) {
    // Neither Resultado nor ResultadoByteArray appears, and both must read as empty text.
    answer("<ConsumidorEnviarTarefaAguardarRetornoResult><Status>3</Status><TipoResultado>0</TipoResultado>"
           "</ConsumidorEnviarTarefaAguardarRetornoResult>");
    const ClasseResultado result = tarefa();
    EXPECT_EQ(result.Status, 3);
    EXPECT_EQ(result.TipoResultado, 0);
    EXPECT_EQ(result.Resultado, "");
    EXPECT_EQ(result.ResultadoByteArray, "");
}

TEST_F(AnswerTest, TextResultsArriveAsWindows1252) {
    // The input is UTF-8 with entity references. Per the test name the field arrives in
    // Windows-1252, and the references resolve to &, < and >.
    answer("<R><Status>7</Status><Resultado>Ol\xC3\xA1, Jo\xC3\xA3o \xE2\x80\x94 5 \xE2\x82\xAC &amp; "
           "&lt;fim&gt;"
           "</Resultado></R>");
    const ClasseResultado result = tarefa();
    EXPECT_EQ(result.Status, 7);
    EXPECT_EQ(result.Resultado, "Ol\xE1, Jo\xE3o \x97 5 \x80 & <fim>");
}

TEST_F(AnswerTest, ByteArrayKeepsEveryByteOfALargeAnswer) {
    std::string bytes;
    // Since 7 is odd, i*7 % 256 runs through all 256 byte values in every 256 steps. 3 MiB plus
    // one byte leaves one byte for the last Base64 group, so the encoding ends in padding.
    for (int i = 0; i < 3 * 1024 * 1024 + 1; ++i)
        bytes += static_cast<char>(i * 7 % 256); // zero bytes included
    const std::string unbroken = EncodeBase64(bytes);
    std::string base64;
    // The 4,194,308 Base64 characters split into 55,189 lines of at most 76, each ended by CR LF,
    // which the reader must skip.
    for (std::size_t at = 0; at < unbroken.size(); at += 76)
        base64.append(unbroken, at, 76).append("\r\n"); // line breaks as some services write them
    answer("<R><Status>0</Status><TipoResultado>1</TipoResultado><ResultadoByteArray>" + base64 +
           "</ResultadoByteArray></R>");
    const ClasseResultado result = tarefa();
    EXPECT_EQ(result.TipoResultado, 1);
    // The size is asserted first and the bytes are then compared with EXPECT_TRUE rather than
    // EXPECT_EQ, so a mismatch does not print megabytes.
    ASSERT_EQ(result.ResultadoByteArray.size(), bytes.size());
    EXPECT_TRUE(result.ResultadoByteArray == bytes);
}

TEST_F(AnswerTest, FieldsMatchByLocalNameWhateverThePrefixesAndRecordName) {
    server.setScript([](const ScriptedServer::Request&) {
        // The prefixes differ from SoapAnswer's, a Header precedes the Body, a comment precedes
        // the record, Status has spaces around it, and Resultado mixes text with a CDATA section.
        return ScriptedServer::Reply{
            200,
            "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<env:Header><x:Trace xmlns:x=\"urn:x\">1</x:Trace></env:Header><env:Body>"
            "<s:ConsumidorEnviarTarefaAguardarRetornoResponse xmlns:s=\"http://orvalis.example/servicos/\">"
            "<!-- the record --><s:QualquerNome><s:Status> 2 </s:Status><s:Resultado>a<![CDATA[<b>]]>c"
            "</s:Resultado></s:QualquerNome></s:ConsumidorEnviarTarefaAguardarRetornoResponse>"
            "</env:Body></env:Envelope>"};
    });
    const ClasseResultado result = tarefa();
    EXPECT_EQ(result.Status, 2);
    // The pieces a, <b> and c are joined in order, with the CDATA content taken literally.
    EXPECT_EQ(result.Resultado, "a<b>c");
}

// Every field of the login record, with elements the record does not list in between.
TEST_F(AnswerTest, LoginRecordReadsEveryFieldAndSkipsUnknownOnes) {
    // Novidade nests an element, the first ClasseUsuario carries an Extra, and MaisUmCampo is
    // empty. None of them may disturb the fields around them.
    answer(
        "<ConsumidorEfetuarLoginResult>"
        "<NS>AB123</NS><NomeCliente>Cl\xC3\xADnica S\xC3\xA3o Lucas</NomeCliente><Endereco>Rua A, "
        "1</Endereco>"
        "<CEP>01000-000</CEP><NomeZUQ>zuq</NomeZUQ><Fone1>11 1111</Fone1><Fone2>11 2222</Fone2>"
        "<Email>a@b.c</Email><GeoLocalizacao>-23.5,-46.6</GeoLocalizacao><Status>Ativo</Status>"
        "<Novidade><Dentro>1</Dentro></Novidade>"
        "<TipoCliente>2</TipoCliente><TipoTarvik>1</TipoTarvik><ListaUsuarios>Dra. Ana,Dr. "
        "Rui</ListaUsuarios>"
        "<DataHoraUltimoAcessoUsuario>2024-03-05T14:30:15</DataHoraUltimoAcessoUsuario>"
        "<DataHoraUltimoAcessoConsumidor>2024-03-04T08:00:00</DataHoraUltimoAcessoConsumidor>"
        "<DataHoraUltimaTarefa>2024-03-03T09:10:11</DataHoraUltimaTarefa>"
        "<DataHoraUltimoProcessamento>2024-03-02T12:00:00</DataHoraUltimoProcessamento>"
        "<TotalTarefasRecebidas>1000</TotalTarefasRecebidas><TotalTarefasProcessadas>998</"
        "TotalTarefasProcessadas>"
        "<MaiorTempoProcessamentoTarefa>12.5</MaiorTempoProcessamentoTarefa><VersaoTarvik>5.2</VersaoTarvik>"
        "<DataHora1oAcessoTarvik>2020-01-01T00:00:00</DataHora1oAcessoTarvik>"
        "<DataHora1oAcessoConsumidor>2020-01-02T00:00:00</DataHora1oAcessoConsumidor>"
        "<InfoCliente>info</InfoCliente><StatusRetorno>-6</StatusRetorno><MsgRetorno>Senha inv\xC3\xA1lida"
        "</MsgRetorno><TipoUsuarioAtual>3</TipoUsuarioAtual><PermissoesUsuarioAtual>SSN</"
        "PermissoesUsuarioAtual>"
        "<Cidade>S\xC3\xA3o Paulo</Cidade><UF>SP</UF>"
        "<MedicosList><ClasseUsuario><Codigo>7</Codigo><Nome>Ana</Nome><Sexo>F</Sexo>"
        "<PermissoesSanvira>S</PermissoesSanvira><PermissoesClinivox>C</PermissoesClinivox>"
        "<Administrador>true</Administrador><Medico>1</Medico><CodMedico>70</CodMedico>"
        "<Especialidade>Pediatria</Especialidade><CodEspecialidade>4</CodEspecialidade><CRM>123-SP</CRM>"
        "<Extra>x</Extra></ClasseUsuario><ClasseUsuario><Nome>Rui</Nome></ClasseUsuario></MedicosList>"
        "<ListaAgendasConfig>cfg</ListaAgendasConfig><CodCliente>55</CodCliente><CodRevenda>66</CodRevenda>"
        "<MaisUmCampo/>"
        "</ConsumidorEfetuarLoginResult>");
    const ClasseCliente c = login();
    EXPECT_EQ(c.NS, "AB123");
    EXPECT_EQ(c.NomeCliente, "Cl\xEDnica S\xE3o Lucas");
    EXPECT_EQ(c.Endereco, "Rua A, 1");
    EXPECT_EQ(c.CEP, "01000-000");
    EXPECT_EQ(c.NomeZUQ, "zuq");
    EXPECT_EQ(c.Fone1, "11 1111");
    EXPECT_EQ(c.Fone2, "11 2222");
    EXPECT_EQ(c.Email, "a@b.c");
    EXPECT_EQ(c.GeoLocalizacao, "-23.5,-46.6");
    EXPECT_EQ(c.Status, "Ativo");
    EXPECT_EQ(c.TipoCliente, 2);
    EXPECT_EQ(c.TipoTarvik, 1);
    EXPECT_EQ(c.ListaUsuarios, "Dra. Ana,Dr. Rui");
    EXPECT_EQ(c.DataHoraUltimoAcessoUsuario, CombineDateTime(EncodeDate(2024, 3, 5), EncodeTime(14, 30, 15)));
    EXPECT_EQ(c.DataHoraUltimoAcessoConsumidor, CombineDateTime(EncodeDate(2024, 3, 4), EncodeTime(8, 0, 0)));
    EXPECT_EQ(c.DataHoraUltimaTarefa, CombineDateTime(EncodeDate(2024, 3, 3), EncodeTime(9, 10, 11)));
    EXPECT_EQ(c.DataHoraUltimoProcessamento, CombineDateTime(EncodeDate(2024, 3, 2), EncodeTime(12, 0, 0)));
    EXPECT_EQ(c.TotalTarefasRecebidas, 1000);
    EXPECT_EQ(c.TotalTarefasProcessadas, 998);
    EXPECT_DOUBLE_EQ(c.MaiorTempoProcessamentoTarefa, 12.5);
    EXPECT_EQ(c.VersaoTarvik, "5.2");
    // A date-time written at midnight equals the bare encoded date.
    EXPECT_EQ(c.DataHora1oAcessoTarvik, EncodeDate(2020, 1, 1));
    EXPECT_EQ(c.DataHora1oAcessoConsumidor, EncodeDate(2020, 1, 2));
    EXPECT_EQ(c.InfoCliente, "info");
    EXPECT_EQ(c.StatusRetorno, -6);
    EXPECT_EQ(c.MsgRetorno, "Senha inv\xE1lida");
    EXPECT_EQ(c.TipoUsuarioAtual, 3);
    EXPECT_EQ(c.PermissoesUsuarioAtual, "SSN");
    EXPECT_EQ(c.Cidade, "S\xE3o Paulo");
    EXPECT_EQ(c.UF, "SP");
    EXPECT_EQ(c.ListaAgendasConfig, "cfg");
    EXPECT_EQ(c.CodCliente, 55);
    EXPECT_EQ(c.CodRevenda, 66);
    ASSERT_TRUE(c.MedicosList.has_value());
    ASSERT_EQ(c.MedicosList->size(), 2u);
    const ClasseUsuario& ana = (*c.MedicosList)[0];
    EXPECT_EQ(ana.Codigo, "7");
    EXPECT_EQ(ana.Nome, "Ana");
    EXPECT_EQ(ana.Sexo, "F");
    EXPECT_EQ(ana.PermissoesSanvira, "S");
    EXPECT_EQ(ana.PermissoesClinivox, "C");
    // Administrador written as true and Medico written as 1 both read as true.
    EXPECT_TRUE(ana.Administrador);
    EXPECT_TRUE(ana.Medico);
    EXPECT_EQ(ana.CodMedico, 70);
    EXPECT_EQ(ana.Especialidade, "Pediatria");
    EXPECT_EQ(ana.CodEspecialidade, 4);
    EXPECT_EQ(ana.CRM, "123-SP");
    const ClasseUsuario& rui = (*c.MedicosList)[1];
    // Rui's record lists only Nome, so every other field keeps its default: empty text, false or
    // zero.
    EXPECT_EQ(rui.Nome, "Rui");
    EXPECT_EQ(rui.Codigo, "");
    EXPECT_FALSE(rui.Administrador);
    EXPECT_EQ(rui.CodMedico, 0);
}

TEST_F(AnswerTest, MedicosListIsNoneOnlyWhenAbsent) {
    struct Case {
        const char* element;
        std::optional<std::size_t> items;
    };
    // Absent and xsi:nil both give no list, and an empty element gives an empty list. Whitespace
    // around one empty ClasseUsuario still counts one entry. The xsi prefix resolves because
    // SoapAnswer declares it on the envelope.
    for (const Case& c : {Case{"", std::nullopt}, Case{"<MedicosList/>", 0},
                          Case{"<MedicosList xsi:nil=\"true\"/>", std::nullopt},
                          Case{"<MedicosList>\n  <ClasseUsuario/>\n</MedicosList>", 1}}) {
        SCOPED_TRACE(c.element);
        // Each pass replaces the script on the same server, so no pass sees another's answer.
        answer(std::string("<R><StatusRetorno>0</StatusRetorno>") + c.element + "</R>");
        const ClasseCliente cliente = login();
        ASSERT_EQ(cliente.MedicosList.has_value(), c.items.has_value());
        if (c.items) {
            EXPECT_EQ(cliente.MedicosList->size(), *c.items);
        }
    }
}

// The readers on their own, for the forms of values services write.
ClasseCliente ReadLogin(const std::string& recordXml) {
    // Wraps the record in a full envelope and reads it with no server or HTTP involved.
    return ReadClasseCliente(SoapAnswer("ConsumidorEfetuarLogin", recordXml), "ConsumidorEfetuarLogin");
}

TEST(SoapValueTest, NumbersAndBooleansInTheirWrittenForms) {
    struct IntCase {
        const char* text;
        int value;
    };
    // Surrounding whitespace is trimmed, a leading + and leading zeros are accepted, and empty
    // text reads as 0. The largest int reads exactly, while a larger value fails in the wrong-type
    // test.
    for (const IntCase& c : {IntCase{"42", 42},
                             {" 42 ", 42},
                             {"\n\t-7\r\n", -7},
                             {"+3", 3},
                             {"007", 7},
                             {"", 0},
                             {"2147483647", 2147483647}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadLogin(std::string("<R><TipoCliente>") + c.text + "</TipoCliente></R>").TipoCliente,
                  c.value);
    }
    struct DoubleCase {
        const char* text;
        double value;
    };
    // Doubles accept exponent notation and a sign. A comma as decimal separator fails in the
    // wrong-type test.
    for (const DoubleCase& c : {DoubleCase{" 1.25 ", 1.25}, {"1E3", 1000}, {"-0.5", -0.5}, {"+2", 2}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadLogin(std::string("<R><MaiorTempoProcessamentoTarefa>") + c.text +
                                   "</MaiorTempoProcessamentoTarefa></R>")
                             .MaiorTempoProcessamentoTarefa,
                         c.value);
    }
    struct BoolCase {
        const char* text;
        bool value;
    };
    // Booleans accept true or 1, True with a capital, and surrounding space. Empty text reads as
    // false, while sim is an error in the wrong-type test.
    for (const BoolCase& c : {BoolCase{"true", true},
                              {"1", true},
                              {" True ", true},
                              {"false", false},
                              {"0", false},
                              {"", false}}) {
        SCOPED_TRACE(c.text);
        const ClasseCliente cliente = ReadLogin(std::string("<R><MedicosList><ClasseUsuario><Medico>") +
                                                c.text + "</Medico></ClasseUsuario></MedicosList></R>");
        // at(0) relies on the list holding the single ClasseUsuario written above.
        EXPECT_EQ(cliente.MedicosList->at(0).Medico, c.value);
    }
}

TEST(SoapValueTest, DateTimesWithOrWithoutFractionAndZone) {
    const DateTime date = EncodeDate(2024, 3, 5);
    struct Case {
        const char* text;
        DateTime value;
    };
    // Fractions keep milliseconds: .1234567 gives 123 and .5 gives 500. Z or an offset leaves the
    // clock time as written, so -03:00 and +01:00 do not shift it. A bare date reads as midnight,
    // and empty text reads as a default DateTime.
    for (const Case& c :
         {Case{"2024-03-05T14:30:15", CombineDateTime(date, EncodeTime(14, 30, 15))},
          {" 2024-03-05T14:30:15.1234567 ", CombineDateTime(date, EncodeTime(14, 30, 15, 123))},
          {"2024-03-05T14:30:15.5Z", CombineDateTime(date, EncodeTime(14, 30, 15, 500))},
          {"2024-03-05T14:30:15-03:00", CombineDateTime(date, EncodeTime(14, 30, 15))},
          {"2024-03-05T00:00:00+01:00", date},
          {"2024-03-05", date},
          {"", DateTime()}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadLogin(std::string("<R><DataHoraUltimaTarefa>") + c.text + "</DataHoraUltimaTarefa></R>")
                      .DataHoraUltimaTarefa,
                  c.value);
    }
}

// Wherever a transfer stops, inside a tag, a text, a comment or a CDATA section, or right after a
// tag, the answer reads as cut short rather than as malformed.
TEST(SoapValueTest, EveryCutOfAnAnswerReadsAsIncomplete) {
    // The attribute, comment, entity, CDATA section and Base64 field give cut points inside each
    // kind of markup.
    const std::string answer = SoapAnswer(
        "Op", "<R a=\"1\"><Status>0</Status><!-- c --><Resultado>ok &amp; <![CDATA[x]]></Resultado>"
              "<ResultadoByteArray>AAE=</ResultadoByteArray></R>");
    // The whole answer must read first, or every cut below could fail for an unrelated reason.
    ASSERT_NO_THROW(ReadClasseResultado(answer, "Op"));
    // Sizes run from 1 to one short of the whole. The empty body is left out, since the relay
    // tests expect a different message for it.
    for (std::size_t size = 1; size < answer.size(); ++size) {
        try {
            ReadClasseResultado(answer.substr(0, size), "Op");
            // Reached only when a cut answer reads without throwing.
            ADD_FAILURE() << "read at " << size;
        } catch (const RemoteError& error) {
            // For every cut the message must be exactly this text, with no parenthesised detail.
            EXPECT_STREQ(error.what(), "Resposta incompleta do servidor") << answer.substr(0, size);
        }
    }
}

// A value that is not of its field's type fails the call, naming the field.
TEST(SoapValueTest, ValueOfTheWrongTypeIsAnError) {
    struct Case {
        const char* record;
        const char* field;
    };
    // Trailing letters, a value beyond int, a comma decimal, a day-first date, 30 February, a time
    // without seconds and sim as a boolean must each fail.
    for (const Case& c :
         {Case{"<TipoCliente>abc</TipoCliente>", "TipoCliente"},
          {"<TipoCliente>12x</TipoCliente>", "TipoCliente"},
          {"<TipoCliente>99999999999</TipoCliente>", "TipoCliente"},
          {"<MaiorTempoProcessamentoTarefa>1,5</MaiorTempoProcessamentoTarefa>",
           "MaiorTempoProcessamentoTarefa"},
          {"<DataHoraUltimaTarefa>05/03/2024</DataHoraUltimaTarefa>", "DataHoraUltimaTarefa"},
          {"<DataHoraUltimaTarefa>2024-02-30T00:00:00</DataHoraUltimaTarefa>", "DataHoraUltimaTarefa"},
          {"<DataHoraUltimaTarefa>2024-03-05T14:30</DataHoraUltimaTarefa>", "DataHoraUltimaTarefa"},
          {"<MedicosList><ClasseUsuario><Medico>sim</Medico></ClasseUsuario></MedicosList>", "Medico"}}) {
        SCOPED_TRACE(c.record);
        try {
            ReadLogin(std::string("<R>") + c.record + "</R>");
            ADD_FAILURE() << "no error";
        } catch (const RemoteError& error) {
            // The message must contain em, the field name and a following space. The space keeps a
            // longer name that merely starts with the field from counting as a match.
            EXPECT_NE(std::string(error.what()).find(std::string("em ") + c.field + " "), std::string::npos)
                << error.what();
        }
    }
    // Padding in the middle of Base64 is an error too, and only the error type is checked here.
    EXPECT_THROW(
        ReadClasseResultado(SoapAnswer("Op", "<R><ResultadoByteArray>QQ=Q</ResultadoByteArray></R>"), "Op"),
        RemoteError);
}

} // namespace
} // namespace orvalis
