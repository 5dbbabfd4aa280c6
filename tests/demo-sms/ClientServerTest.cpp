/*
 * Drives the SMS window TfrmSMS against a RunningSms demo server over HTTPS. The tests cover
 * balance reads, sends, detailed reports, short links that redirect to confirmation pages, the
 * test panel, and failures triggered by the gateway key. The ClientServer fixture builds the
 * window over a TdmArquivo backed by a FakeRelay and a TdlgOpcoes whose items Chave, DDDPadrao and
 * EncurtaURL the tests change between calls. window() builds further windows with another CA file
 * or total timeout, all aimed at the same server. ClientServerFaults rebuilds the window with a
 * 500 ms total timeout against a server slowed to 3000 ms, so slow answers time out in the client.
 */
#include "RunningSms.h"
#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "remote/RemoteError.h"
#include "shell/TdlgOpcoes.h"
#include "sms/Celular.h"
#include "sms/MessageRules.h"
#include "sms/TfrmSMS.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"
#include "support/Wine.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace orvalis {
namespace {

using testing::RunningSms;
using testing::ScriptedUi;

// The SMS window of office AB1234 talking to a running demo server over real HTTPS.
class ClientServer : public ::testing::Test {
protected:
    // Options pass straight to the server, so a subclass can ask for a slow server. The body runs
    // after every member is built, so opcoes exists when its items are set and window can read the
    // server's hosts and CA file.
    explicit ClientServer(demo::SmsGatewayOptions options = {}) : server(std::move(options)) {
        login.NS = "AB1234";
        opcoes.FindItem("Chave")->value = "DEMO";
        opcoes.FindItem("DDDPadrao")->value = "11";
        frm = window(server.caFile(), std::chrono::milliseconds(5000));
    }
    std::unique_ptr<TfrmSMS> window(const std::string& caFile, std::chrono::milliseconds total) {
        // connectTimeout stays at 5 s while the total varies, so a slow answer runs into the total
        // timeout rather than the connect one.
        const HttpGetOptions http{
            .caFile = caFile, .connectTimeout = std::chrono::milliseconds(5000), .totalTimeout = total};
        // The gateway and the shortener share one host, while short links and confirmation pages
        // use the links host. Both HTTP getters are built from the same options.
        return std::make_unique<TfrmSMS>(dm, opcoes,
                                         SmsServidores{.gateway = server.host(),
                                                       .encurtador = server.host(),
                                                       .linkCurto = server.linksHost(),
                                                       .confirmacao = server.linksHost(),
                                                       .arquivoCA = caFile},
                                         MakeCurlHttpGet(http), MakeCurlHttpGet(http), server.folder());
    }

