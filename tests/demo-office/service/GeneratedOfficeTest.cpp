// The client's own SQL texts, as its windows send them, against the generated demo office through the
// running service: every one must answer rows, so the demo shows something in every window.
#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "core/Fonema.h"
#include "core/Text.h"
#include "remote/Arquivo.h"
#include "support/GeneratedDemoOffice.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace orvalis::demo {
namespace {

// Fixture that starts a generated demo office and a data module talking to it over SOAP at the
// office's URL. Members are built in declaration order, so office_, ui_ and login_ already exist
// when dm_ takes the URL and references to the other two.
class GeneratedOffice : public ::testing::Test {
protected:
    // Logs in through the service's login call. Only on status 0 does it fill the LoginState that
    // dm_ reads, with the user upper-cased through CP1252. The ASSERT returns from this helper
    // only, so on failure login_ stays logged out and the calling test carries on with the failure
    // recorded.
    void LogIn(const std::string& ns, const std::string& user, const std::string& password) {
        const ClasseCliente answer =
            dm_.servicos().ConsumidorEfetuarLogin(ns, user, password, "Windows", "9617", 20);
        ASSERT_EQ(answer.StatusRetorno, 0) << answer.MsgRetorno;
        login_.NS = ns;
        login_.Usuario = UpperCase1252(user);
        login_.Logado = true;
    }

    testing::GeneratedDemoOffice office_;
    testing::ScriptedUi ui_;
    LoginState login_;
    TdmArquivo dm_{ui_, login_, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office_.url()})};
};

