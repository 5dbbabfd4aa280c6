/*
 * Drives the finance window TfrmFinanceiro against a FakeRelay that answers each server command
 * from canned result tables, then checks the account tree, queries, filters, totals, due notices
 * and bank statement that the window produces. The Financeiro fixture owns the relay, the data
 * module and the form. Its handler decodes each request with Comando and picks the plano, bancos,
 * lancamentos or extrato answer by the command text, so a test can replace an answer and then
 * trigger a reload. Janela must run before any helper that reads form, and each call builds a
 * fresh form on the given clock. Extrato adds paid entries for the statement page.
 */
#include "core/Cp1252.h"
#include "core/Currency.h"
#include "core/DateRoutines.h"
#include "remote/ResultTableText.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"
#include "views/office/TfrmFinanceiro.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;
using Answer = FakeRelay::Answer;

// Commands are matched exactly, so any change to their spelling in the form sends them to the
// handler's unexpected branch.
const std::string kPlano = "Select * from PlanoContas";
const std::string kBancos = "Select * from ContaBanco";
// Every entries query starts with this prefix and ends with the doctor's code, so tests append "0"
// or "7" and then the rest of the where clause.
const std::string kLancamentos = TfrmFinanceiro::kSelectLancamento;

// The command as the office reads it, the XML escapes of the request undone.
std::string Comando(const FakeRelay::Request& r) {
    // Converted to CP-1252 first, so the result compares with the texts the form builds in that
    // code page.
    std::string out = Utf8ToCp1252(r.comando);
    // &amp; is undone last; undoing it first would turn an escaped "&amp;lt;" into "<" instead of
    // the literal "&lt;". Each search resumes one past the replaced spot, so a replacement's own
    // text is not scanned again.
    for (const auto& [escape, text] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}})
        for (std::size_t at = out.find(escape); at != std::string::npos; at = out.find(escape, at + 1))
            out.replace(at, std::string_view(escape).size(), text);
    return out;
}
// Each column is name, type and size separated by commas, with columns separated by '|'; the order
// must match the values in the rows.
const std::string kPlanoHeader = "CodConta,INTEGER,0|NomeConta,STRING,30|TipoConta,STRING,1|Pai,INTEGER,0|"
                                 "CodMedico,INTEGER,0|Tipo,INTEGER,0|CodPai_CodConta,STRING,10|"
                                 "ArquivoMorto,STRING,1";
const std::string kBancosHeader = "CodConta,INTEGER,0|Banco,STRING,30|NomeConta,STRING,30|Tipo,STRING,1|"
                                  "CodMedico,INTEGER,0|Saldo,CURRENCY,0|Agencia,STRING,10";
const std::string kLancamentosHeader =
    "DocPgto,STRING,30|Documento1,STRING,30|Documento2,STRING,30|DtLancamento,DATE,0|DtVencimento,DATE,0|"
    "DtPgto,DATE,0|Tipolancamento,STRING,1|Conta,STRING,30|CodMedicoDespesa,INTEGER,0|Descricao,STRING,80|"
    "CodBancoConta,INTEGER,0|ValorDouble,FLOAT,0|ValorPagoDouble,FLOAT,0|Paciente.Nome,STRING,50|"
    "Fornecedores.NomeFornecedor,STRING,50|Convenio.NomeConvenio,STRING,30";

// Builds a result-table answer: the header line, then one CRLF-separated line per row. An empty
// rows list gives a table with columns and no records.
Answer Rows(const std::string& header, const std::vector<std::string>& rows) {
    std::string text = header;
    for (const auto& row : rows)
        text += "\r\n" + row;
    return {.resultadoByteArray = text};
}

// One entry row; Row fills the remaining lancamentos columns with fixed values.
struct Entry {
    std::string vencimento;
    std::string pagamento; // "" while unpaid
    std::string tipo;
    std::string conta;
    std::string descricao;
    // CodBancoConta, matched against the codes of the bancos answer.
    int banco = 1;
    std::string valor;
    std::string documento = "";
    // CodMedicoDespesa; 0 is an office expense, while 7 gives the expense to drjoao.
    int medicoDespesa = 0;
};

// Paid entries carry the full value as ValorPagoDouble and unpaid ones carry 0, which is what
// makes an entry open. Every row has DtLancamento 01/02/2026 and counterpart names built from the
// description, so the patient and supplier columns can be told apart in the checks.
std::string Row(const Entry& e) {
    const std::string pago = e.pagamento.empty() ? "0" : e.valor;
    return "PIX|" + e.documento + "||01/02/2026|" + e.vencimento + "|" + e.pagamento + "|" + e.tipo + "|" +
           e.conta + "|" + std::to_string(e.medicoDespesa) + "|" + e.descricao + "|" +
           std::to_string(e.banco) + "|" + e.valor + "|" + pago + "|Paciente " + e.descricao +
           "|Fornecedor " + e.descricao + "|Unimed";
}

// Wraps the rows in the lancamentos header, so a test can swap the handler's answer with one
// assignment.
Answer Entries(const std::vector<Entry>& entries) {
    std::vector<std::string> rows;
    for (const Entry& e : entries)
        rows.push_back(Row(e));
    return Rows(kLancamentosHeader, rows);
}

// Day count plus a fraction of a day. The default 10.5 hours adds 0.4375, which puts the clock at
// 10:30 on the date under test.
DateTime At(int year, int month, int day, double hour = 10.5) {
    return DateTime(EncodeDate(year, month, day).days + hour / 24.0);
}