    RunningSms server;
    ScriptedUi ui;
    LoginState login;
    // The relay behind dm is a FakeRelay, so only the SMS traffic goes to a real server.
    TdmArquivo dm{ui, login,
                  std::make_unique<ServicosSoap>(RelayEndpoint{}, std::make_unique<testing::FakeRelay>())};
    Table tbConta;
    TdlgOpcoes opcoes{tbConta, ui, "/nonexistent/"};
    std::unique_ptr<TfrmSMS> frm;
};

TEST_F(ClientServer, BalanceSendAndReportGoOverHttps) {
    // The expected balances show the demo gateway starting at 1000 credits and one send costing
    // one: 1000 before the send and 999 after it.
    frm->acAtualizaCreditoExecute();
    EXPECT_EQ(frm->edCredito, "1000");

    // The local number is given without an area code; the gateway records it as 11987654321,
    // normalised with the default area code 11.
    const std::string status =
        frm->EnviarSMS("DRJOAO-123", NormalizarCelular("8765-4321", "11"), "Ol\xE1 & at\xE9 +1 %41\r\nfim");
    EXPECT_TRUE(EnviadoComSucesso(status)) << status;
    const auto messages = server.gateway().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].sender, "DRJOAO-123");
    EXPECT_EQ(messages[0].receiver, "11987654321");
    // The recorded content differs from the given text in encoding, and its percent sequence has
    // been resolved, which checks the client's escaping of &, + and % end to end.
    EXPECT_EQ(messages[0].content, "Ol\xC3\xA1 & at\xC3\xA9 +1 A\r\nfim");

    frm->acAtualizaCreditoExecute();
    EXPECT_EQ(frm->edCredito, "999");

    // The report is fetched through the window's own HTTP getter for today only, so it lists the
    // send made above.
    const std::string report = frm->HTTPSMS().get(frm->UrlRelatorioDetalhado(Today(), Today()));
    EXPECT_NE(report.find("<Sender>DRJOAO-123</Sender>"), std::string::npos) << report;
    EXPECT_NE(report.find("<Receiver>11987654321</Receiver>"), std::string::npos) << report;
    // waitDepth back at 0 means that every wait the window began was also ended.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(ClientServer, AShortLinkInTheReminderLeadsToTheConfirmationPage) {
    opcoes.FindItem("EncurtaURL")->value = "S";
    const LinhaSMS linha{.NomeAgenda = "DRJOAO",
                         .CodAgendamento = 123,
                         .Data = Today(),
                         .HoraEx = "14:30",
                         .NomeMedico = "Dra. Ana Lima",
                         .NomePaciente = "Jos\xE9",
                         .Especialidade = ""};
    // With EncurtaURL set to S, the placeholder becomes a short link on the links host.
    const std::string texto = frm->MontarTextoEnvio("Confirme em @CONFIRMACAOCANCELA", "11987654321", linha);
    const std::string prefix = "Confirme em http://" + server.linksHost() + "/u/";
    ASSERT_EQ(texto.substr(0, prefix.size()), prefix) << texto;

    httplib::Client links("http://" + server.linksHost());
    // httplib does not follow redirects by default, so the 302 and its Location can be checked
    // before the page itself is fetched.
    const auto redirect = links.Get(texto.substr(texto.find("/u/")));
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->status, 302);
    const std::string full = "http://" + server.linksHost() + "/agconfirma/1234/DRJOAO/123-60/11987654321";
    EXPECT_EQ(redirect->get_header_value("Location"), full);
    const auto page = links.Get(full.substr(full.find("/agconfirma/")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

// The three links of one message are shortened together, each on a connection of its own, and each short
// link leads to its own page.
TEST_F(ClientServer, TheThreeLinksOfAMessageAreShortenedTogetherEachToItsOwnPage) {
    opcoes.FindItem("EncurtaURL")->value = "S";
    const LinhaSMS linha{.NomeAgenda = "DRJOAO",
                         .CodAgendamento = 123,
                         .Data = Today(),
                         .HoraEx = "14:30",
                         .NomeMedico = "",
                         .NomePaciente = "",
                         .Especialidade = ""};
    const std::string texto = frm->MontarTextoEnvio(
        "S @CONFIRMACAOSIMPLES C @CONFIRMACAOCANCELA E @CONFIRMACAOEXCLUSAO", "11987654321", linha);
    const std::string base = "http://" + server.linksHost() + "/agconfirma/1234/DRJOAO/";
    httplib::Client links("http://" + server.linksHost());
    std::vector<std::string> targets;
    // Each short link runs up to the next space. The last one ends the text, so find returns npos
    // and substr takes the rest.
    for (std::size_t at = texto.find("/u/"); at != std::string::npos; at = texto.find("/u/", at + 1)) {
        const auto redirect = links.Get(texto.substr(at, texto.find(' ', at) - at));
        ASSERT_TRUE(redirect);
        targets.push_back(redirect->get_header_value("Location"));
    }
    // Targets follow the order of the placeholders. The simple link carries only the code, cancel
    // adds -60 and the phone, and exclusion adds EXC=S.
    EXPECT_EQ(targets, (std::vector<std::string>{base + "123", base + "123-60/11987654321",
                                                 base + "123-60/11987654321/EXC=S"}))
        << texto;
    EXPECT_EQ(server.connections(), 3u); // the three shortenings at once; nothing else asked yet
}

TEST_F(ClientServer, TheTestPanelSendsAndReportsTheGatewaysRefusal) {
    // The number is typed with punctuation and reaches the gateway as 11987654321.
    frm->edNumeroTeste = "(11) 98765-4321";
    // A text starting with @ goes out as a short link, as the recorded content shows. FALHA-RECUSA
    // in the second link makes the shortener refuse it.
    frm->MemoMensagemTeste = "@www.exemplo.com.br/x";
    frm->btTesteClick();
    frm->MemoMensagemTeste = "@www.exemplo.com.br/FALHA-RECUSA";
    frm->btTesteClick();
    // The failing key comes last because it stays set for any later call; the gateway answers it
    // with a credit error.
    opcoes.FindItem("Chave")->value = "FALHA-CREDITO";
    frm->MemoMensagemTeste = "Oi";
    frm->btTesteClick();
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                              "SMS enviado com sucesso para o numero: 11987654321",
                              "Erro ao encurtar URL: URL recusada pelo servi\xE7o",
                              "Erro ao enviar SMS: Erro: cr\xE9"
                              "ditos insuficientes",
                          }));
    // Only the first press reached the gateway: the refused shortening stopped the second, and the
    // credit error the third.
    const auto messages = server.gateway().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].sender, "Zuq");
    EXPECT_EQ(messages[0].content.substr(0, 7 + server.linksHost().size() + 3),
              "http://" + server.linksHost() + "/u/");
}

// Faults ordered through the gateway key, each against a send and a balance.
class ClientServerFaults : public ClientServer {
protected:
    // A server delay of 3000 ms against a 500 ms client total makes FALHA-LENTO time out; the
    // window built by the base constructor is replaced.
    ClientServerFaults() : ClientServer({.slow = std::chrono::milliseconds(3000)}) {
        frm = window(server.caFile(), std::chrono::milliseconds(500));
    }
};