// Logs in to the demo office, loads the client's tables and runs each window's SQL as the client
// sends it; every query must give at least one row.
TEST_F(GeneratedOffice, EveryWindowsQueryAnswersRows) {
    LogIn("DEMO", "admin", "admin");
    // The tables must load before any query runs; the minimum counts show the generator filled the
    // agenda list and the users.
    ASSERT_TRUE(dm_.CarregarTabelas(1));
    EXPECT_GE(dm_.tbListaAgenda.recordCount(), 4u);
    EXPECT_GE(dm_.tbUsuario.recordCount(), 5u);

    // The phonetic key of a sample name. The "patients by name" query asks for the range from the
    // key to the key plus "Z", so it matches that key and keys that extend it with text sorting at
    // or below "Z".
    const std::string key = GerarFonetica("Maria");
    // Base of both finance queries; it ends in a where clause so each entry below can append its
    // own "and" conditions for type and date range.
    const std::string finance =
        "Select "
        "DocPgto,Documento1,Documento2,DtLancamento,DtVencimento,DtPgto,Tipolancamento,Conta,"
        "CodMedicoDespesa,"
        "Descricao,CodBancoConta,ValorDouble,ValorPagoDouble,Paciente.Nome,Fornecedores.NomeFornecedor,"
        "Convenio.NomeConvenio from Lancamento join paciente on "
        "lancamento.codfornecedorcliente=paciente.codpaciente "
        " join Fornecedores on Lancamento.CodFornecedorCliente=Fornecedores.CodFornecedor  join Convenio on "
        "Lancamento.CodCategoria=Convenio.CodConvenio where CodMedico=0";
    // Pairs of window name and SQL. Their order matters: entry 3 ("patient record") is reused
    // after the loop.
    const std::vector<std::pair<std::string, std::string>> queries = {
        {"agenda",
         std::string("Select Hora,CodPaciente,NomePaciente,Observacao,Telefone,Tipo,Atendente,TemFicha,"
                     "pacienteconfirmado,efetivada,convenio.nomeconvenio from AGENDA_DRJOAO left outer "
                     "join convenio on AGENDA_DRJOAO.convenio=convenio.codconvenio where Data=") +
             SqlLiteral(testing::GeneratedDemoOffice::kToday)},
        {"patients by name", "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where "
                             "NomeFonetico between " +
                                 SqlLiteral(key) + " and " + SqlLiteral(key + "Z")},
        {"patient by code",
         "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where CodPaciente=1"},
        {"patient record",
         "Select Paciente.*,Convenio.NomeConvenio from paciente left outer join convenio on "
         "paciente.codconvenio=convenio.codconvenio where CodPaciente=1"},
        {"patient visits",
         "Select DataConsulta,HoraConsulta,Convenio,DeveGuia,CodMedico,convenio.nomeconvenio,"
         "Atendente,TipoConsulta from consulta join convenio on "
         "consulta.convenio=convenio.codconvenio where CodPaciente=1"},
        {"history", "Select * from historico where CodPaciente=1"},
        {"day visits",
         std::string("Select DataConsulta,CodPaciente,CodMedico,TipoConsulta,DeveGuia,Atendente,"
                     "Paciente.Nome,Convenio.NomeConvenio from Consulta left outer join paciente on "
                     "consulta.codpaciente=paciente.codpaciente left outer join convenio on "
                     "consulta.convenio=convenio.codconvenio where dataconsulta=") +
             SqlLiteral("03/03/2026")},
        {"health plans", "Select CodConvenio,NomeConvenio from Convenio"},
        {"medications", "Select * from Medicamento"},
        {"medication texts", "Select * from InfoMedicamento"},
        {"phone book", "Select CodTelefone as C\xF3"
                       "digo,Nome,Fone,Cidade from Telefone where Nome like 'A*'"},
        {"chart of accounts", "Select * from PlanoContas"},
        {"bank accounts", "Select * from ContaBanco"},
        {"finance entries",
         finance + " and TipoLancamento='P' and dtvencimento >= '01/03/2026' and dtvencimento <= "
                   "'31/03/2026'"},
        {"bank statement", finance + " and dtpgto >= '01/01/2026' and dtpgto <= '31/03/2026'"},
    };
    // SCOPED_TRACE puts the window's name on any failure inside this iteration.
    for (const auto& [window, sql] : queries) {
        SCOPED_TRACE(window);
        Table* table = dm_.LoadResultTable("SQL", sql, "", nullptr, true, true);
        // When no table comes back, the last message shown by the scripted UI, converted from
        // CP1252, tells why.
        ASSERT_NE(table, nullptr) << (ui_.messages.empty() ? "" : Cp1252ToUtf8(ui_.messages.back().text));
        EXPECT_GT(table->recordCount(), 0u);
    }
    // Reruns the patient record query to check two things: the joined NomeConvenio column is
    // present, and the stored NomeFonetico equals GerarFonetica of the stored Nome.
    Table* record = dm_.LoadResultTable("SQL", queries[3].second, "", nullptr, true, true);
    ASSERT_NE(record, nullptr);
    // Moves to the first row before any field is read.
    record->first();
    EXPECT_NE(record->findField("NomeConvenio"), nullptr);
    EXPECT_EQ(record->fieldByName("NomeFonetico").asString(),
              GerarFonetica(record->fieldByName("Nome").asString()));
}

// Each tuple is an office, a user, a password and the StatusRetorno the service must answer.
TEST_F(GeneratedOffice, TheDemoAccountsAnswerTheirLoginCodes) {
    const std::vector<std::tuple<std::string, std::string, std::string, int>> accounts = {
        {"DEMO", "admin", "admin", 0},      {"DEMO2", "DRJOAO", "joao", 0},   {"ESPERA", "admin", "admin", 0},
        {"PRIVADO", "drpedro", "pedro", 0}, {"PARADO", "admin", "admin", -1}, {"DEMO", "admin", "errada", -6},
        {"DEMO", "ninguem", "x", -7},
    };
    for (const auto& [ns, user, password, code] : accounts) {
        SCOPED_TRACE(ns + "/" + user);
        EXPECT_EQ(
            dm_.servicos().ConsumidorEfetuarLogin(ns, user, password, "Windows", "9617", 20).StatusRetorno,
            code);
    }
    // For this account the test pins no exact code, only that the login fails and the message
    // explains it.
    const ClasseCliente blocked =
        dm_.servicos().ConsumidorEfetuarLogin("BLOQ", "admin", "admin", "Windows", "9617", 20);
    EXPECT_NE(blocked.StatusRetorno, 0);
    EXPECT_FALSE(blocked.MsgRetorno.empty());
}

} // namespace
} // namespace orvalis::demo