// An office with a receptionist and two doctors, DRJOAO (7) and DRANA (12); a chart of accounts with
// an archived branch, a doctor's branch and a sub-account whose parent comes later in index order;
// five bank and cash accounts; entries around Wednesday 04/03/2026.
class Financeiro : public ::testing::Test {
protected:
    Financeiro() {
        // The raw relay pointer is taken before ownership moves into ServicosSoap, and it is used
        // only while dm lives.
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        login.NS = "AB123";
        login.Usuario = "RECEPCAO";
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        // The handler reads the answer members when each request arrives, so reassigning plano or
        // lancamentos before a reload changes what the form gets. It ignores the dates in the
        // where clause: every entries query gets the same rows.
        relay->handler = [this](const FakeRelay::Request& r) {
            const std::string comando = Comando(r);
            if (comando == kPlano) return plano;
            if (comando == kBancos) return bancos;
            // Only statement queries filter on dtpgto, so that text separates extrato from
            // lancamentos.
            if (comando.starts_with(kLancamentos))
                return comando.find("dtpgto >=") != std::string::npos ? extrato : lancamentos;
            // An unknown command fails the test and answers with a transport failure instead of an
            // empty table.
            ADD_FAILURE() << "unexpected " << comando;
            return Answer{.transportFailure = true};
        };
        // RECEPCAO is not a doctor; drjoao is doctor 7, stored in lower case, and DRANA is doctor
        // 12. The lower case lets tests see that shown names come from this table.
        DecodeResultTable("Codigo,STRING,8|Medico,BOOLEAN,0|CodMedico,INTEGER,0\r\nRECEPCAO|False|0\r\n"
                          "drjoao|True|7\r\nDRANA|True|12",
                          dm->tbUsuario, {.emptyOnly = true});
        // Sharing starts off; cases that need it call Compartilha again before Janela.
        Compartilha("0");
    }
    // Replaces the configuration table with a single compartilhaficha row. Tests call it before
    // Janela so that the new form sees the value.
    void Compartilha(const std::string& valor) {
        DecodeResultTable("Atributo,STRING,40|Valor,STRING,30\r\ncompartilhaficha|" + valor,
                          dm->tbConfiguracao, {.rebuildFields = true});
    }
    // Each call replaces the form and drops the previous one. relogio is set after the lambda is
    // installed and before FormCreate, which makes the start-up load. The lambda reads relogio on
    // every call, so a later change to relogio moves the form's clock too.
    TfrmFinanceiro& Janela(DateTime agora = At(2026, 3, 4)) {
        form = std::make_unique<TfrmFinanceiro>(*dm, ui);
        form->agora = [this] { return relogio; };
        relogio = agora;
        form->FormCreate();
        return *form;
    }
    // All requests since the last clear, decoded as the office reads them.
    std::vector<std::string> Comandos() const {
        std::vector<std::string> out;
        for (const auto& r : relay->requests)
            out.push_back(Comando(r));
        return out;
    }
    // The tree as indented names.
    std::vector<std::string> Arvore() const {
        // One space per depth level, so the root has no indent and a grandchild has two spaces.
        std::vector<std::string> out;
        for (const auto& no : form->TreeConta.nodes)
            out.push_back(std::string(static_cast<std::size_t>(no.depth), ' ') + no.text);
        return out;
    }
    // Walks tbLancamento from first to eof, so afterwards the cursor sits past the last record.
    std::vector<std::string> Descricoes() {
        std::vector<std::string> out;
        Table& t = form->tbLancamento;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName("Descricao").asString());
        return out;
    }
    // An ASSERT inside a helper returns only from the helper, so the test body goes on after a
    // missing key, though the test is still marked failed.
    void Selecionar(int key) {
        form->TreeConta.selected = form->TreeConta.find(key);
        ASSERT_GE(form->TreeConta.selected, 0) << key;
        form->TreeContaChange();
    }
    // Item 0 is not accepted as a choice: in the shared list it is the general-accounts entry.
    void EscolherMedico(const std::string& usuario) {
        form->cmMedico.selectText(usuario);
        ASSERT_GT(form->cmMedico.itemIndex, 0);
        form->cmMedicoChange();
    }

    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    std::unique_ptr<TfrmFinanceiro> form;
    DateTime relogio;
    // Chart rows hold code, name, P for payment or R for receipt, parent, doctor, type,
    // parent-dot-code and an archived flag. Account 5 is archived, with its child 50. Accounts 6
    // and 60 belong to doctor 7. Account 61 belongs to doctor 7 but hangs under general account 1.
    // Account 98 has nothing after the point of its parent-dot-code.
    Answer plano = Rows(kPlanoHeader, {
                                          "1|Despesas fixas|P|0|0|0|0.1|N",
                                          "10|Aluguel|P|1|0|0|1.10|N",
                                          "11|Energia|P|1|0|0|1.11|N",
                                          "2|Manuten\xC3\xA7\xC3\xA3o|P|11|0|0|11.2|N",
                                          "21|Elevador|P|2|0|0|2.21|N", // its parent comes later
                                          "5|Leasing|P|0|0|0|0.5|S",
                                          "50|Parcelas|P|5|0|0|5.50|N", // its parent is archived
                                          "6|Despesas Dr. Jo\xC3\xA3o|P|0|7|0|0.6|N",
                                          "60|Congressos|P|6|7|0|6.60|N",
                                          "61|Hotel|P|1|7|0|1.61|N", // its parent is general
                                          "7|Consultas|R|0|0|0|0.7|N",
                                          "70|Particular|R|7|0|0|7.70|N",
                                          "9|Honor\xC3\xA1rios Dra. Ana|R|0|12|0|0.9|N",
                                          "98|Sem c\xC3\xB3"
                                          "digo|R|0|12|0|0.|N",
                                      });
    // Accounts 1 and 2 are general banks (B), 3 is the general cash box (C), and 4 and 12 are
    // doctor 7's bank and cash. The general banks sum to 48215.37 + 120500 = 168715.37; doctor 7's
    // accounts sum to 15320.9 + 100 = 15420.90.
    Answer bancos = Rows(kBancosHeader, {
                                            "1|Banco do Brasil|Conta movimento|B|0|48215.37|1111",
                                            "2|Ita\xC3\xBA|Aplica\xC3\xA7\xC3\xA3o|B|0|120500|2222",
                                            "3|Caixa|Caixa da recep\xC3\xA7\xC3\xA3o|C|0|812.5|3333",
                                            "4|Bradesco|Conta Dr. Jo\xC3\xA3o|B|7|15320.9|4444",
                                            "12|Cofre|Dinheiro Dr. Jo\xC3\xA3o|C|7|100|5555",
                                        });
    // Six payments around 04/03, of which only Aluguel (4500) is paid. The open ones add up to
    // 520.35 + 100.1 + 30 + 75.5 + 1450 = 2175.95. The conta values mix bare codes ("1", "10"),
    // parent-dot-codes and one code padded with blanks, to exercise the account filter.
    Answer lancamentos = Entries({
        {"04/03/2026", "04/03/2026", "P", "1.10", "Aluguel", 1, "4500", "NF 10"},
        {"05/03/2026", "", "P", "1.11", "Energia", 1, "520.35", "NF 11"},
        {"02/03/2026", "", "P", "1", "Despesa geral atrasada", 2, "100.1", "NF 1 A"},
        {"04/03/2026", "", "P", "10", "Conta dez", 2, "30", "NF 12"},
        {"04/03/2026", "", "P", " 11.2 ", "Elevador da sala", 1, "75.5", "NF 13"},
        {"06/03/2026", "", "P", "6.60", "Congresso", 4, "1450", "REC 9", 7},
    });
    // Stays empty here; the Extrato fixture gives it rows.
    Answer extrato = Rows(kLancamentosHeader, {});
};