TEST_F(ClientServerFaults, EachFailureOfASendBecomesItsStatusAndOfABalanceReachesTheCaller) {
    struct Case {
        const char* key;
        std::string status;                 // the start of the send's status
        std::optional<std::string> credito; // the balance box, or nothing when the balance throws
        std::string otherStatus = {};       // as another TLS library tells the same failure
    };
    // The keys are tried in this order on the same window, each set before its send and its
    // balance read.
    const Case cases[] = {
        {"OUTRA", "Erro: chave de acesso inv\xE1lida", "Erro: chave de acesso inv\xE1lida"},
        {"FALHA-CREDITO",
         "Erro: cr\xE9"
         "ditos insuficientes",
         "0"},
        {"FALHA-LENTO", "Tempo esgotado aguardando o servidor (0,5s)", std::nullopt},
        // A connection cut in the middle of the answer: Schannel (Windows) reports the cut itself.
        {"FALHA-QUEDA", "Resposta incompleta do servidor", std::nullopt,
         "Falha ao receber a resposta do servidor"},
        {"FALHA-NAOXML", "Resposta inv\xE1lida do gateway de SMS", std::nullopt},
    };
    for (const Case& c : cases) {
        opcoes.FindItem("Chave")->value = c.key;
        const std::string status = frm->EnviarSMS("Zuq", "11987654321", "x");
        // A status passes if it starts with the expected text or, when one is given, with the
        // alternative text that another TLS library reports.
        const bool expected =
            status.starts_with(c.status) || (!c.otherStatus.empty() && status.starts_with(c.otherStatus));
        EXPECT_TRUE(expected) << c.key << ": " << status;
        EXPECT_FALSE(EnviadoComSucesso(status)) << c.key;
        // The box is first set to a marker, so a throwing balance read can be shown to leave it
        // untouched.
        frm->edCredito = "antes";
        if (c.credito) {
            EXPECT_TRUE(frm->LerSaldoCreditos()) << c.key;
            EXPECT_EQ(frm->edCredito, *c.credito) << c.key;
        } else {
            EXPECT_THROW(frm->LerSaldoCreditos(), RemoteError) << c.key;
            EXPECT_EQ(frm->edCredito, "antes") << c.key;
        }
    }
    // The slow and the dropped answers come after the gateway has sent: the client cannot tell.
    EXPECT_EQ(server.gateway().messages().size(), 2u);
}

TEST_F(ClientServerFaults, AShorteningThatFailsOtherwiseThanByRefusalReachesTheCaller) {
    std::string erro;
    std::string link;
    // Dropped and slow answers throw, but a non-XML answer from the shortener is treated as no
    // link, and erro and link stay empty.
    EXPECT_THROW(frm->EncurtarURL("http://x/FALHA-QUEDA", Today(), erro, link), RemoteError);
    EXPECT_THROW(frm->EncurtarURL("http://x/FALHA-LENTO", Today(), erro, link), RemoteError);
    frm->EncurtarURL("http://x/FALHA-NAOXML", Today(), erro, link);
    EXPECT_EQ(erro, "");
    EXPECT_EQ(link, "");
}

TEST_F(ClientServer, AServerWhoseCertificateIsNotTrustedIsNeverAsked) {
    RunningSms other;
    // First a CA file from another server, then no CA file, so that the system store is used.
    for (const std::string& caFile : {other.caFile(), std::string()}) {
        // Wine's Schannel checks no chain against the system's store; with a CA file it does.
        if (caFile.empty() && testing::RunningUnderWine()) continue;
        auto untrusting = window(caFile, std::chrono::milliseconds(5000));
        try {
            untrusting->LerSaldoCreditos();
            ADD_FAILURE() << "balance read with CA file '" << caFile << "'";
        } catch (const RemoteError& error) {
            // 37 bytes is the length of the expected prefix in the code page, so only the start of
            // the message is compared.
            EXPECT_EQ(std::string(error.what()).substr(0, 37), "Certificado do servidor n\xE3o confi\xE1vel")
                << error.what();
        }
        // Unlike the balance read, a send reports failure through its status rather than throwing.
        const std::string status = untrusting->EnviarSMS("Zuq", "11987654321", "x");
        EXPECT_FALSE(EnviadoComSucesso(status)) << status;
    }
    // A CA file path that does not exist also makes the balance read throw.
    const auto missing = window(server.folder() + "nao-existe.pem", std::chrono::milliseconds(5000));
    EXPECT_THROW(missing->LerSaldoCreditos(), RemoteError);
    // None of the untrusting or misconfigured windows reached the gateway.
    EXPECT_TRUE(server.gateway().messages().empty());
}

} // namespace
} // namespace orvalis
