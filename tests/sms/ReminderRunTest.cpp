/*
 * Drives the SMS reminder window end to end against an in-memory gateway and URL shortener. The
 * cycle covers choosing agendas, preparing the appointment list, sending, cancelling, the send log
 * file, marking rows from that log, and the daily schedule. Janela builds a new window on every
 * call and hands it two RoutedHttpGet objects whose answers go back through the fixture's
 * gatewayAnswer and shortenerAnswer, so a test can change the replies after the window exists. The
 * window reads the time through agora from the fixture's relogio, so schedule tests move time by
 * assigning that field. Preparada adds the prepare step, which fills tbSMS before any send.
 */
#include "core/Cancellation.h"
#include "core/DateTime.h"
#include "core/FileIo.h"
#include "data/CsvTableFile.h"
#include "remote/RemoteError.h"
#include "shell/Settings.h"
#include "sms/TfrmSMS.h"
#include "support/OwnerOnly.h"
#include "support/SmsOffice.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::SmsOffice;

// A gateway or shortener in memory that answers by URL, so a run of any length needs no script.
class RoutedHttpGet : public HttpGet {
public:
    // The URL is stored before the answer is computed, so requests whose answer throws are still
    // counted.
    std::string get(const std::string& url) override {
        urls.push_back(url);
        return answer(url);
    }
    std::function<std::string(const std::string&)> answer;
    std::vector<std::string> urls;

    // Counts matching URLs, not occurrences, so one URL containing the part twice adds one.
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& u : urls)
            n += u.find(part) != std::string::npos;
        return n;
    }
};

std::string Xml(const std::string& text) {
    return "<?xml version=\"1.0\"?><r>" + text + "</r>";
}

// The SMS window of office AB1234 at 09:00 on 04/03/2026 with a gateway that accepts every message and a
// shortener that gives code "abc".
class ReminderRun : public ::testing::Test, public SmsOffice {
protected:
    // Defaults for every test: shortening off and a template with patient, date and time
    // placeholders. The gateway reports a balance of 500 and numbers each accepted send. The four
    // rows are two plain mobiles, a landline (3333-4444), a mobile with its area code written, and
    // one whose time is MM:MM.
    ReminderRun() {
        opcoes.FindItem("Chave")->value = "CHAVE1";
        opcoes.FindItem("EncurtaURL")->value = "N";
        opcoes.FindItem("TEXTOENVIO")->value = "Lembrete @NOMEPACIENTE em @DATA as @HORA.";
        gatewayAnswer = [this](const std::string& url) {
            if (url.find("/balance") != std::string::npos) return Xml("500");
            return Xml("Mensagem enviada com sucesso (id " + std::to_string(++sent) + ")");
        };
        rows = {Row("DRJOAO", "08:00", "Ana Lima", "98765-4321", "", 11),
                Row("DRJOAO", "08:30", "Bruno Reis", "3333-4444", "", 12),
                Row("DRAMARIA", "MM:MM", "Carla Dias", "(11) 97777-1111", "", 13),
                Row("DRJOAO", "09:00", "Davi Melo", "96666-2222", "", 14)};
    }

    // Each call replaces frm and destroys the previous window together with the two fetchers moved
    // into it, so references from an earlier call must not be used afterwards. sms and encurta are
    // non-owning pointers into the current window's fetchers.
    TfrmSMS& Janela() {
        auto gateway = std::make_unique<RoutedHttpGet>();
        auto shortener = std::make_unique<RoutedHttpGet>();
        gateway->answer = [this](const std::string& url) { return gatewayAnswer(url); };
        shortener->answer = [this](const std::string& url) { return shortenerAnswer(url); };
        sms = gateway.get();
        encurta = shortener.get();
        frm = std::make_unique<TfrmSMS>(*dm, opcoes, SmsServidores{}, std::move(gateway),
                                        std::move(shortener), folder());
        frm->agora = [this] { return relogio; };
        // FormCreate is what reads the stored settings, as the reopened window in the
        // agenda-choice test shows.
        frm->FormCreate();
        return *frm;
    }
    TfrmSMS& Preparada() {
        TfrmSMS& f = Janela();
        f.acPreparaListaEnvioExecute();
        return f;
    }
    std::vector<std::string> Coluna(Table& t, const char* field) {
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(field).asString());
        return out;
    }
    // The default marks a key that was never written, so it can be told apart from a key stored as
    // an empty string.
    std::string Setting(const char* key) {
        return ReadSetting(SettingsPath(folder()), "SMS", key, "<missing>");
    }

    // 09:00 on 04/03/2026. With the default of one day ahead, prepared lists are for 05/03/2026.
    DateTime relogio{EncodeDate(2026, 3, 4).days + EncodeTime(9, 0, 0).days};
    std::function<std::string(const std::string&)> gatewayAnswer;
    std::function<std::string(const std::string&)> shortenerAnswer = [](const std::string&) {
        return Xml("sucesso:abc");
    };
    int sent = 0;
    RoutedHttpGet* sms = nullptr;
    RoutedHttpGet* encurta = nullptr;
    std::unique_ptr<TfrmSMS> frm;
};