// The cases share one fixture: each changes the login and sharing, clears the request log and
// builds a new form.
TEST_F(Financeiro, TheDoctorChooserTheTreeAndTheQueryFollowTheUserAndSharing) {
    // Doctor names appear as stored in tbUsuario; RECEPCAO, who is not a doctor, is left out.
    const std::vector<std::string> todos = {TfrmFinanceiro::kContasGerais, "DRANA", "drjoao"};
    // Leasing, which is archived, drops out together with its child Parcelas, and doctor 7's
    // branch and Hotel stay hidden for code 0.
    const std::vector<std::string> geral = {"Pagamentos", " Despesas fixas", "  Aluguel", "  Energia",
                                            "   Manuten\xE7\xE3o"};
    const std::vector<std::string> doJoao = {"Pagamentos", " Despesas Dr. Jo\xE3o", "  Congressos"};
    // Doctor 7 without sharing sees the general branch, plus Hotel, which sits under general
    // account 1 but belongs to doctor 7, and the doctor's own branch.
    const std::vector<std::string> geralEJoao = {
        "Pagamentos", " Despesas fixas",       "  Aluguel",   "  Energia", "   Manuten\xE7\xE3o",
        "  Hotel",    " Despesas Dr. Jo\xE3o", "  Congressos"};
    struct Case {
        const char* name;
        std::string usuario;
        bool medico;
        std::string compartilha;
        std::string escolhido; // "" keeps item 0
        std::vector<std::string> itens;
        std::vector<std::string> arvore;
        std::string codigo;
    };
    // codigo is the doctor code that ends the query: 0 for general accounts, 7 for drjoao. Only
    // "-1" turns sharing on; "1" keeps the doctor on their own code.
    const Case cases[] = {
        {"a receptionist on the general accounts", "RECEPCAO", false, "0", "", todos, geral, "0"},
        {"a receptionist choosing a doctor", "RECEPCAO", false, "0", "DRJOAO", todos, doJoao, "7"},
        {"a doctor without sharing sees only their code",
         "DRJOAO",
         true,
         "0",
         "",
         {"DRJOAO"},
         geralEJoao,
         "7"},
        {"a doctor with sharing sees everyone", "DRJOAO", true, "-1", "", todos, geral, "0"},
        {"sharing needs exactly -1", "DRJOAO", true, "1", "", {"DRJOAO"}, geralEJoao, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login.Usuario = c.usuario;
        login.Medico = c.medico;
        Compartilha(c.compartilha);
        // Cleared so that back() is the load made by this case's form or doctor choice.
        relay->requests.clear();
        Janela();
        if (!c.escolhido.empty()) EscolherMedico(c.escolhido);
        EXPECT_EQ(form->cmMedico.items, c.itens);
        EXPECT_EQ(Arvore(), c.arvore);
        EXPECT_EQ(form->TreeConta.selected, 0); // the root
        // Every case loads payments from today to tomorrow, 04/03 to 05/03, whoever is looking.
        EXPECT_EQ(Comandos().back(), kLancamentos + c.codigo +
                                         " and TipoLancamento='P' and dtvencimento >= '04/03/2026' and "
                                         "dtvencimento <= '05/03/2026'");
    }
    // No error message in any case.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Financeiro, StartUpLoadsTheChartTheBanksAndTodaysAndTomorrowsEntriesInThisOrder) {
    Janela();
    const std::vector<std::string> comandos = Comandos();
    // Exactly three requests, the chart and banks before the entries, with no second load.
    ASSERT_EQ(comandos.size(), 3u);
    EXPECT_EQ(comandos[0], kPlano);
    EXPECT_EQ(comandos[1], kBancos);
    EXPECT_EQ(comandos[2],
              "Select DocPgto,Documento1,Documento2,DtLancamento,DtVencimento,DtPgto,Tipolancamento,Conta,"
              "CodMedicoDespesa,Descricao,CodBancoConta,ValorDouble,ValorPagoDouble,Paciente.Nome,"
              "Fornecedores.NomeFornecedor,Convenio.NomeConvenio from Lancamento join paciente on "
              "lancamento.codfornecedorcliente=paciente.codpaciente  join Fornecedores on "
              "Lancamento.CodFornecedorCliente=Fornecedores.CodFornecedor  join Convenio on "
              "Lancamento.CodCategoria=Convenio.CodConvenio where CodMedico=0 and TipoLancamento='P' and "
              "dtvencimento >= '04/03/2026' and dtvencimento <= '05/03/2026'");
    // -1 means no month tab is chosen, since the period is today and tomorrow.
    EXPECT_EQ(form->tabMeses, -1);
    EXPECT_EQ(form->PageVisao, 0);
    // Each wait cursor taken during start-up was released again.
    EXPECT_EQ(ui.waitDepth, 0);
    // Ordered by due date, the first one current.
    EXPECT_EQ(Descricoes(), (std::vector<std::string>{"Despesa geral atrasada", "Aluguel", "Conta dez",
                                                      "Elevador da sala", "Energia", "Congresso"}));
    // Due dates 02/03, then the three 04/03 rows in load order, then 05/03 and 06/03. Congresso,
    // due 06/03, is present because the relay ignores the date range. first() is needed because
    // Descricoes left the cursor at the end.
    form->tbLancamento.first();
    EXPECT_EQ(form->tbLancamento.recNo(), 1u);
}

TEST_F(Financeiro, CalculatedFieldsOfAccountsAndEntries) {
    Janela();
    Table& conta = form->tbConta;
    // Filho is the number after the point in CodPai_CodConta, so "6.60" gives 60. Medico is the
    // user whose CodMedico matches, so 7 gives drjoao.
    ASSERT_TRUE(conta.locate("CodConta", "60"));
    EXPECT_EQ(conta.fieldByName("Filho").asInteger(), 60);
    EXPECT_EQ(conta.fieldByName("Medico").asString(), "drjoao");
    ASSERT_TRUE(conta.locate("CodConta", "10"));
    EXPECT_TRUE(conta.fieldByName("Medico").isNull()); // a general account
    ASSERT_TRUE(conta.locate("CodConta", "98"));       // "0." has no child code
    EXPECT_TRUE(conta.fieldByName("Filho").isNull());
    EXPECT_TRUE(conta.fieldByName("Medico").isNull());

    Table& t = form->tbLancamento;
    ASSERT_TRUE(t.locate("Descricao", "Aluguel"));
    // Marcado is S for an entry paid on 04/03, such as Aluguel, and N for an open one.
    EXPECT_EQ(t.fieldByName("Marcado").asString(), "S");
    // A payment takes its counterpart name from the supplier column.
    EXPECT_EQ(t.fieldByName("NomeFornecedorCliente").asString(), "Fornecedor Aluguel");
    EXPECT_TRUE(t.fieldByName("Medico").isNull()); // the office's own: not the receptionist's, code 0 too
    ASSERT_TRUE(t.locate("Descricao", "Congresso"));
    EXPECT_EQ(t.fieldByName("Marcado").asString(), "N");
    EXPECT_EQ(t.fieldByName("Medico").asString(), "drjoao");
    // The 1450 from ValorDouble.
    EXPECT_DOUBLE_EQ(t.fieldByName("ValorCalculado").asFloat(), 1450.0);
    EXPECT_TRUE(ui.messages.empty());

    // A receipt replaces the answer, and btnAtualizarClick asks again for the same period.
    lancamentos = Entries({{"04/03/2026", "", "R", "7.70", "Consulta", 1, "350"}});
    form->btnAtualizarClick();
    ASSERT_TRUE(t.locate("Descricao", "Consulta"));
    EXPECT_EQ(t.fieldByName("NomeFornecedorCliente").asString(), "Paciente Consulta"); // a receipt
}

TEST_F(Financeiro, TheAccountFilterTellsTopLevelAccountsFromSubAccounts) {
    Janela();
    struct Case {
        int key;
        std::vector<std::string> shown;
    };
    // Key -1 selects a node that filters nothing, so all six entries show.
    const Case cases[] = {
        {-1, {"Despesa geral atrasada", "Aluguel", "Conta dez", "Elevador da sala", "Energia", "Congresso"}},
        // The code itself or the code and a point; "10" is another account.
        {1, {"Despesa geral atrasada", "Aluguel", "Energia"}},
        {10, {"Aluguel"}},
        {11, {"Energia"}},
        // A sub-account's entries are its parent's code, a point and its own code, blanks trimmed.
        {2, {"Elevador da sala"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Selecionar(c.key);
        EXPECT_EQ(Descricoes(), c.shown);
        // The count label has two blanks between the number and the word and follows the filter.
        EXPECT_EQ(form->LabelQuantidadeLancamentos, std::to_string(c.shown.size()) + "  lan\xE7"
                                                                                     "amento(s)");
    }
}

TEST_F(Financeiro, BankStatusAndSearchNarrowTheEntriesAndTheTotalsFollow) {
    Janela();
    TfrmFinanceiro& f = *form;
    // At start, paid is 4500, open is 2175.95 and together they make 6675.95, formatted with dot
    // thousands and comma decimals.
    EXPECT_EQ(f.labelTotalPago, "R$ 4.500,00");
    EXPECT_EQ(f.LabelTotalPagar, "R$ 2.175,95");
    EXPECT_EQ(f.LabelTotal, "R$ 6.675,95");
    EXPECT_EQ(f.LabelQuantidadeLancamentos, "6  lan\xE7"
                                            "amento(s)");

    struct Case {
        const char* name;
        std::string banco; // "" for "<Todos>"
        int status;
        std::string pesquisa;
        std::vector<std::string> shown;
    };
    // Status 1 keeps open entries, 2 keeps paid ones and 3 keeps open entries due before 04/03.
    // "nf 1" matches NF 1 A and NF 10 to NF 13 but not REC 9, while "nf 1 " matches only NF 1 A.
    // "fornecedor energia|" matches only if the searched text has a '|' right after the
    // counterpart name.
    const Case cases[] = {
        {"bank 2", "2|", 0, "", {"Despesa geral atrasada", "Conta dez"}},
        {"unpaid",
         "",
         1,
         "",
         {"Despesa geral atrasada", "Conta dez", "Elevador da sala", "Energia", "Congresso"}},
        {"paid", "", 2, "", {"Aluguel"}},
        {"overdue: unpaid and due before today", "", 3, "", {"Despesa geral atrasada"}},
        {"search in the document, letter case ignored",
         "",
         0,
         "nf 1",
         {"Despesa geral atrasada", "Aluguel", "Conta dez", "Elevador da sala", "Energia"}},
        {"a trailing blank must be found too", "", 0, "nf 1 ", {"Despesa geral atrasada"}},
        {"only blanks: no search",
         "",
         0,
         "   ",
         {"Despesa geral atrasada", "Aluguel", "Conta dez", "Elevador da sala", "Energia", "Congresso"}},
        {"search in the doctor of the expense", "", 0, "DRJ", {"Congresso"}},
        {"search in the counterpart and the plan", "", 0, "fornecedor energia|", {"Energia"}},
        {"all together", "1|", 1, "sala", {"Elevador da sala"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.cmBanco.itemIndex = 0;
        for (std::size_t i = 0; i < f.cmBanco.items.size() && !c.banco.empty(); ++i)
            if (f.cmBanco.items[i].starts_with(c.banco)) f.cmBanco.itemIndex = static_cast<int>(i);
        f.cmBancoChange();
        f.tabVisaoLancamento = c.status;
        f.tabVisaoLancamentoChange();
        f.edPesquisa = c.pesquisa;
        f.btnFiltrarClick();
        EXPECT_EQ(Descricoes(), c.shown);
    }
    // The last case's bank 1 and open tab remain and only the search is cleared: Elevador 75.50 +
    // Energia 520.35 = 595.85.
    f.btnLimpaPesquisaClick();
    EXPECT_EQ(f.edPesquisa, "");
    EXPECT_EQ(Descricoes(), (std::vector<std::string>{"Elevador da sala", "Energia"})); // bank 1, unpaid
    EXPECT_EQ(f.labelTotalPago, "R$ 0,00");
    EXPECT_EQ(f.LabelTotalPagar, "R$ 595,85");
    EXPECT_EQ(f.LabelTotal, "R$ 595,85");
    EXPECT_EQ(Comandos().size(), 3u); // all of it on the loaded entries
}

TEST_F(Financeiro, TheDueNoticeCountsTodayAndTheNextWorkingDay) {
    struct Case {
        const char* name;
        DateTime agora;
        Answer entries;
        std::string hoje;
        std::string amanha;
    };
    // On Wednesday, today's open entries are Conta dez 30 and Elevador 75.50, giving 105.50;
    // Aluguel is paid and left out. The next-day figure of 3 and 2070.45 is Energia 520.35 +
    // Congresso 1450 + Despesa geral atrasada 100.10. On Friday the Saturday entry is reported
    // under "segunda". Paid entries never count.
    const Case cases[] = {
        {"a Wednesday", At(2026, 3, 4), lancamentos, "Voc\xEA tem 2 contas para hoje R$ 105,50",
         "Voc\xEA tem 3 contas para amanh\xE3 R$ 2.070,45"},
        {"a Friday speaks of Monday", At(2026, 3, 6),
         Entries(
             {{"06/03/2026", "", "P", "1", "hoje", 1, "10"}, {"07/03/2026", "", "P", "1", "sabado", 1, "5"}}),
         "Voc\xEA tem 1 contas para hoje R$ 10,00", "Voc\xEA tem 1 contas para segunda R$ 5,00"},
        {"nothing open", At(2026, 3, 7), Entries({{"07/03/2026", "07/03/2026", "P", "1", "pago", 1, "10"}}),
         "Nenhuma conta para hoje", "Nenhuma conta para segunda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lancamentos = c.entries;
        // lancamentos is set before Janela, because FormCreate makes the load that feeds the
        // notices.
        Janela(c.agora);
        EXPECT_EQ(form->labelContasHoje, c.hoje);
        EXPECT_EQ(form->labelContasAmanha, c.amanha);
    }
}

TEST_F(Financeiro, TheTypeChangeLoadsUpToTheNextWorkingDayAndKeepsOnlyTodaysEntries) {
    struct Case {
        const char* name;
        DateTime agora;
        std::string ate;
        std::string palavra;
    };
    const Case cases[] = {
        {"a Friday reaches Monday", At(2026, 3, 6), "09/03/2026", "segunda"},
        {"a Saturday reaches Monday", At(2026, 3, 7), "09/03/2026", "segunda"},
        {"a Tuesday reaches Wednesday", At(2026, 3, 3), "04/03/2026", "amanh\xE3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DateParts d = DecodeDate(c.agora);
        const std::string hoje = FormatDate(c.agora);
        // Three receipts: one open and due today, one paid today, and one open and due on the next
        // working day.
        lancamentos = Entries({{hoje, "", "R", "7", "hoje", 1, "350"},
                               {hoje, hoje, "R", "7.70", "hoje pago", 1, "200"},
                               {c.ate, "", "R", "7", "depois", 1, "180"}});
        Janela(c.agora);
        // A search text and a month tab are set beforehand to show that the type change clears
        // both.
        form->edPesquisa = "x";
        form->tabMeses = 4;
        form->TabTipoConta = 1;
        form->TabTipoContaChange();
        // Receipts load from today to the next working day, with code 0.
        EXPECT_EQ(Comandos().back(), kLancamentos + "0 and TipoLancamento='R' and dtvencimento >= '" + hoje +
                                         "' and dtvencimento <= '" + c.ate + "'");
        // Receipt accounts for code 0 only; 9 and 98 belong to doctor 12.
        EXPECT_EQ(Arvore(), (std::vector<std::string>{"Recebimentos", " Consultas", "  Particular"}));
        EXPECT_EQ(form->edPesquisa, "");
        EXPECT_EQ(form->tabMeses, -1);
        EXPECT_EQ(form->tabVisaoLancamentoTabs,
                  (std::vector<std::string>{"Todos", "A receber", "Recebidos", "Vencidos"}));
        EXPECT_EQ(form->labelTituloPago, "Total recebido:");
        EXPECT_EQ(form->labelTituloPagar, "Total a receber:");
        // Only the open receipt due today counts in the notice, 350; the paid one is left out.
        EXPECT_EQ(form->labelContasHoje, "Voc\xEA tem 1 contas para hoje R$ 350,00");
        EXPECT_EQ(form->labelContasAmanha, "Voc\xEA tem 1 contas para " + c.palavra + " R$ 180,00");
        // The table keeps only entries due today, paid or not, so 350 + 200 = 550. "depois" stays
        // out of the table but is counted in the second notice.
        EXPECT_EQ(Descricoes(), (std::vector<std::string>{"hoje", "hoje pago"}));
        EXPECT_EQ(form->LabelTotal, "R$ 550,00");
        // DataFim equals the clock itself, time of day included, while DataInicio is checked by
        // day only.
        EXPECT_EQ(form->DataFim, c.agora);
        EXPECT_EQ(DecodeDate(form->DataInicio).day, d.day);
    }
    // Back to payments, the tab captions and total titles return.
    form->TabTipoConta = 0;
    form->TabTipoContaChange();
    EXPECT_EQ(form->tabVisaoLancamentoTabs,
              (std::vector<std::string>{"Todos", "A pagar", "Pagos", "Vencidos"}));
    EXPECT_EQ(form->labelTituloPago, "Total pago:");
    EXPECT_EQ(form->labelTituloPagar, "Total a pagar:");
}

TEST_F(Financeiro, MonthTabsAndMonthButtonsSetWholeMonths) {
    struct Case {
        const char* name;
        DateTime agora;
        int tab;
        std::string de, ate;
    };
    // Tab index 1 is February and 11 is December, in the clock's year; February's end follows leap
    // years, so it is the 29th in 2028.
    const Case cases[] = {
        {"Fev in a leap year", At(2028, 6, 15), 1, "01/02/2028", "29/02/2028"},
        {"Fev in a common year", At(2026, 3, 4), 1, "01/02/2026", "28/02/2026"},
        {"Dez", At(2026, 3, 4), 11, "01/12/2026", "31/12/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Janela(c.agora);
        form->tabMeses = c.tab;
        form->tabMesesChange();
        EXPECT_EQ(Comandos().back(), kLancamentos + "0 and TipoLancamento='P' and dtvencimento >= '" + c.de +
                                         "' and dtvencimento <= '" + c.ate + "'");
        EXPECT_EQ(form->tabMeses, c.tab);
    }

    // From 31/03 a month back is February, cut to its last day and then set to its first.
    Janela(At(2026, 3, 31));
    // Unlike the tabs, the month buttons drop the tab selection to -1.
    form->tabMeses = 2;
    form->btnMesAnteriorClick();
    EXPECT_EQ(FormatDate(form->DataInicio), "01/02/2026");
    EXPECT_EQ(FormatDate(form->DataFim), "28/02/2026");
    EXPECT_EQ(form->tabMeses, -1);
    // From 20/12/2026 the next month crosses into 2027, as a whole month.
    form->DataInicio = EncodeDate(2026, 12, 20);
    form->btnProximoMesClick();
    EXPECT_EQ(Comandos().back(), kLancamentos +
                                     "0 and TipoLancamento='P' and dtvencimento >= '01/01/2027' and "
                                     "dtvencimento <= '31/01/2027'");
    // A typed end date keeps the start at 01/01/2027, reloads at once and clears the tab.
    form->tabMeses = 3;
    form->DataFim = EncodeDate(2027, 2, 10);
    form->DataFimChange();
    EXPECT_EQ(form->tabMeses, -1);
    EXPECT_EQ(Comandos().back(), kLancamentos +
                                     "0 and TipoLancamento='P' and dtvencimento >= '01/01/2027' and "
                                     "dtvencimento <= '10/02/2027'");
}

TEST_F(Financeiro, BankChoosersAndBalancesHoldTheAccountsOfTheChosenDoctor) {
    Janela();
    TfrmFinanceiro& f = *form;
    // General bank accounts only: the cash box is not a bank.
    EXPECT_EQ(f.cmBanco.items, (std::vector<std::string>{"<Todos>", "1|Banco do Brasil|Conta movimento",
                                                         "2|Ita\xFA|Aplica\xE7\xE3o"}));
    EXPECT_EQ(f.cmBanco.itemIndex, 0);
    // The statement bank chooser holds the same items as the entries chooser.
    EXPECT_EQ(f.cmBancoExtrato.items, f.cmBanco.items);
    EXPECT_EQ(f.cmBancoExtrato.itemIndex, 0);
    // One line per listed bank, then the general balance of 168715.37, which is the selected item.
    EXPECT_EQ(f.cmSaldo.items, (std::vector<std::string>{"Banco do Brasil / Conta movimento: R$ 48.215,37",
                                                         "Ita\xFA / Aplica\xE7\xE3o: R$ 120.500,00",
                                                         "Saldo geral: R$ 168.715,37"}));
    EXPECT_EQ(f.cmSaldo.itemIndex, 2);

    // A doctor's accounts whatever their type, sorted with "<Todos>" in front; no general account.
    f.cmBanco.itemIndex = 1;
    f.cmBancoChange();
    EscolherMedico("DRJOAO");
    // Items sort as text, so "12|" comes before "4|". Cash box 12 is listed because a doctor's
    // accounts are kept whatever their type.
    EXPECT_EQ(f.cmBanco.items, (std::vector<std::string>{"<Todos>", "12|Cofre|Dinheiro Dr. Jo\xE3o",
                                                         "4|Bradesco|Conta Dr. Jo\xE3o"}));
    EXPECT_EQ(f.cmBanco.itemIndex, 0);
    // 15320.90 + 100 from doctor 7's two accounts.
    EXPECT_EQ(f.cmSaldo.items.back(), "Saldo geral: R$ 15.420,90");
    // The old bank choice does not linger over the new doctor's entries.
    EXPECT_EQ(f.LabelQuantidadeLancamentos, "6  lan\xE7"
                                            "amento(s)");

    // No account included: the general balance alone, at zero.
    EscolherMedico("DRANA");
    EXPECT_EQ(f.cmBanco.items, (std::vector<std::string>{"<Todos>"}));
    EXPECT_EQ(f.cmSaldo.items, (std::vector<std::string>{"Saldo geral: R$ 0,00"}));
    // The general balance is the only item, so it is index 0.
    EXPECT_EQ(f.cmSaldo.itemIndex, 0);
}

// Adds to the base fixture paid entries for the statement page and a reader that turns statement
// rows into text.
class Extrato : public Financeiro {
protected:
    Extrato() {
        // Credits are Consulta 350, Estorno 20 (type X) and Exame 180; the debit is Aluguel 4500.
        // Bank 1 holds Consulta and Aluguel, bank 2 holds Estorno and Exame.
        extrato = Entries({
            {"01/03/2026", "05/03/2026", "R", "7", "Consulta", 1, "350", "REC 1"},
            {"01/03/2026", "04/03/2026", "P", "1.10", "Aluguel", 1, "4500", "NF 10"},
            {"28/02/2026", "04/03/2026", "X", "1", "Estorno", 2, "20"},
            {"02/03/2026", "04/03/2026", "R", "7", "Exame", 2, "180", "REC 2"},
        });
    }
    // One statement row as text; the defaulted == lets whole vectors be compared.
    struct Linha {
        std::string descricao;
        std::string credito;
        std::string debito;
        std::string saldo;
        bool operator==(const Linha&) const = default;
    };
    std::vector<Linha> Linhas() {
        std::vector<Linha> out;
        Table& t = form->tbExtrato;
        const auto text = [&](const char* name) {
            const Field& f = t.fieldByName(name);
            // A null cell reads as "-", so an empty credit or debit column shows in the
            // expectations.
            return f.isNull() ? std::string("-") : FormatCurrency(f.asFloat());
        };
        for (t.first(); !t.eof(); t.next())
            out.push_back(
                {t.fieldByName("Descricao").asString(), text("Credito"), text("Debito"), text("Saldo")});
        return out;
    }
};

TEST_F(Extrato, EnteringTheStatementResetsItsPeriodAndShowsCreditDebitAndRunningBalance) {
    Janela();
    // A stale start date and month tab, which entering the page must replace.
    form->DataInicioExtrato = EncodeDate(2025, 1, 1);
    form->tabMesesExtrato = 5;
    form->PageVisao = 1;
    form->PageVisaoChange();
    EXPECT_FALSE(form->TreeContaEnabled);
    EXPECT_FALSE(form->TabTipoContaEnabled);
    EXPECT_EQ(form->tabMesesExtrato, -1);
    // No type filter, so payments and receipts both load, by payment date from today to tomorrow.
    EXPECT_EQ(Comandos().back(), kLancamentos + "0 and dtpgto >= '04/03/2026' and dtpgto <= '05/03/2026'");
    // The three entries paid 04/03 keep their load order and Consulta, paid 05/03, comes last. The
    // balance runs -4500 + 20 = -4480, + 180 = -4300, + 350 = -3950.
    EXPECT_EQ(form->tbExtrato.recNo(), 1u);
    // In payment-date order; an entry neither "P" nor "R" counts as a credit.
    EXPECT_EQ(Linhas(), (std::vector<Linha>{{"Aluguel", "-", "R$ 4.500,00", "-R$ 4.500,00"},
                                            {"Estorno", "R$ 20,00", "-", "-R$ 4.480,00"},
                                            {"Exame", "R$ 180,00", "-", "-R$ 4.300,00"},
                                            {"Consulta", "R$ 350,00", "-", "-R$ 3.950,00"}}));

    // Narrowed to one account, the balance runs over its entries alone.
    form->cmBancoExtrato.selectText("2|Ita\xFA|Aplica\xE7\xE3o");
    // Bank 2 holds only Estorno and Exame, so its balance starts from zero: 20, then 200.
    form->cmBancoExtratoChange();
    EXPECT_EQ(Linhas(), (std::vector<Linha>{{"Estorno", "R$ 20,00", "-", "R$ 20,00"},
                                            {"Exame", "R$ 180,00", "-", "R$ 200,00"}}));
    const std::size_t pedidos = Comandos().size();
    // Back to all banks, the four rows return without a new request, because the bank filter works
    // on the loaded rows.
    form->cmBancoExtrato.itemIndex = 0;
    form->cmBancoExtratoChange();
    EXPECT_EQ(Linhas().size(), 4u);
    EXPECT_EQ(Comandos().size(), pedidos);

    // Back on the entries page: enabled again, the entries as they were.
    const std::size_t lancamentosAntes = form->tbLancamento.recordCount();
    form->PageVisao = 0;
    form->PageVisaoChange();
    EXPECT_TRUE(form->TreeContaEnabled);
    EXPECT_TRUE(form->TabTipoContaEnabled);
    EXPECT_EQ(form->tbLancamento.recordCount(), lancamentosAntes);
    EXPECT_EQ(Comandos().size(), pedidos);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Extrato, DatesMonthTabsAndButtonsReloadTheStatement) {
    // 31/03/2028 is a March in a leap year, so February ends on the 29th.
    Janela(At(2028, 3, 31));
    form->PageVisao = 1;
    form->PageVisaoChange();
    const std::string prefix = kLancamentos + "0 and dtpgto >= ";
    form->tabMesesExtrato = 1;
    form->tabMesesExtratoChange();
    EXPECT_EQ(Comandos().back(), prefix + "'01/02/2028' and dtpgto <= '29/02/2028'");
    // The month after the tab's February, with the tab kept at 1.
    form->btnProximoMesExtratoClick();
    EXPECT_EQ(Comandos().back(), prefix + "'01/03/2028' and dtpgto <= '31/03/2028'");
    EXPECT_EQ(form->tabMesesExtrato, 1); // the buttons keep the tab
    // Two steps back from March reach January 2028.
    form->btnMesAnteriorExtratoClick();
    form->btnMesAnteriorExtratoClick();
    EXPECT_EQ(Comandos().back(), prefix + "'01/01/2028' and dtpgto <= '31/01/2028'");

    // A date typed by the user reloads at once; the month tab no longer describes the period.
    form->DataFimExtrato = EncodeDate(2028, 1, 10);
    form->DataFimExtratoChange();
    EXPECT_EQ(Comandos().back(), prefix + "'01/01/2028' and dtpgto <= '10/01/2028'");
    EXPECT_EQ(form->tabMesesExtrato, -1);
    // A start in the previous year keeps the typed end date.
    form->DataInicioExtrato = EncodeDate(2027, 12, 24);
    form->DataInicioExtratoChange();
    EXPECT_EQ(Comandos().back(), prefix + "'24/12/2027' and dtpgto <= '10/01/2028'");
    const std::size_t pedidos = Comandos().size();
    // The refresh button sends a request even when nothing changed.
    form->btnAtualizaExtratoClick();
    EXPECT_EQ(Comandos().size(), pedidos + 1);
    // The doctor's code is asked for, as in the entries.
    EscolherMedico("DRJOAO");
    // The statement uses the entries page's doctor chooser, now code 7.
    form->btnAtualizaExtratoClick();
    EXPECT_EQ(Comandos().back(), kLancamentos + "7 and dtpgto >= '24/12/2027' and dtpgto <= '10/01/2028'");
}

// A static call, so no fixture or form is needed.
TEST(ExtratoCores, DebitsOfPaymentsAreRedCreditsOfReceiptsBlue) {
    using Cor = TfrmFinanceiro::CorCelula;
    struct Case {
        const char* campo;
        const char* tipo;
        Cor cor;
    };
    // Field names match in any letter case. Only a debit of a P entry is red and only a credit of
    // an R entry is blue; every other pair, type X included, stays normal.
    const Case cases[] = {
        {"Debito", "P", Cor::Vermelho}, {"debito", "P", Cor::Vermelho},  {"Credito", "R", Cor::Azul},
        {"Credito", "P", Cor::Normal},  {"Debito", "R", Cor::Normal},    {"Credito", "X", Cor::Normal},
        {"Saldo", "P", Cor::Normal},    {"Descricao", "R", Cor::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.tipo);
        EXPECT_EQ(TfrmFinanceiro::gridExtratoDrawDataCell(c.campo, c.tipo), c.cor);
    }
}

TEST_F(Financeiro, AFailedLoadIsReportedOnceAndLeavesNoEntriesOfTheOldPeriod) {
    Janela();
    ASSERT_GT(form->tbLancamento.recordCount(), 0u);
    // The next entries load fails at the transport.
    lancamentos = Answer{.transportFailure = true};
    // Moving to the next month after the 04/03 start, so any old-period rows that survived the
    // failure would still show here.
    form->btnProximoMesClick();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.starts_with("Erro ao acessar servidor: ")) << ui.messages[0].text;
    // The old rows are gone, and the totals and count are back to zero.
    EXPECT_EQ(form->tbLancamento.recordCount(), 0u);
    EXPECT_EQ(form->LabelTotal, "R$ 0,00");
    EXPECT_EQ(form->LabelQuantidadeLancamentos, "0  lan\xE7"
                                                "amento(s)");
    // The wait cursor is released on the failing path too.
    EXPECT_EQ(ui.waitDepth, 0);
}

} // namespace
} // namespace orvalis
