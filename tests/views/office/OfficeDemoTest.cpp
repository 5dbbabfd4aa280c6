// The phone book and the messages against the generated demo office, through the running relay service.
#include "core/Cp1252.h"
#include "support/GeneratedDemoOffice.h"
#include "support/ScriptedUi.h"
#include "views/office/TfrmFinanceiro.h"
#include "views/office/TfrmMensagem.h"
#include "views/office/TfrmTelefone.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace orvalis {
namespace {

// One user logged in to the demo office, with the reference tables loaded.
struct Sessao {
    // Logs in through the running service, expects status 0, and then fills LoginState itself with
    // the upper-cased user (drjoao becomes DRJOAO, as messages show it). CarregarTabelas(1) must
    // succeed before any window is built on dm.
    Sessao(const std::string& url, const std::string& usuario, const std::string& senha, bool medico)
        : dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = url})) {
        const ClasseCliente answer =
            dm.servicos().ConsumidorEfetuarLogin("DEMO", usuario, senha, "Windows", "9617", 20);
        EXPECT_EQ(answer.StatusRetorno, 0) << answer.MsgRetorno;
        login.Logado = true;
        login.NS = "DEMO";
        login.Usuario = UpperCase1252(usuario);
        login.Medico = medico;
        EXPECT_TRUE(dm.CarregarTabelas(1));
    }
    // Joins every message the UI showed, converted to UTF-8, one per line; used both as failure
    // output and in comparisons with UTF-8 literals.
    std::string Mensagens() const {
        std::string out;
        for (const auto& m : ui.messages)
            out += Cp1252ToUtf8(m.text) + "\n";
        return out;
    }

    testing::ScriptedUi ui;
    LoginState login;
    // Declared after ui and login, so both exist when the constructor's initializer hands them to
    // dm.
    TdmArquivo dm;
};

// Moves to the message with this text; false when the list has none.
bool Localizar(TfrmMensagem& f, const std::string& texto) {
    return f.tbMensagem.locate("Mensagem", texto);
}

class OfficeDemo : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each test gets its own generated office, and
    // every Sessao connects to its url.
    testing::GeneratedDemoOffice office_;
};

TEST_F(OfficeDemo, AMessageSentByOneUserIsReadAnsweredAndDeletedByAnother) {
    const std::string pergunta = "Pode encaixar a Sra. Concei\xE7\xE3o amanh\xE3?";
    const std::string resposta = "Sim, \xE0s 11h.";
    {
        // João's session lives only in this block, so it is gone before Ana logs in.
        Sessao joao(office_.url(), "drjoao", "joao", true);
        TfrmMensagem f(joao.dm, joao.ui);
        // The hook picks the addressee by login name in lower case and confirms only when the
        // dialog would enable OK, so an unresolved addressee sends nothing.
        f.mostrarNovaMensagem = [&](TdlgNovaMensagem& d) {
            d.SelecionarDestinatario("draana");
            d.MemoMensagem = pergunta;
            return d.btnOKEnabled();
        };
        f.FormCreate();
        f.acNovaExecute();
        EXPECT_EQ(joao.Mensagens(), "Mensagem enviada com sucesso\n");
    }

    Sessao ana(office_.url(), "draana", "ana", true);
    TfrmMensagem f(ana.dm, ana.ui);
    std::optional<TdlgLerMensagem> lida;
    // Returning true takes the reply path, which opens the new-message dialog captured below.
    f.mostrarLerMensagem = [&](TdlgLerMensagem& d) {
        lida = d;
        return true; // "Responder"
    };
    std::string oferecido;
    f.mostrarNovaMensagem = [&](TdlgNovaMensagem& d) {
        oferecido = d.Destinatario();
        d.MemoMensagem = resposta;
        return true;
    };
    f.FormCreate();
    // The demo office already holds generated messages, so the question is found by its text
    // rather than by position.
    ASSERT_TRUE(Localizar(f, pergunta)) << ana.Mensagens();
    EXPECT_GT(f.tbMensagem.recordCount(), 1u); // the generated ones are there too
    EXPECT_EQ(f.tbMensagem.fieldByName("Data").asDateTime(),
              ParseDate(testing::GeneratedDemoOffice::kToday)); // the demo office's day
    f.acAbrirExecute();
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->labelUsuario, "DRJOAO");
    EXPECT_EQ(lida->LabelEstacao, "Clinivox"); // "ClinivoxWin" in the station's 8 characters
    EXPECT_FALSE(lida->LabelGrupo.empty());
    EXPECT_TRUE(lida->LabelDataHora.starts_with("\xE0s ")) << lida->LabelDataHora;
    EXPECT_EQ(lida->MemoMensagem, pergunta);
    // The reply dialog offers the sender as its addressee.
    EXPECT_EQ(oferecido, "DRJOAO");

    const std::size_t antes = f.tbMensagem.recordCount();
    ana.ui.confirmAnswers = {true};
    // Positions on the question again so the delete is sure to target it.
    ASSERT_TRUE(Localizar(f, pergunta));
    f.acExcluirExecute();
    EXPECT_EQ(f.tbMensagem.recordCount(), antes - 1);
    // Reloading from the service gives the same lower count, showing the message was deleted there
    // and not only removed from the local table.
    f.acAtualizarExecute();
    EXPECT_EQ(f.tbMensagem.recordCount(), antes - 1);
    EXPECT_FALSE(Localizar(f, pergunta));
    // Ana's UI saw the reply's success and then the delete's, in that order, and nothing else.
    EXPECT_EQ(ana.Mensagens(), "Mensagem enviada com sucesso\nMensagem exclu\xC3\xAD"
                               "da com sucesso\n");

    // A new session for João reads the reply as sent by DRAANA to DRJOAO.
    Sessao joao(office_.url(), "drjoao", "joao", true);
    TfrmMensagem deJoao(joao.dm, joao.ui);
    deJoao.FormCreate();
    ASSERT_TRUE(Localizar(deJoao, resposta)) << joao.Mensagens();
    EXPECT_EQ(deJoao.tbMensagem.fieldByName("Origem").asString(), "DRAANA");
    EXPECT_EQ(deJoao.tbMensagem.fieldByName("Destino").asString(), "DRJOAO");
}

