// Every reminder of a list reaches its patient once: not lost to the grid's filter or to a shortener
// that is down, not sent twice by a second run, whatever starts it. Counted at the demo gateway.
#include "ReminderRunServer.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::ReminderRunServer;

const std::vector<std::size_t> kUmaCada(8, 1);

class RemindersOnce : public ReminderRunServer {
protected:
    void AgendarPara1830() {
        WriteSetting(SettingsPath(folder()), "SMS", "AtivarAgendaEnvio", "S");
        WriteSetting(SettingsPath(folder()), "SMS", "AgendaHora", "18:30");
    }
};

TEST_F(RemindersOnce, AutomaticRunWithTheErrorFilterTickedSendsEveryRow) {
    AgendarPara1830();
    auto frm = Janela();
    frm->cbSMSMostrarErros = true;
    frm->cbSMSMostrarErrosClick();
    EXPECT_EQ(frm->tbSMS.recordCount(), 0u); // nothing has failed yet: the grid shows no row
    frm->TimerAgendaEnvioTimer();
    EXPECT_EQ(Recebidas(), kUmaCada);
    EXPECT_EQ(frm->gridResumo[1], "2 erros");
    EXPECT_EQ(frm->gridResumo[2], "8 enviadas");
    EXPECT_EQ(frm->tbSMS.recordCount(), 2u); // the grid goes on showing what failed
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(RemindersOnce, NoSecondRunSendsAReminderAgain) {
    auto frm = Janela();
    frm->acEnviaSMSExecute();
    ASSERT_EQ(Recebidas(), kUmaCada);

    // The button pressed twice: asked once, No by default, and nothing goes.
    ui.confirmAnswers = {false};
    frm->acEnviaSMSExecute();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "8 agendamentos j\xE1 receberam o lembrete. Enviar de novo?");
    EXPECT_TRUE(ui.questions[0].defaultNo);
    EXPECT_EQ(frm->gridResumo[1], "2 erros"); // the two that cannot go are tried again
    EXPECT_EQ(frm->gridResumo[2], "0 enviadas; 8 j\xE1 enviadas antes");
    EXPECT_EQ(Recebidas(), kUmaCada);

    // The automatic run of another window, then again after unticking and reticking "Ativado".
    AgendarPara1830();
    auto outra = Janela();
    outra->TimerAgendaEnvioTimer();
    EXPECT_EQ(outra->gridResumo[2], "0 enviadas; 8 j\xE1 enviadas antes");
    outra->cbAtivarAgendaEnvio = false;
    outra->cbAtivarAgendaEnvioClick();
    outra->cbAtivarAgendaEnvio = true;
    outra->cbAtivarAgendaEnvioClick();
    outra->TimerAgendaEnvioTimer();
    EXPECT_EQ(outra->LabelUltimoEnvio, "\xDAltimo envio \xE0s 18:30 em 04/03/2026");
    EXPECT_EQ(outra->gridResumo[2], "0 enviadas; 8 j\xE1 enviadas antes");
    EXPECT_EQ(ui.questions.size(), 1u);

    // A third window still finds them, though the automatic runs sent nothing themselves.
    ui.confirmAnswers = {false};
    Janela()->acEnviaSMSExecute();
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(Recebidas(), kUmaCada);
    EXPECT_EQ(server.gateway().messages().size(), 8u);
}

TEST_F(RemindersOnce, ResendingOnPurposeSendsOnce) {
    auto frm = Janela();
    frm->acEnviaSMSExecute();
    ui.confirmAnswers = {true};
    frm->acEnviaSMSExecute();
    EXPECT_EQ(Recebidas(), std::vector<std::size_t>(8, 2));
    EXPECT_EQ(frm->gridResumo[2], "8 enviadas");
}

// A shortener that answers with an error, refuses the connection, hangs or fails with HTTP 500.
struct Encurtador {
    const char* nome;
    const char* confirmacao; // a marker in the link to shorten makes the demo fail that way
    bool semServidor;        // the shortener's port has nobody listening
    std::size_t pedidos;     // requests that reach the shortener in the run
    const char* motivo;      // the start of the reason the status gives
};

void PrintTo(const Encurtador& c, std::ostream* out) {
    *out << c.nome;
}

class ShortenerDown : public ReminderRunServer, public ::testing::WithParamInterface<Encurtador> {
protected:
    ShortenerDown() : ReminderRunServer({.slow = std::chrono::milliseconds(5000)}) {}
};

TEST_P(ShortenerDown, EveryMessageGoesWithItsFullLinkAndAFailureIsWaitedForOnce) {
    const Encurtador& c = GetParam();
    confirmacao = c.confirmacao;
    if (c.semServidor) encurtador = "127.0.0.1:1";
    tempoEncurtador = std::chrono::milliseconds(400);
    auto frm = Janela();
    frm->acEnviaSMSExecute();
    EXPECT_EQ(Recebidas(), kUmaCada);
    EXPECT_EQ(frm->gridResumo[2], "8 enviadas");
    EXPECT_EQ(server.gateway().shortenings(), c.pedidos);
    frm->tbEnvio.first();
    EXPECT_NE(frm->tbEnvio.fieldByName("TextoEnviado")
                  .asString()
                  .find("Confirme: http://" + std::string(c.confirmacao) + "/agconfirma/1234/"),
              std::string::npos);
    const std::string status = frm->tbEnvio.fieldByName("StatusEnvio").asString();
    EXPECT_EQ(status.rfind("Mensagem enviada com sucesso", 0), 0u) << status;
    EXPECT_NE(status.find(" (link n\xE3o encurtado: " + std::string(c.motivo)), std::string::npos) << status;
}