TEST_F(ReminderRun, AgendaChoiceIsAskedForStoredAndReadBack) {
    struct Case {
        std::string name;
        std::vector<bool> ticks; // Todos, DRJOAO, DRAMARIA, ENFERM
        std::string asked;
        std::string stored;
        std::vector<bool> reopened;
    };
    const std::vector<Case> cases = {
        {"all", {true, true, true, true}, "DRJOAO,DRAMARIA,ENFERM", "", {true, true, true, true}},
        {"two",
         {false, true, true, false},
         "DRJOAO,DRAMARIA",
         "DRJOAO,DRAMARIA,",
         {false, true, true, false}},
        {"none", {false, false, false, false}, "", "", {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmSMS& f = Janela();
        ASSERT_EQ(f.ListaAgenda.size(), 4u);
        EXPECT_EQ(f.ListaAgenda[0].texto, "Todos");
        for (std::size_t i = 0; i < 4; ++i)
            f.ListaAgenda[i].marcado = c.ticks[i];
        f.acPreparaListaEnvioExecute();
        EXPECT_EQ(agendasPedidas(), c.asked);
        EXPECT_EQ(Setting("AgendasEscolhidas"), c.stored);
        TfrmSMS& again = Janela();
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(again.ListaAgenda[i].marcado, c.reopened[i]) << i;
    }
}

TEST_F(ReminderRun, TickingTodosCarriesEveryAgendaButNotTheOtherWayRound) {
    TfrmSMS& f = Janela();
    f.ListaAgenda[0].marcado = false;
    f.ListaAgendaClickCheck(0);
    for (const auto& item : f.ListaAgenda)
        EXPECT_FALSE(item.marcado) << item.texto;
    for (int i = 1; i < 4; ++i) {
        f.ListaAgenda[static_cast<std::size_t>(i)].marcado = true;
        f.ListaAgendaClickCheck(i);
    }
    EXPECT_FALSE(f.ListaAgenda[0].marcado);
    f.ListaAgenda[0].marcado = true;
    f.ListaAgendaClickCheck(0);
    f.ListaAgenda[2].marcado = false;
    f.ListaAgendaClickCheck(2);
    EXPECT_FALSE(f.ListaAgenda[0].marcado);
    EXPECT_TRUE(f.ListaAgenda[1].marcado);
}

TEST_F(ReminderRun, PreparedListIsOrderedAndCarriesTheDoctorOfItsAgenda) {
    // The agenda name here is lower case while the rows use upper case, so the doctor lookup
    // ignores case. DRAMARIA has no entry, which leaves its row's doctor empty.
    dm->tbListaAgenda.addField("NomeAgenda", FieldType::String, 8);
    dm->tbListaAgenda.addField("DescrMedico", FieldType::String, 40);
    dm->tbListaAgenda.addField("EspecialidadeAgenda", FieldType::String, 40);
    dm->tbListaAgenda.open();
    dm->tbListaAgenda.appendRecord(
        {FieldValue::Text("drjoao"), FieldValue::Text("Dr. Jo\xE3o Alves"), FieldValue::Text("Cardiologia")});
    TfrmSMS& f = Preparada();
    // The MM:MM row sorts before the timed rows, and the timed rows follow in time order.
    EXPECT_EQ(Coluna(f.tbSMS, "NomePaciente"),
              (std::vector<std::string>{"Carla Dias", "Ana Lima", "Bruno Reis", "Davi Melo"}));
    EXPECT_EQ(Coluna(f.tbSMS, "HoraEx"), (std::vector<std::string>{"Manh\xE3", "08:00", "08:30", "09:00"}));
    EXPECT_EQ(Coluna(f.tbSMS, "NomeMedico"),
              (std::vector<std::string>{"", "Dr. Jo\xE3o Alves", "Dr. Jo\xE3o Alves", "Dr. Jo\xE3o Alves"}));
    EXPECT_EQ(FormatDate(f.cmData), "05/03/2026");
    EXPECT_TRUE(ui.messages.empty());
}

// Four actions with nothing to work on each show one message, in call order. A relay status of 1
// makes preparation fail. waitDepth of zero shows that every busy indicator opened on these early
// exits was closed.
TEST_F(ReminderRun, UserIsToldWhatThereIsNothingToWorkOn) {
    TfrmSMS& f = Janela();
    f.acEnviaSMSExecute();
    f.acMarcaAgendamentosErroLogExecute();
    f.acCarregarUltimoLogExecute();
    relay->handler = [](const testing::FakeRelay::Request&) {
        return testing::FakeRelay::Answer{.status = 1, .resultado = "Agente fora do ar"};
    };
    f.acPreparaListaEnvioExecute();
    EXPECT_EQ(ui.texts(),
              (std::vector<std::string>{"Nenhum item a processar", "Nenhum agendamento encontrado",
                                        "Nenhum arquivo dispon\xEDvel", "Erro ao buscar dados"}));
    EXPECT_EQ(f.tbSMS.recordCount(), 0u);
    EXPECT_EQ(sms->count("/sendmessage"), 0);
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(ReminderRun, PhoneOrderChoosesTheNumberSentTo) {
    struct Case {
        std::string ordem;
        std::string telefone;
        std::string telefone2;
        std::string enviado;
        std::string status;
    };
    // As the cases show, order 1 takes the first phone. Order 2 takes the second phone, and an
    // empty second is invalid. Order 3 keeps a mobile first phone but gives way to the second when
    // the first is a landline. Order 4 takes the second phone and falls back to the first. The
    // number sent is the digits with 11 in front, so 98765-4321 becomes 11987654321.
    const std::vector<Case> cases = {
        {"1", "98765-4321", "97777-1111", "11987654321", ""},
        {"2", "98765-4321", "", "", "N\xFAmero inv\xE1lido"},
        {"3", "3333-4444", "97777-1111", "11977771111", ""},
        {"3", "98765-4321", "97777-1111", "11987654321", ""},
        {"4", "98765-4321", "97777-1111", "11977771111", ""},
        {"4", "98765-4321", "", "11987654321", ""},
        {"3", "3333-4444", "(11) 2222-3333", "", "N\xFAmero inv\xE1lido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordem + " " + c.telefone + " / " + c.telefone2);
        opcoes.FindItem("ORDEMTELEFONES")->value = c.ordem;
        rows = {Row("DRJOAO", "08:00", "Ana Lima", c.telefone, c.telefone2, 11)};
        std::filesystem::remove(logPath()); // no case's reminder counts as sent in the next one
        TfrmSMS& f = Preparada();
        f.acEnviaSMSExecute();
        f.tbEnvio.first();
        EXPECT_EQ(f.tbEnvio.fieldByName("TelefoneEnviado").asString(), c.enviado);
        if (!c.status.empty()) {
            EXPECT_EQ(f.tbEnvio.fieldByName("StatusEnvio").asString(), c.status);
        }
        EXPECT_EQ(f.tbEnvio.fieldByName("Sucesso").asString(), c.enviado.empty() ? "N" : "S");
        // The text is composed even when there is no number to send it to.
        EXPECT_EQ(f.tbEnvio.fieldByName("TextoEnviado").asString(),
                  "Lembrete Ana Lima em 05/03/2026 as 08:00.");
    }
}

// Links are shortened while the text is composed, before the number is checked, so the landline
// row still costs one shortener call, sends nothing and counts as one error.
TEST_F(ReminderRun, LandlineRowStillHasItsLinksShortenedButNothingIsSent) {
    opcoes.FindItem("EncurtaURL")->value = "S";
    opcoes.FindItem("TEXTOENVIO")->value = "Confirme: @CONFIRMACAOSIMPLES";
    rows = {Row("DRJOAO", "08:00", "Ana Lima", "3333-4444", "", 11)};
    TfrmSMS& f = Preparada();
    f.acEnviaSMSExecute();
    f.tbEnvio.first();
    EXPECT_EQ(f.tbEnvio.fieldByName("TextoEnviado").asString(), "Confirme: http://l.orvalis.example/u/abc");
    EXPECT_EQ(f.tbEnvio.fieldByName("StatusEnvio").asString(), "N\xFAmero inv\xE1lido");
    EXPECT_EQ(encurta->urls.size(), 1u);
    EXPECT_EQ(sms->count("/sendmessage"), 0);
    EXPECT_EQ(f.gridResumo[1], "1 erros");
}

TEST_F(ReminderRun, CancelTakesEffectAfterTheRowUnderWay) {
    rows.clear();
    for (int i = 0; i < 20; ++i)
        rows.push_back(Row("DRJOAO", "10:" + std::to_string(10 + i), "Paciente " + std::to_string(i),
                           "98765-43" + std::to_string(10 + i), "", 100 + i));
    TfrmSMS& f = Preparada();
    // The user presses Cancel while the third message is on its way.
    gatewayAnswer = [this, &f](const std::string& url) {
        if (url.find("/sendmessage") != std::string::npos && ++sent == 3) f.btnCancelarClick();
        return Xml(url.find("/balance") != std::string::npos ? "480" : "sucesso");
    };
    f.acEnviaSMSExecute();
    EXPECT_EQ(sms->count("/sendmessage"), 3);
    EXPECT_EQ(f.tbEnvio.recordCount(), 3u);
    // The three grid cells are status, errors and sent. After a cancel the actions are restored as
    // after a normal end.
    EXPECT_EQ(f.gridResumo, (std::array<std::string, 3>{"Cancelado", "0 erros", "3 enviadas"}));
    EXPECT_TRUE(f.acEnviaSMS.enabled);
    EXPECT_TRUE(f.acPreparaListaEnvio.enabled);
    EXPECT_FALSE(f.acCancelar.enabled);
    EXPECT_TRUE(std::filesystem::exists(logPath()));

    // Cancel between two rows, pressed while the window lets input through; the three sent before go
    // again.
    ui.confirmAnswers = {true};
    ui.onEvents = [&f] {
        if (f.tbEnvio.recordCount() == 8) f.btnCancelarClick();
    };
    f.acEnviaSMSExecute();
    EXPECT_EQ(f.tbEnvio.recordCount(), 8u);
    EXPECT_EQ(f.BarraProgressoPos, 5);
    EXPECT_EQ(f.BarraProgressoMax, 20);
}

TEST_F(ReminderRun, CancelInTheProgressDialogEndsAShorteningAtOnceAndTheRunThere) {
    // The texts are composed before anything is sent, so a cancel while shortening sends nothing.
    opcoes.FindItem("EncurtaURL")->value = "S";
    opcoes.FindItem("TEXTOENVIO")->value = "@NOMEPACIENTE, confirme: @CONFIRMACAOSIMPLES";
    int pedidos = 0;
    bool abortado = false;
    // The second shortening request raises the dialog's cancel flag, then waits up to five seconds
    // for the window to turn it into a cancel request. It then throws the cancel error, as a real
    // client would.
    shortenerAnswer = [this, &pedidos, &abortado](const std::string&) -> std::string {
        if (++pedidos != 2) return Xml("sucesso:abc");
        ui.cancelar = true;
        // A transfer that would take long, as the client sees it: it gives up on the cancel.
        for (int i = 0; i < 5000 && !CancelRequested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        abortado = CancelRequested();
        if (abortado) throw RemoteError(kOperacaoCancelada);
        return Xml("sucesso:abc");
    };
    TfrmSMS& f = Preparada();
    f.acEnviaSMSExecute();
    EXPECT_TRUE(abortado);
    // No third shortening request is made: the cancel ends composing at once, and nothing was sent
    // or logged.
    EXPECT_EQ(pedidos, 2);
    EXPECT_EQ(sms->count("/sendmessage"), 0);
    EXPECT_EQ(f.tbEnvio.recordCount(), 0u);
    EXPECT_EQ(f.gridResumo[0], "Cancelado");
}

TEST_F(ReminderRun, CancelInTheProgressDialogLetsASendOnTheWireFinishAndTheLogSaysSo) {
    rows.clear();
    for (int i = 0; i < 20; ++i)
        rows.push_back(Row("DRJOAO", "10:" + std::to_string(10 + i), "Paciente " + std::to_string(i),
                           "98765-43" + std::to_string(10 + i), "", 100 + i));
    TfrmSMS& g = Preparada();
    std::atomic<bool> abortedOnTheWire{false};
    // The cancel flag is raised during the third send, and 100 ms later the send checks whether a
    // cancel request reached it. It must not have: a send already on the wire is allowed to
    // finish.
    gatewayAnswer = [this, &abortedOnTheWire](const std::string& url) {
        if (url.find("/sendmessage") != std::string::npos && ++sent == 3) {
            ui.cancelar = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            abortedOnTheWire = CancelRequested();
        }
        return Xml(url.find("/balance") != std::string::npos ? "480" : "sucesso");
    };
    g.acEnviaSMSExecute();
    EXPECT_FALSE(abortedOnTheWire);
    EXPECT_EQ(sms->count("/sendmessage"), 3);
    EXPECT_EQ(Coluna(g.tbEnvio, "Sucesso"), (std::vector<std::string>{"S", "S", "S"}));
    g.tbEnvio.moveTo(3);
    // The record at position 3 carries the note that the cancel came during its send.
    EXPECT_NE(g.tbEnvio.fieldByName("StatusEnvio").asString().find("cancelado durante o envio"),
              std::string::npos);
    EXPECT_EQ(g.gridResumo, (std::array<std::string, 3>{"Cancelado", "0 erros", "3 enviadas"}));
}

TEST_F(ReminderRun, FailingShortenerSendsTheFullLinkAndAFailingBalanceNeverEndsTheRun) {
    opcoes.FindItem("EncurtaURL")->value = "S";
    opcoes.FindItem("TEXTOENVIO")->value = "@NOMEPACIENTE, confirme: @CONFIRMACAOSIMPLES";
    int pedidos = 0;
    // Only the second shortening request fails. Rows are processed as prepared: the MM:MM row
    // first, then the 08:00 row, whose link is not shortened.
    shortenerAnswer = [&pedidos](const std::string&) -> std::string {
        if (++pedidos == 2) throw RemoteError("Conex\xE3o recusada");
        return Xml("sucesso:abc");
    };
    TfrmSMS& f = Preparada();
    // A failing balance query must not stop the sends. Its error text goes to edCredito, and the
    // forecast says the balance is unknown.
    gatewayAnswer = [this](const std::string& url) -> std::string {
        if (url.find("/balance") != std::string::npos) throw RemoteError("Tempo esgotado");
        ++sent;
        return Xml("sucesso");
    };
    f.acEnviaSMSExecute();
    // Only the landline row fails; after the failure the shortener is not asked again in this run.
    ASSERT_EQ(f.tbEnvio.recordCount(), 4u);
    EXPECT_EQ(Coluna(f.tbEnvio, "Sucesso"), (std::vector<std::string>{"S", "S", "N", "S"}));
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(pedidos, 2);
    EXPECT_EQ(Coluna(f.tbEnvio, "StatusEnvio"),
              (std::vector<std::string>{"sucesso", "sucesso (link n\xE3o encurtado: Conex\xE3o recusada)",
                                        "N\xFAmero inv\xE1lido",
                                        "sucesso (link n\xE3o encurtado: Conex\xE3o recusada)"}));
    // The full link is built from the office code 1234, the agenda and the appointment code 11.
    EXPECT_EQ(Coluna(f.tbEnvio, "TextoEnviado")[1],
              "Ana Lima, confirme: http://api.orvalis.example/agconfirma/1234/DRJOAO/11");
    EXPECT_EQ(f.PrevisaoEnvio, "3 mensagens, 3 cr\xE9"
                               "ditos; saldo desconhecido");
    EXPECT_EQ(f.edCredito, "Tempo esgotado");
    EXPECT_TRUE(f.acEnviaSMS.enabled);
    EXPECT_FALSE(f.acCancelar.enabled);
    EXPECT_EQ(f.gridResumo[0].rfind("Processo finalizado \xE0s ", 0), 0u);
    Table lido;
    LoadCsvTableFile(lido, logPath());
    EXPECT_EQ(lido.recordCount(), 4u);

    // The next run asks the shortener again.
    f.cbSMSMostrarErros = true;
    f.cbSMSMostrarErrosClick();
    ui.confirmAnswers = {true};
    f.acEnviaSMSExecute();
    EXPECT_EQ(pedidos, 3);
}

// Every send fails at first, so all four rows show as errors, the landline among them. Only three
// send URLs are made, because the landline is never sent.
TEST_F(ReminderRun, ErrorFilterRunWalksEveryRowShownAtItsStart) {
    TfrmSMS& f = Preparada();
    gatewayAnswer = [](const std::string& url) {
        return Xml(url.find("/balance") != std::string::npos ? "9" : "Erro: x");
    };
    f.acEnviaSMSExecute();
    EXPECT_EQ(f.gridResumo[1], "4 erros");

    f.cbSMSMostrarErros = true;
    f.cbSMSMostrarErrosClick();
    EXPECT_EQ(f.tbSMS.recordCount(), 4u);
    gatewayAnswer = [](const std::string& url) {
        return Xml(url.find("/balance") != std::string::npos ? "9" : "sucesso");
    };
    // A run over a filtered view says so first; No sends nothing.
    ui.confirmAnswers = {false, true};
    f.acEnviaSMSExecute();
    EXPECT_EQ(sms->count("/sendmessage"), 3);
    EXPECT_EQ(f.gridResumo[1], "4 erros");
    f.acEnviaSMSExecute();
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[1].text, "Enviar para os 4 agendamentos mostrados?");
    // Every row that succeeds leaves the filtered view; the landline row is all that remains.
    EXPECT_EQ(f.gridResumo[1], "1 erros");
    EXPECT_EQ(f.gridResumo[2], "3 enviadas");
    EXPECT_EQ(Coluna(f.tbSMS, "NomePaciente"), (std::vector<std::string>{"Bruno Reis"}));
    f.cbSMSMostrarErros = false;
    f.cbSMSMostrarErrosClick();
    EXPECT_EQ(Coluna(f.tbSMS, "SucessoString"), (std::vector<std::string>{"Sim", "Sim", "N\xE3o", "Sim"}));
}

// After the first run, Ana Lima moves to 10:00, Carla Dias stays the same, and Davi Melo gets a
// new number. Only the unchanged Carla Dias row counts as already reminded, and answering No skips
// it.
TEST_F(ReminderRun, AMovedAppointmentOrANewNumberIsANewReminder) {
    TfrmSMS& f = Preparada();
    f.acEnviaSMSExecute();
    ASSERT_EQ(sms->count("/sendmessage"), 3);
    rows = {Row("DRJOAO", "10:00", "Ana Lima", "98765-4321", "", 11), // moved to another time
            Row("DRJOAO", "08:30", "Bruno Reis", "3333-4444", "", 12),
            Row("DRAMARIA", "MM:MM", "Carla Dias", "(11) 97777-1111", "", 13), // as it was
            Row("DRJOAO", "09:00", "Davi Melo", "95555-3333", "", 14)};        // a new number
    f.acPreparaListaEnvioExecute();
    ui.confirmAnswers = {false};
    f.acEnviaSMSExecute();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "1 agendamentos j\xE1 receberam o lembrete. Enviar de novo?");
    // Ana Lima's number appears twice, from the first run and from the moved appointment. Carla
    // Dias's appears once, and Davi Melo's new number once.
    EXPECT_EQ(sms->count("receivers=11987654321&"), 2);
    EXPECT_EQ(sms->count("receivers=11977771111&"), 1);
    EXPECT_EQ(sms->count("receivers=11955553333&"), 1);
    EXPECT_EQ(f.gridResumo[2], "2 enviadas; 1 j\xE1 enviadas antes");
    EXPECT_EQ(Coluna(f.tbSMS, "NomePaciente"),
              (std::vector<std::string>{"Carla Dias", "Bruno Reis", "Davi Melo", "Ana Lima"}));
    // The 10:00 row now sorts last. Carla Dias keeps S from the first run even though she was
    // skipped this time.
    EXPECT_EQ(Coluna(f.tbSMS, "Sucesso"), (std::vector<std::string>{"S", "N", "S", "S"}));
}

TEST_F(ReminderRun, TheLogFileKeepsTheRemindersSentForComingAppointmentsOnly) {
    // Sorted so the check does not depend on the order in which runs appended to the file.
    const auto datasNoArquivo = [this] {
        Table lido;
        LoadCsvTableFile(lido, logPath());
        lido.open();
        std::vector<std::string> out;
        for (lido.first(); !lido.eof(); lido.next())
            out.push_back(lido.fieldByName("Sucesso").asString() + " " + lido.fieldByName("Data").asString());
        std::sort(out.begin(), out.end());
        return out;
    };
    Preparada().acEnviaSMSExecute();
    ASSERT_EQ(sent, 3);

    // Other windows whose logs never held those three: a run cancelled at once, and a run over
    // another list.
    const std::vector<std::string> todas = rows;
    // This run is cancelled at the first event, after the already-sent question is answered No, so
    // it logs nothing. The next run covers only the landline row and logs one failure. The file
    // then holds all four records: later windows add to it instead of replacing it.
    TfrmSMS& cancelada = Preparada();
    ui.onEvents = [&cancelada] { cancelada.btnCancelarClick(); };
    ui.confirmAnswers = {false};
    cancelada.acEnviaSMSExecute();
    // Cleared before the next Preparada destroys this window, because the lambda holds a reference
    // to it.
    ui.onEvents = nullptr;
    rows = {todas[1]};
    Preparada().acEnviaSMSExecute();
    EXPECT_EQ(datasNoArquivo(),
              (std::vector<std::string>{"N 05/03/2026", "S 05/03/2026", "S 05/03/2026", "S 05/03/2026"}));
    rows = todas;
    ui.confirmAnswers = {false};
    Preparada().acEnviaSMSExecute();
    ASSERT_FALSE(ui.questions.empty());
    // All three earlier sends still count as sent, and with No nothing more reaches the gateway.
    EXPECT_EQ(ui.questions.back().text, "3 agendamentos j\xE1 receberam o lembrete. Enviar de novo?");
    EXPECT_EQ(sent, 3);

    // Two days later those appointments are past: the file lets their records go.
    relogio = DateTime(relogio.days + 2);
    // This run prepares for 07/03/2026 and logs its own four records. The records for the 05/03
    // appointments, now past, are dropped.
    Preparada().acEnviaSMSExecute();
    EXPECT_EQ(datasNoArquivo(),
              (std::vector<std::string>{"N 07/03/2026", "S 07/03/2026", "S 07/03/2026", "S 07/03/2026"}));
}

TEST_F(ReminderRun, MarkingFromTheLogTakesTheNewestRecordOfEachAppointment) {
    TfrmSMS& f = Preparada();
    // Appends a log record directly into tbEnvio, in order, so a later add counts as the newer try
    // for the same appointment.
    const auto add = [&f](const char* agenda, int codigo, const char* sucesso) {
        f.tbEnvio.append();
        f.tbEnvio.fieldByName("NomeAgenda").setAsString(agenda);
        f.tbEnvio.fieldByName("CodAgendamento").setAsInteger(codigo);
        f.tbEnvio.fieldByName("Sucesso").setAsString(sucesso);
        f.tbEnvio.post();
    };
    add("drjoao", 11, "N"); // a failure a later run mended: the row is sent
    add("DRJOAO", 11, "S");
    add("DRAMARIA", 13, "S"); // the newest try failed: the row waits for a resend
    add("DRAMARIA", 13, "N");
    add("DRJOAO", 99, "N");
    f.cbMostrarSomenteErros = true; // the log grid's filter does not hide records from the marking
    f.cbMostrarSomenteErrosClick();
    f.acMarcaAgendamentosErroLogExecute();
    EXPECT_EQ(ui.texts().back(), "2 registros foram marcados");
    // Rows are in prepared order: Carla Dias takes N from the newest DRAMARIA 13 record, and Ana
    // Lima takes S. Code 99 matches no row, so two are marked.
    EXPECT_EQ(Coluna(f.tbSMS, "Sucesso"), (std::vector<std::string>{"N", "S", "", ""}));
}

// Schedule on at 08:00, with the clock starting at midnight. A run is detected by a new relay
// request, which preparation makes.
TEST_F(ReminderRun, ScheduleRunsOnceADayAtItsMinute) {
    WriteSetting(SettingsPath(folder()), "SMS", "AtivarAgendaEnvio", "S");
    WriteSetting(SettingsPath(folder()), "SMS", "AgendaHora", "08:00");
    const double inicio = EncodeDate(2026, 3, 4).days;
    relogio = DateTime(inicio);
    TfrmSMS& f = Janela();
    EXPECT_TRUE(f.TimerAgendaEnvio);
    EXPECT_TRUE(f.AgendaControlesEnabled);
    EXPECT_EQ(f.cbAgendaHoraDiasAntecedencia, 1);
    int automaticRuns = 0;
    std::vector<std::string> dias;
    // Two whole days, one tick every ten seconds.
    for (int tick = 0; tick < 2 * 8640; ++tick) {
        const std::size_t before = relay->requests.size();
        f.TimerAgendaEnvioTimer();
        if (relay->requests.size() != before) {
            ++automaticRuns;
            dias.push_back(FormatDateTimeText(relogio) + " " + agendasPedidas());
        }
        // The time is recomputed from the start instead of being added up. Tick 2880 lands exactly
        // on 08:00:00 (28800 s), with no drift from repeated additions.
        relogio = DateTime(inicio + (tick + 1) * 10.0 / 86400.0);
    }
    EXPECT_EQ(automaticRuns, 2);
    ASSERT_EQ(dias.size(), 2u);
    EXPECT_EQ(dias[0], "04/03/2026 08:00:00 DRJOAO,DRAMARIA,ENFERM");
    EXPECT_EQ(dias[1], "05/03/2026 08:00:00 DRJOAO,DRAMARIA,ENFERM");
    EXPECT_EQ(f.LabelUltimoEnvio, "\xDAltimo envio \xE0s 08:00 em 05/03/2026");
    EXPECT_EQ(sms->count("/sendmessage"), 6);
    // Each automatic run sends the three mobile rows, six in all, and prepares for the day after
    // its own.
    EXPECT_EQ(FormatDate(f.cmData), "06/03/2026");
    EXPECT_FALSE(f.EnvioAutomaticoEmCurso);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReminderRun, ScheduleSettingsThatNeverOrOnlyPartlyMatch) {
    struct Case {
        std::string hora;
        int dias;
        int entry;
        std::string data;
        int runs;
    };
    // 8:00 is compared as text and never matches. An out-of-range 12 shows no entry (-1) yet still
    // prepares one day ahead. 0 prepares for the same day. Twelve ticks from 07:59:55 cover the
    // 08:00 minute.
    const std::vector<Case> cases = {
        {"8:00", 1, 1, "05/03/2026", 0}, // exact text: no leading zero never matches
        {"08:00", 12, -1, "05/03/2026", 1},
        {"08:00", 0, 0, "04/03/2026", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hora + " " + std::to_string(c.dias));
        WriteSetting(SettingsPath(folder()), "SMS", "AtivarAgendaEnvio", "S");
        WriteSetting(SettingsPath(folder()), "SMS", "AgendaHora", c.hora);
        WriteSetting(SettingsPath(folder()), "SMS", "AgendaHoraDiasAntecedencia", c.dias);
        const double inicio = EncodeDate(2026, 3, 4).days + EncodeTime(7, 59, 55).days;
        relogio = DateTime(inicio);
        TfrmSMS& f = Janela();
        EXPECT_EQ(f.cbAgendaHoraDiasAntecedencia, c.entry);
        const int before = sms->count("/sendmessage");
        for (int tick = 0; tick < 12; ++tick) {
            f.TimerAgendaEnvioTimer();
            relogio = DateTime(inicio + (tick + 1) * 10.0 / 86400.0);
        }
        EXPECT_EQ(FormatDate(f.cmData), c.data);
        EXPECT_EQ(sms->count("/sendmessage") - before, 3 * c.runs);
    }
}

// With the schedule on at 08:00, a timer tick fired from inside a manual run's event pumping
// starts no automatic run and records no automatic send date.
TEST_F(ReminderRun, TickDuringAManualRunStartsNothing) {
    WriteSetting(SettingsPath(folder()), "SMS", "AtivarAgendaEnvio", "S");
    relogio = DateTime(EncodeDate(2026, 3, 4).days + EncodeTime(8, 0, 0).days);
    TfrmSMS& f = Preparada();
    const std::size_t requests = relay->requests.size();
    ui.onEvents = [&f] { f.TimerAgendaEnvioTimer(); };
    f.acEnviaSMSExecute();
    EXPECT_EQ(relay->requests.size(), requests);
    EXPECT_EQ(f.tbEnvio.recordCount(), 4u);
    EXPECT_EQ(f.DataUltimoEnvioAutomatico, "");
}

// Closing with the schedule on asks first. Answering No keeps the window open, but the schedule
// settings are stored anyway and the timer stays on. The second close, answered Yes, may close.
TEST_F(ReminderRun, ClosingWithTheScheduleOnAsksAndStoresTheSettingsAnyway) {
    TfrmSMS& f = Janela();
    f.cbAtivarAgendaEnvio = true;
    f.cbAtivarAgendaEnvioClick();
    f.edAgendaHora = "09:15";
    f.cbAgendaHoraDiasAntecedencia = 2;
    ui.confirmAnswers = {false, true};
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(Setting("AtivarAgendaEnvio"), "S");
    EXPECT_EQ(Setting("AgendaHora"), "09:15");
    EXPECT_EQ(Setting("AgendaHoraDiasAntecedencia"), "2");
    EXPECT_TRUE(f.TimerAgendaEnvio);
    EXPECT_TRUE(f.FormCloseQuery());
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[0].text, "O agendamento autom\xE1tica est\xE1 ativo. Deseja fechar assim mesmo?");
    EXPECT_EQ(ui.questions[0].title, "Confirma\xE7\xE3o");

    // With the schedule off, closing asks nothing: the question count stays at two.
    f.cbAtivarAgendaEnvio = false;
    f.cbAtivarAgendaEnvioClick();
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(ui.questions.size(), 2u);
}

// The send log names patients, phones and appointments: an existing log readable by others is
// tightened when the run writes it.
TEST_F(ReminderRun, TheSendLogIsForItsOwnerOnly) {
    // Creates an empty log and opens it to other users first, so the run has an existing file
    // whose permissions it must tighten.
    WriteFileAtomically(logPath(), "");
    ASSERT_TRUE(testing::LetOthersRead(logPath()));
    Preparada().acEnviaSMSExecute();
    EXPECT_TRUE(testing::OnlyOwnerMayOpen(logPath()));
    Table lido;
    LoadCsvTableFile(lido, logPath());
    EXPECT_GT(lido.recordCount(), 0u);
}

} // namespace
} // namespace orvalis