TEST_F(OfficeDemo, ADoctorFindsContactsInTheGeneralBookAndInTheirOwn) {
    Sessao joao(office_.url(), "drjoao", "joao", true);
    TfrmTelefone f(joao.dm, joao.ui);
    f.FormCreate();
    // Only a doctor may choose between the general book and their own.
    EXPECT_TRUE(f.cbLocalPesquisaEnabled);
    f.btnPesquisaTelefoneClick(); // every contact
    ASSERT_GT(f.tbTelefone.recordCount(), 1u) << joao.Mensagens();
    f.tbTelefone.last();
    // The last contact's name and code serve as a known entry to search for.
    const std::string nome = f.tbTelefone.fieldByName("Nome").asString();
    const std::int64_t codigo = f.tbTelefone
                                    .fieldByName("C\xF3"
                                                 "digo")
                                    .asInteger();

    f.edPesquisaTelefone = nome; // the whole name: as a rule one match, opened at once
    f.btnPesquisaTelefoneClick();
    // Names are matched as prefixes, so another contact whose name begins the same way keeps the
    // list open; in that case the contact is picked from the list and fetched with Buscar.
    if (!f.panelTelefoneVisible) {
        ASSERT_TRUE(f.tbTelefone.locate("Nome", nome));
        f.btnBuscarTelefoneClick();
    }
    ASSERT_TRUE(f.panelTelefoneVisible) << joao.Mensagens();
    EXPECT_EQ(f.tbTelefoneAtual.fieldByName("Nome").asString(), nome);
    EXPECT_FALSE(f.tbTelefoneAtual.fieldByName("Fone").asString().empty());
    EXPECT_EQ(f.PanelTelefoneCaption, "Informa\xE7\xF5"
                                      "es do contato: " +
                                          nome);
    EXPECT_GT(codigo, 0);

    // Clears the search; place 1 then switches to the doctor's own book.
    f.acNovaPesquisaExecute();
    f.cbLocalPesquisa = 1;
    f.btnPesquisaTelefoneClick();
    EXPECT_GT(f.tbTelefone.recordCount(), 0u) << joao.Mensagens();
    EXPECT_LT(f.tbTelefone.recordCount(), 100u); // the doctor's own, smaller book
    EXPECT_TRUE(joao.ui.messages.empty()) << joao.Mensagens();
}

