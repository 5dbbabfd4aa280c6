#include "ReminderRunServer.h"

#include "core/FileIo.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::ReminderRunServer;

TEST_F(ReminderRunServer, WholeRunSendsLogsAndSummarises) {
    auto frm = Janela();
    ASSERT_EQ(frm->tbSMS.recordCount(), 10u);
    frm->acEnviaSMSExecute();
    EXPECT_EQ(frm->gridResumo, (std::array<std::string, 3>{"Processo finalizado \xE0s 18:30:00 04/03/2026",
                                                           "2 erros", "8 enviadas"}));
    EXPECT_EQ(server.gateway().messages().size(), 8u);
    // One connection for the gateway and one for the shortener, kept open through the run's 20 requests.
    EXPECT_EQ(server.connections(), 2u);
    EXPECT_EQ(frm->edCredito, std::to_string(server.gateway().credits()));
    EXPECT_EQ(frm->BarraProgressoPos, 10);
    EXPECT_TRUE(frm->PanelProgressoVisivel);

    // The log in the order the rows were sent, the two failures with their reasons.
    Table& log = frm->tbEnvio;
    ASSERT_EQ(log.recordCount(), 10u);
    std::vector<std::string> falhas;
    for (log.first(); !log.eof(); log.next()) {
        const std::string texto = log.fieldByName("TextoEnviado").asString();
        EXPECT_NE(texto.find("lembrete em 05/03/2026 as 14:"), std::string::npos) << texto;
        EXPECT_NE(texto.find("Confirme: http://" + server.linksHost() + "/u/"), std::string::npos) << texto;
        EXPECT_EQ(log.fieldByName("QuantidadeCaracteres").asInteger(),
                  static_cast<std::int64_t>(texto.size()));
        if (log.fieldByName("Sucesso").asString() == "N")
            falhas.push_back(log.fieldByName("NomePaciente").asString() + ": " +
                             log.fieldByName("StatusEnvio").asString().substr(0, 6));
    }
    // The landline is never sent; the gateway refuses the fourteen-digit number with its own "Erro: ".
    EXPECT_EQ(falhas, (std::vector<std::string>{"Paciente 3 Silva: N\xFAmero", "Paciente 6 Silva: Erro: "}));
    EXPECT_EQ(server.gateway().messages()[0].sender, "DRAMARIA-501");
    EXPECT_EQ(server.gateway().messages()[0].receiver, "11998765411");
    EXPECT_EQ(Coluna(frm->tbSMS, "SucessoString"),
              (std::vector<std::string>{"Sim", "N\xE3o", "Sim", "Sim", "Sim", "Sim", "Sim", "Sim", "N\xE3o",
                                        "Sim"}));

    // The gateway's own record of the run, as the delivery report reads it: each reminder under its
    // agenda and appointment code.
    std::vector<std::size_t> shown;
    frm->mostrarRelatorio = [&shown](Table& t) { shown.push_back(t.recordCount()); };
    frm->cmInicioRelatorio = EncodeDate(2000, 1, 1);
    frm->cmFimRelatorio = EncodeDate(2099, 12, 31);
    frm->acRelatorioExecute();
    EXPECT_EQ(shown, std::vector<std::size_t>{8});
    EXPECT_TRUE(frm->tbRelatorioSMS.locate("Sender", "DRAMARIA-501"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(ReminderRunServer, LogFileHoldsEveryRunUntilTheLogIsCleared) {
    auto frm = Janela();
    frm->acEnviaSMSExecute();
    ui.confirmAnswers = {true}; // the eight sent go again
    frm->acEnviaSMSExecute();
    Table duas;
    EXPECT_EQ(LogLido(duas, logPath()).recordCount(), 20u);
    ASSERT_GE(duas.fieldCount(), 21u);
    const std::vector<std::string> campos = {"DataHoraEnvio",
                                             "NomeAgenda",
                                             "NomePaciente",
                                             "TelefoneEnviado",
                                             "TextoEnviado",
                                             "StatusEnvio",
                                             "Sucesso",
                                             "Data",
                                             "Hora",
                                             "NomeMedico",
                                             "CodPaciente",
                                             "CodAgendamento",
                                             "NomeConvenio",
                                             "Telefone",
                                             "Telefone2",
                                             "Tipo",
                                             "PacienteConfirmado",
                                             "Atendente",
                                             "Observacao",
                                             "Especialidade",
                                             "TipoEnviada"};
    for (std::size_t i = 0; i < campos.size(); ++i)
        EXPECT_EQ(duas.field(i).name(), campos[i]);
    const std::string arquivo = ReadFileBytes(logPath());
    EXPECT_NE(arquivo.find("\r\n\"04/03/2026 18:30:00\",\"DRAMARIA\",\"Paciente 1 Silva\",\"11998765411\","),
              std::string::npos)
        << arquivo.substr(0, 2000);

    frm->acLimpaLogExecute();
    EXPECT_EQ(frm->tbEnvio.recordCount(), 0u);
    EXPECT_EQ(LogLido(duas, logPath()).recordCount(), 20u) << "clearing leaves the file alone";
    // The third run sends the two that failed alone; the file it writes keeps the records of the
    // eight already sent, though the log in memory no longer holds them.
    ui.confirmAnswers = {false};
    frm->acEnviaSMSExecute();
    ASSERT_FALSE(ui.questions.empty());
    EXPECT_EQ(ui.questions.back().text, "8 agendamentos j\xE1 receberam o lembrete. Enviar de novo?");
    EXPECT_EQ(server.gateway().messages().size(), 16u);
    Table terceira;
    std::vector<std::string> marcas = Coluna(LogLido(terceira, logPath()), "Sucesso");
    std::sort(marcas.begin(), marcas.end());
    EXPECT_EQ(marcas, (std::vector<std::string>{"N", "N", "S", "S", "S", "S", "S", "S", "S", "S"}));
}

TEST_F(ReminderRunServer, FailedRemindersAreFoundInTheLogAndOnlyTheyAreSentAgain) {
    // The first run meets a gateway that answers with a broken page: nothing goes out.
    opcoes.FindItem("Chave")->value = "FALHA-NAOXML";
    Janela()->acEnviaSMSExecute();
    EXPECT_EQ(server.gateway().messages().size(), 0u);

    // Another day's window: the list, the last log, the marks, and a run over the errors alone.
    opcoes.FindItem("Chave")->value = "DEMO";
    auto frm = Janela();
    frm->acCarregarUltimoLogExecute();
    ASSERT_EQ(frm->tbEnvio.recordCount(), 10u);
    EXPECT_EQ(Coluna(frm->tbEnvio, "SucessoString"), std::vector<std::string>(10, "N\xE3o"));
    EXPECT_EQ(Coluna(frm->tbEnvio, "StatusEnvio")[0], "Resposta inv\xE1lida do gateway de SMS");
    frm->acMarcaAgendamentosErroLogExecute();
    EXPECT_EQ(ui.texts().back(), "10 registros foram marcados");
    frm->cbSMSMostrarErros = true;
    frm->cbSMSMostrarErrosClick();
    ui.confirmAnswers = {true, true}; // each run over the filtered list asks first
    frm->acEnviaSMSExecute();
    EXPECT_EQ(frm->gridResumo[1], "2 erros");
    EXPECT_EQ(frm->gridResumo[2], "8 enviadas");
    EXPECT_EQ(server.gateway().messages().size(), 8u);
    EXPECT_EQ(frm->tbSMS.recordCount(), 2u);

    // A new run over the filtered list tries the two errors alone.
    frm->acEnviaSMSExecute();
    EXPECT_EQ(frm->gridResumo[1], "2 erros");
    EXPECT_EQ(frm->gridResumo[2], "0 enviadas");
    EXPECT_EQ(server.gateway().messages().size(), 8u);
    EXPECT_EQ(frm->tbEnvio.recordCount(), 10u + 10u + 2u);

    // A third day's window: each appointment's newest record decides, so the eight whose failure a
    // later run mended are marked sent and a run over the errors leaves them alone.
    auto terceira = Janela();
    terceira->acCarregarUltimoLogExecute();
    terceira->acMarcaAgendamentosErroLogExecute();
    EXPECT_EQ(Coluna(terceira->tbSMS, "SucessoString"),
              (std::vector<std::string>{"Sim", "N\xE3o", "Sim", "Sim", "Sim", "Sim", "Sim", "Sim", "N\xE3o",
                                        "Sim"}));
    terceira->cbSMSMostrarErros = true;
    terceira->cbSMSMostrarErrosClick();
    ui.confirmAnswers = {true};
    terceira->acEnviaSMSExecute();
    EXPECT_EQ(terceira->gridResumo[2], "0 enviadas");
    EXPECT_EQ(Recebidas(), std::vector<std::size_t>(8, 1));
}

TEST_F(ReminderRunServer, GatewayFailuresAreLoggedPerRowAndTheRunCompletes) {
    struct Case {
        std::string chave;
        std::string status;
        std::size_t received; // messages the gateway carried out
        std::deque<bool> respostas = {};
    };
    const std::vector<Case> cases = {
        {"OUTRA", "Erro: chave de acesso inv\xE1lida", 0},
        {"FALHA-CREDITO",
         "Erro: cr\xE9"
         "ditos insuficientes",
         0,
         {true}}, // a balance of 0: asked, and sent anyway
        {"FALHA-NAOXML", "Resposta inv\xE1lida do gateway de SMS", 0},
        {"FALHA-QUEDA", "", 8}, // carried out, but the answer was cut: the office cannot know
    };
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chave);
        opcoes.FindItem("Chave")->value = c.chave;
        ui.confirmAnswers = c.respostas;
        auto frm = Janela();
        frm->acEnviaSMSExecute();
        EXPECT_EQ(frm->gridResumo[1], "10 erros");
        EXPECT_EQ(frm->gridResumo[2], "0 enviadas");
        frm->tbEnvio.first();
        if (!c.status.empty()) {
            EXPECT_EQ(frm->tbEnvio.fieldByName("StatusEnvio").asString(), c.status);
        } else {
            EXPECT_FALSE(frm->tbEnvio.fieldByName("StatusEnvio").asString().empty());
        }
        EXPECT_EQ(server.gateway().messages().size() - before, c.received);
        before = server.gateway().messages().size();
        EXPECT_TRUE(frm->acEnviaSMS.enabled);
        Table log;
        EXPECT_EQ(LogLido(log, logPath()).recordCount(), 10u);
    }
}

} // namespace
} // namespace orvalis
