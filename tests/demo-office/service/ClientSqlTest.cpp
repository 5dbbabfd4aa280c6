#include "ClientSql.h"

#include <gtest/gtest.h>

namespace orvalis::demo {
namespace {

struct Translation {
    const char* client;
    const char* sqlite;
};

// Names each case by the client's text, so a failing case reads as the query it is about.
void PrintTo(const Translation& t, std::ostream* os) {
    *os << t.client;
}

class ClientSqlTranslation : public ::testing::TestWithParam<Translation> {};

TEST_P(ClientSqlTranslation, GivesSqliteText) {
    const auto result = TranslateClientSql(GetParam().client);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << std::get<SqlRefusal>(result).reason;
    EXPECT_EQ(std::get<std::string>(result), GetParam().sqlite);
}

INSTANTIATE_TEST_SUITE_P(
    WindowQueries, ClientSqlTranslation,
    ::testing::Values(
        // The appointment book: Table.Column keeps its written name, date literal in storage form.
        Translation{
            "Select Hora,convenio.nomeconvenio from AGENDA_CLINICA1 left outer join convenio on "
            "AGENDA_CLINICA1.convenio=convenio.codconvenio where Data='05/03/2024'",
            "Select Hora AS \"Hora\",convenio.nomeconvenio AS \"convenio.nomeconvenio\" from AGENDA_CLINICA1 "
            "left outer join convenio on AGENDA_CLINICA1.convenio=convenio.codconvenio where "
            "Data='2024-03-05'"},
        // With a star every column takes its bare name, so the record's NomeConvenio is filled.
        Translation{
            "Select Paciente.*,Convenio.NomeConvenio from paciente where CodPaciente=1",
            "Select Paciente.*,Convenio.NomeConvenio AS \"NomeConvenio\" from paciente where CodPaciente=1"},
        // The phone book: LIKE wildcard, explicit alias untouched.
        Translation{"Select CodTelefone as Código,Nome from Telefone_ANA where Nome like 'JO*'",
                    "Select CodTelefone as Código,Nome AS \"Nome\" from Telefone_ANA where Nome like 'JO%'"},
        // A star outside LIKE, dates that are not dates, quotes inside literals.
        Translation{"select count(*) from Mensagem where Mensagem = '3*4' and DataEnvio='1/2/24'",
                    "select count(*) from Mensagem where Mensagem = '3*4' and DataEnvio='1/2/24'"},
        Translation{"select * from Lancamento where dtpgto >= '1/3/2024' and dtpgto <= '31/03/2024'",
                    "select * from Lancamento where dtpgto >= '2024-03-01' and dtpgto <= '2024-03-31'"},
        Translation{
            "select Nome from Paciente where Nome = 'D''Avila 05/03/2024' or x='31/02/2024'",
            "select Nome AS \"Nome\" from Paciente where Nome = 'D''Avila 05/03/2024' or x='31/02/2024'"},
        // Subqueries and expressions keep SQLite's naming; a lone trailing semicolon goes.
        Translation{"SELECT DISTINCT (select max(Hora) from AGENDA_X) , \"Nome\" FROM t;",
                    "SELECT DISTINCT (select max(Hora) from AGENDA_X) , \"Nome\" AS \"Nome\" FROM t"},
        Translation{"select Paciente.Nome, Fornecedores.NomeFornecedor from Lancamento -- fim",
                    "select Paciente.Nome AS \"Paciente.Nome\", Fornecedores.NomeFornecedor AS "
                    "\"Fornecedores.NomeFornecedor\" from Lancamento -- fim"}));

class ClientSqlRefusal : public ::testing::TestWithParam<const char*> {};

TEST_P(ClientSqlRefusal, IsRefusedWithReason) {
    const auto result = TranslateClientSql(GetParam());
    ASSERT_TRUE(std::holds_alternative<SqlRefusal>(result)) << std::get<std::string>(result);
    EXPECT_FALSE(std::get<SqlRefusal>(result).reason.empty());
}

INSTANTIATE_TEST_SUITE_P(NotOneSelect, ClientSqlRefusal,
                         ::testing::Values("delete from Paciente", "update Paciente set Nome='x'",
                                           "  insert into Mensagem values (1)", "PRAGMA writable_schema=1",
                                           "ATTACH DATABASE '/tmp/x' AS x", "drop table Paciente",
                                           "select 1; delete from Paciente", "select 1;select 2",
                                           "select 'unterminated", "select 1 /* open", "",
                                           "   -- only a comment", "with x as (select 1) select * from x",
                                           "explain select 1"));

TEST(QuoteBareWord, QuotesOnlyBareUses) {
    EXPECT_EQ(QuoteBareWord("Select * from Mensagem where Destino=JOAO", "JOAO"),
              "Select * from Mensagem where Destino='JOAO'");
    EXPECT_EQ(QuoteBareWord("select JOAO.x, joao(1), 'JOAO' from t where a=joao", "JOAO"),
              "select JOAO.x, joao(1), 'JOAO' from t where a='joao'");
}

TEST(QualifyBareWord, TakesTheMainTableOfTheOuterFrom) {
    EXPECT_EQ(QualifyBareWord("Select CodPaciente from Consulta left outer join paciente on "
                              "consulta.codpaciente=paciente.codpaciente where CodPaciente=1",
                              "CodPaciente"),
              "Select Consulta.CodPaciente from Consulta left outer join paciente on "
              "consulta.codpaciente=paciente.codpaciente where Consulta.CodPaciente=1");
    EXPECT_EQ(QualifyBareWord("select (select x from b) from Lancamento l join p on l.a=p.a where x=1", "x"),
              "select (select l.x from b) from Lancamento l join p on l.a=p.a where l.x=1");
    EXPECT_EQ(QualifyBareWord("select x from a AS q, b where x=1", "x"),
              "select q.x from a AS q, b where q.x=1");
    EXPECT_EQ(QualifyBareWord("select x", "x"), "select x");
}

} // namespace
} // namespace orvalis::demo