TEST_F(OfficeDemo, TheFinanceWindowOpensWithTodaysEntriesTotalsBalancesAndAStatement) {
    Sessao financ(office_.url(), "financ", "financ", false);
    TfrmFinanceiro f(financ.dm, financ.ui);
    const DateTime hoje = ParseDate(testing::GeneratedDemoOffice::kToday);
    // The clock is pinned to the demo office's day plus 0.4 of a day (09:36), so today and
    // tomorrow follow the generated data and not the machine's date.
    f.agora = [hoje] { return DateTime(hoje.days + 0.4); };
    f.FormCreate();
    ASSERT_TRUE(financ.ui.messages.empty()) << financ.Mensagens();
    // The general accounts come first, then the doctors by login name.
    EXPECT_EQ(f.cmMedico.items, (std::vector<std::string>{"<Contas gerais>", "DRAANA", "DRJOAO", "DRPEDRO"}));
    std::vector<std::string> contas;
    for (const auto& no : f.TreeConta.nodes)
        contas.push_back(Cp1252ToUtf8(no.text));
    // The account tree leaves out archived accounts and accounts that belong to a doctor while the
    // general accounts are chosen.
    EXPECT_EQ(contas.front(), "Pagamentos");
    EXPECT_NE(std::find(contas.begin(), contas.end(), "Aluguel"), contas.end());
    EXPECT_EQ(std::find(contas.begin(), contas.end(), "Leasing de equipamento"), contas.end()); // archived
    EXPECT_EQ(std::find(contas.begin(), contas.end(), "Congressos"), contas.end());             // a doctor's

    // Today's and tomorrow's payments, with the open ones the office announces.
    ASSERT_GT(f.tbLancamento.recordCount(), 0u);
    EXPECT_TRUE(f.tbLancamento.locate("Descricao", "Fornecedor de luvas e seringas"));
    EXPECT_EQ(f.tbLancamento.fieldByName("NomeFornecedorCliente").asString().empty(), false);
    // Every entry listed is a payment due today or tomorrow; DatePart drops the time so the day
    // numbers can be compared.
    for (f.tbLancamento.first(); !f.tbLancamento.eof(); f.tbLancamento.next()) {
        const double dia = DatePart(f.tbLancamento.fieldByName("DtVencimento").asDateTime()).days;
        EXPECT_TRUE(dia == hoje.days || dia == hoje.days + 1);
        EXPECT_EQ(f.tbLancamento.fieldByName("TipoLancamento").asString(), "P");
    }
    // The count label has two spaces before the word.
    EXPECT_EQ(f.LabelQuantidadeLancamentos, std::to_string(f.tbLancamento.recordCount()) + "  lan\xE7"
                                                                                           "amento(s)");
    EXPECT_TRUE(f.LabelTotal.starts_with("R$ ")) << f.LabelTotal;
    EXPECT_NE(f.LabelTotalPagar, "R$ 0,00");
    EXPECT_TRUE(f.labelContasHoje.starts_with("Voc\xEA tem ")) << f.labelContasHoje;
    EXPECT_TRUE(f.labelContasAmanha.find("contas para amanh\xE3 R$ ") != std::string::npos)
        << f.labelContasAmanha;
    EXPECT_EQ(f.cmBanco.items, (std::vector<std::string>{"<Todos>", "1|Banco do Brasil|Conta movimento",
                                                         "2|Ita\xFA|Aplica\xE7\xE3o"}));
    // The overall balance is fixed by the generated data.
    EXPECT_EQ(f.cmSaldo.text(), "Saldo geral: R$ 168.715,37");

    // February's statement: credits and debits, and a balance that ends at their difference.
    f.PageVisao = 1;
    // Page 1 shows the statement, and tab 1 must be February, as the month check below requires.
    f.PageVisaoChange();
    f.tabMesesExtrato = 1;
    f.tabMesesExtratoChange();
    ASSERT_GT(f.tbExtrato.recordCount(), 20u) << financ.Mensagens();
    double creditos = 0;
    double debitos = 0;
    double ultimo = 0;
    DateTime anterior;
    // Entries must come in order of payment date, all in February.
    for (f.tbExtrato.first(); !f.tbExtrato.eof(); f.tbExtrato.next()) {
        const DateTime pago = f.tbExtrato.fieldByName("DtPgto").asDateTime();
        EXPECT_GE(pago, anterior);
        EXPECT_EQ(DecodeDate(pago).month, 2);
        anterior = pago;
        creditos += f.tbExtrato.fieldByName("Credito").asFloat();
        debitos += f.tbExtrato.fieldByName("Debito").asFloat();
        ultimo = f.tbExtrato.fieldByName("Saldo").asFloat();
    }
    EXPECT_GT(creditos, 0);
    EXPECT_GT(debitos, 0);
    // The last running balance equals credits minus debits, which holds when the month's balance
    // starts from zero.
    EXPECT_NEAR(ultimo, creditos - debitos, 0.01);

    // A doctor's own accounts, banks and entries.
    f.PageVisao = 0;
    f.PageVisaoChange();
    // Choosing DRJOAO narrows the banks to the doctor's own and lists his entries, such as the
    // congress hotel.
    f.cmMedico.selectText("DRJOAO");
    f.cmMedicoChange();
    EXPECT_EQ(f.cmBanco.items, (std::vector<std::string>{"<Todos>", "4|Bradesco|Conta Dr. Jo\xE3o"}));
    EXPECT_TRUE(f.tbLancamento.locate("Descricao", "Hotel do congresso"));
    EXPECT_TRUE(financ.ui.messages.empty()) << financ.Mensagens();
}

} // namespace
} // namespace orvalis
