// The phone book and the messages against the generated demo office, through the running relay service.
#include "core/Cp1252.h"
#include "support/GeneratedDemoOffice.h"
#include "support/ScriptedUi.h"
#include "views/office/TfrmMensagem.h"
#include "views/office/TfrmTelefone.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

// One user logged in to the demo office, with the reference tables loaded.
struct Sessao {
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
    std::string Mensagens() const {
        std::string out;
        for (const auto& m : ui.messages)
            out += Cp1252ToUtf8(m.text) + "\n";
        return out;
    }

    testing::ScriptedUi ui;
    LoginState login;
    TdmArquivo dm;
};

// Moves to the message with this text; false when the list has none.
bool Localizar(TfrmMensagem& f, const std::string& texto) {
    return f.tbMensagem.locate("Mensagem", texto);
}

class OfficeDemo : public ::testing::Test {
protected:
    testing::GeneratedDemoOffice office_;
};

TEST_F(OfficeDemo, AMessageSentByOneUserIsReadAnsweredAndDeletedByAnother) {
    const std::string pergunta = "Pode encaixar a Sra. Concei\xE7\xE3o amanh\xE3?";
    const std::string resposta = "Sim, \xE0s 11h.";
    {
        Sessao joao(office_.url(), "drjoao", "joao", true);
        TfrmMensagem f(joao.dm, joao.ui);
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
    EXPECT_EQ(oferecido, "DRJOAO");

    const std::size_t antes = f.tbMensagem.recordCount();
    ana.ui.confirmAnswers = {true};
    ASSERT_TRUE(Localizar(f, pergunta));
    f.acExcluirExecute();
    EXPECT_EQ(f.tbMensagem.recordCount(), antes - 1);
    f.acAtualizarExecute();
    EXPECT_EQ(f.tbMensagem.recordCount(), antes - 1);
    EXPECT_FALSE(Localizar(f, pergunta));
    EXPECT_EQ(ana.Mensagens(), "Mensagem enviada com sucesso\nMensagem exclu\xC3\xAD"
                               "da com sucesso\n");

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
    EXPECT_TRUE(f.cbLocalPesquisaEnabled);
    f.btnPesquisaTelefoneClick(); // every contact
    ASSERT_GT(f.tbTelefone.recordCount(), 1u) << joao.Mensagens();
    f.tbTelefone.last();
    const std::string nome = f.tbTelefone.fieldByName("Nome").asString();
    const std::int64_t codigo = f.tbTelefone
                                    .fieldByName("C\xF3"
                                                 "digo")
                                    .asInteger();

    f.edPesquisaTelefone = nome; // the whole name: as a rule one match, opened at once
    f.btnPesquisaTelefoneClick();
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

    f.acNovaPesquisaExecute();
    f.cbLocalPesquisa = 1;
    f.btnPesquisaTelefoneClick();
    EXPECT_GT(f.tbTelefone.recordCount(), 0u) << joao.Mensagens();
    EXPECT_LT(f.tbTelefone.recordCount(), 100u); // the doctor's own, smaller book
    EXPECT_TRUE(joao.ui.messages.empty()) << joao.Mensagens();
}

} // namespace
} // namespace orvalis