INSTANTIATE_TEST_SUITE_P(
    Shortener, ShortenerDown,
    ::testing::Values(
        // An error answer is the shortener's word on one URL: every link is asked for.
        Encurtador{"answersAnError", "FALHA-RECUSA.test", false, 10, "URL recusada pelo servi\xE7o"},
        Encurtador{"refusesTheConnection", "conf.test", true, 0, ""},
        Encurtador{"hangs", "FALHA-LENTO.test", false, 1, ""},
        Encurtador{"answers500", "FALHA-500.test", false, 1, "O servidor respondeu com o erro HTTP 500"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The test panel and a run with a key and a URL that hold what a URL cannot carry as they are.
class OddInput : public ReminderRunServer {
protected:
    OddInput() : ReminderRunServer({.apiKey = "DEMO \xC3\x87/1#"}) {
        opcoes.FindItem("Chave")->value = "DEMO \xC7/1#";
    }
};

TEST_F(OddInput, KeyBlankMessageAndUrlToShortenReachTheGatewayAsTyped) {
    auto frm = Janela();
    EXPECT_EQ(frm->edCredito, "1000"); // the balance read as the window opened
    EXPECT_TRUE(ui.messages.empty());

    frm->edNumeroTeste = "(11) 98765-4321";
    frm->MemoMensagemTeste = " \r\n  \r\n";
    frm->btTesteClick();
    frm->MemoMensagemTeste = "@http://x.test/a b#c";
    frm->btTesteClick();
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Mensagem vazia: nada foi enviado",
                                                    "SMS enviado com sucesso para o numero: 11987654321"}));
    const auto messages = server.gateway().messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string prefixo = "http://" + server.linksHost() + "/u/";
    ASSERT_EQ(messages[0].content.rfind(prefixo, 0), 0u) << messages[0].content;
    EXPECT_EQ(server.gateway().handle("/u/" + messages[0].content.substr(prefixo.size())).location,
              "http://x.test/a b#c");

    frm->acEnviaSMSExecute();
    EXPECT_EQ(Recebidas(), kUmaCada);
}

// Three reminders of more than 160 characters, two credits each, against a balance of 5.
class ShortBalance : public ReminderRunServer {
protected:
    ShortBalance() : ReminderRunServer({.credits = 5}) {
        opcoes.FindItem("TEXTOENVIO")->value = "Ola @PRIMEIRONOMEPACIENTE, " + std::string(150, '.');
        rows.resize(3);
    }
};

TEST_F(ShortBalance, TheRunShowsItsCostAndAsksBeforeSendingWhatTheBalanceCannotPay) {
    auto frm = Janela();
    ui.confirmAnswers = {false};
    frm->acEnviaSMSExecute();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "O saldo de 5 cr\xE9"
                                    "ditos n\xE3o basta para as 3 mensagens (6 cr\xE9"
                                    "ditos): s\xF3 2 ser\xE3o enviadas. Enviar assim mesmo?");
    EXPECT_EQ(frm->PrevisaoEnvio, "3 mensagens, 6 cr\xE9"
                                  "ditos; saldo 5 cr\xE9"
                                  "ditos; saldo insuficiente, 2 ser\xE3o enviadas");
    EXPECT_EQ(frm->gridResumo[0], "Cancelado");
    EXPECT_EQ(server.gateway().messages().size(), 0u);

    ui.confirmAnswers = {true};
    frm->acEnviaSMSExecute();
    EXPECT_EQ(server.gateway().messages().size(), 2u);
    EXPECT_EQ(frm->gridResumo[1], "1 erros");
    EXPECT_EQ(frm->gridResumo[2], "2 enviadas");
    ASSERT_EQ(frm->tbEnvio.recordCount(), 3u);
    EXPECT_EQ(Coluna(frm->tbEnvio, "StatusEnvio").back(), "Erro: cr\xE9"
                                                          "ditos insuficientes");

    // The automatic run has nobody to ask: it tries the one left, and shows what it cost.
    WriteSetting(SettingsPath(folder()), "SMS", "AtivarAgendaEnvio", "S");
    WriteSetting(SettingsPath(folder()), "SMS", "AgendaHora", "18:30");
    auto automatica = Janela();
    automatica->TimerAgendaEnvioTimer();
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(automatica->PrevisaoEnvio, "1 mensagens, 2 cr\xE9"
                                         "ditos; saldo 1 cr\xE9"
                                         "ditos; saldo insuficiente, 0 ser\xE3o enviadas");
    EXPECT_EQ(automatica->gridResumo[1], "1 erros");
    EXPECT_EQ(server.gateway().messages().size(), 2u);
}

} // namespace
} // namespace orvalis
