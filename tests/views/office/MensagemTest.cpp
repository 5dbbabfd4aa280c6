/*
 * Drives the messages window against a scripted relay that answers each request from the enviar,
 * eliminar and lista fields, so a test changes one of those before the call it wants to affect.
 * Janela builds the form lazily, installs the two dialog hooks and only then runs FormCreate,
 * which reads the list as the first request. The hooks record a copy of each dialog and reply with
 * the responder and enviarOk flags. Ultima, Chamadas and Element read back what the form sent,
 * while ScriptedUi collects the texts, questions and wait depth shown to the user.
 */
#include "core/DateTime.h"
#include "remote/ResultTableText.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"
#include "views/office/TfrmMensagem.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;
using Answer = FakeRelay::Answer;

// Operation names the handler routes on; list reads are told apart by the start of their SQL
// instead.
const std::string kEnviar = "ConsumidorMensagemEnviarMensagem";
const std::string kEliminar = "ConsumidorMensagemEliminarMensagem";
// Column layout of a Mensagem result: name, type and size separated by commas, columns by pipes;
// each row given to Mensagens must hold its seven values in this order.
const std::string kHeader = "Destino,STRING,8|TipoDestino,STRING,1|Origem,STRING,8|EstacaoOrigem,STRING,20|"
                            "DataEnvio,STRING,8|HoraEnvio,STRING,5|Mensagem,MEMO,0";

// Builds a list answer from the header line and then one CRLF-separated line per row, so an empty
// vector yields a table with columns but no records.
Answer Mensagens(const std::vector<std::string>& rows) {
    std::string text = kHeader;
    for (const auto& row : rows)
        text += "\r\n" + row;
    return {.resultadoByteArray = text};
}

// Returns the text between the opening and closing tags of one element in the request body, which
// is how the tests check each parameter by name.
std::string Element(const FakeRelay::Request& r, const std::string& name) {
    return FakeRelay::Between(r.body, "<" + name + ">", "</" + name + ">");
}

class Mensagem : public ::testing::Test {
protected:
    Mensagem() {
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        login.NS = "AB123";
        login.Usuario = "joao";
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        // Any request the form was not expected to make fails the test and is answered as a broken
        // connection, so a stray call cannot pass silently.
        relay->handler = [this](const FakeRelay::Request& r) -> Answer {
            if (r.operation == kEnviar) return enviar;
            if (r.operation == kEliminar) return eliminar;
            if (r.comando.starts_with("Select * from Mensagem")) return lista;
            ADD_FAILURE() << "unexpected request " << r.operation << " " << r.comando;
            return {.transportFailure = true};
        };
        // ANAMARIA comes before ANA: the sender's own row must still win.
        DecodeResultTable("Codigo,STRING,8|Grupo,STRING,30\r\nJOAO|MEDICOS\r\nANAMARIA|FINANCEIRO\r\n"
                          "ANA|RECEPCAO\r\nbeto|APOIO\r\n\xC3\x81LVARO|MEDICOS",
                          dm->tbUsuario, {.emptyOnly = true});
    }
    // Creates the form once per test. The hooks must be set before FormCreate because it already
    // loads the list, and a test that changes lista must do so before its first call here.
    TfrmMensagem& Janela() {
        if (!form) {
            form = std::make_unique<TfrmMensagem>(*dm, ui);
            // The read dialog's result chooses between closing it (false) and replying (true), as
            // the reply test shows by getting one new-message dialog from acAbrirExecute.
            form->mostrarLerMensagem = [this](TdlgLerMensagem& d) {
                lidas.push_back(d);
                return responder;
            };
            // The dialog is copied before the text is typed, so the recorded copy keeps the
            // addressee list and selection as offered; returning false stands for cancelling.
            form->mostrarNovaMensagem = [this](TdlgNovaMensagem& d) {
                escritas.push_back(d);
                d.MemoMensagem = texto;
                return enviarOk;
            };
            form->FormCreate();
        }
        return *form;
    }
    // Searches from the newest request backwards, so after several sends it returns the last one;
    // throws when the operation was never requested.
    const FakeRelay::Request& Ultima(const std::string& operation) const {
        for (auto r = relay->requests.rbegin(); r != relay->requests.rend(); ++r)
            if (r->operation == operation) return *r;
        throw std::runtime_error("no request " + operation);
    }
    std::size_t Chamadas(const std::string& operation) const {
        return static_cast<std::size_t>(
            std::count_if(relay->requests.begin(), relay->requests.end(),
                          [&](const auto& r) { return r.operation == operation; }));
    }

    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    std::unique_ptr<TfrmMensagem> form;
    const std::string hoje = FormatYmd(Today());
    // Row 1 is dated today so the reading dialog's wording for today can be checked. Row 3's date
    // has a letter in it, row 4's sender is only the start of a user's name, and row 5 has no
    // sender.
    Answer lista =
        Mensagens({"JOAO|U|ANA|RECEPCAO01|" + hoje + "|14:30|{\\rtf1 Ol\\'e1, Jo\\'e3o\\par}",
                   "JOAO|U|PEDRO|CONSULT2|20130304|14:30|Bom dia", "JOAO|U|ANA|X|2013x304|09:00|Sem data",
                   "JOAO|U|bet|Y|20130305|10:00|Oi", "JOAO|U||Z|20130306|11:00|Sem remetente"});
    Answer enviar;
    Answer eliminar;
    std::vector<TdlgLerMensagem> lidas;
    std::vector<TdlgNovaMensagem> escritas;
    bool responder = false;
    // The defaults make the new-message dialog confirm and the read dialog close without replying.
    bool enviarOk = true;
    std::string texto = "Pode atender \xE0s 15h?";
};

TEST_F(Mensagem, TheListHoldsTheMessagesForTheUserWithTheirDates) {
    TfrmMensagem& f = Janela();
    // login.Usuario is lower-case 'joao', so the user name is upper-cased and quoted into the
    // query.
    EXPECT_EQ(relay->requests.at(0).comando, "Select * from Mensagem where Destino='JOAO'");
    ASSERT_EQ(f.tbMensagem.recordCount(), 5u);
    f.tbMensagem.first();
    // DataEnvio is read as YYYYMMDD: '20130304' gives 4 March 2013.
    EXPECT_EQ(f.tbMensagem.fieldByName("Data").asDateTime(), Today());
    f.tbMensagem.next();
    EXPECT_EQ(f.tbMensagem.fieldByName("Data").asDateTime(), EncodeDate(2013, 3, 4));
    f.tbMensagem.next();
    EXPECT_TRUE(f.tbMensagem.fieldByName("Data").isNull()); // no valid date: listed without one
    EXPECT_EQ(f.tbMensagem.fieldByName("Mensagem").asString(), "Sem data");
    EXPECT_EQ(f.tbMensagem.fieldByName("EstacaoOrigem").asString(), "X");
    EXPECT_TRUE(f.acExcluirEnabled);
    EXPECT_TRUE(f.acResponderEnabled);
    EXPECT_TRUE(ui.messages.empty());

    login.Usuario = "D'AVILA"; // a name that is not a plain word stays one text
    // Refresh reads the login again, so the changed name is used without rebuilding the form.
    f.acAtualizarExecute();
    EXPECT_EQ(relay->requests.back().comando, "Select * from Mensagem where Destino='D''AVILA'");
}

TEST_F(Mensagem, AnEmptyListDisablesDeleteAndReplyWhileOpenAsksForAMessage) {
    lista = Mensagens({});
    TfrmMensagem& f = Janela();
    EXPECT_FALSE(f.acExcluirEnabled);
    EXPECT_FALSE(f.acResponderEnabled);
    EXPECT_TRUE(f.acAbrirEnabled);
    f.acAbrirExecute();
    f.acExcluirExecute();
    // Both actions report the missing selection instead of opening a dialog or asking to confirm;
    // the single request is the initial list read.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Selecione uma mensagem", "Selecione uma mensagem"}));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(lidas.empty());
    EXPECT_EQ(relay->requests.size(), 1u);
}

TEST_F(Mensagem, AFailedRefreshKeepsTheList) {
    TfrmMensagem& f = Janela();
    // A non-zero status with a text counts as a failed read; the text is shown as is, and the five
    // rows already loaded stay with their actions enabled.
    lista = {.status = 5, .resultado = "Servidor ocupado"};
    f.acAtualizarExecute();
    EXPECT_EQ(f.tbMensagem.recordCount(), 5u);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Servidor ocupado"});
    EXPECT_TRUE(f.acExcluirEnabled);
}

struct ReadCase {
    const char* name;
    int row;
    std::string usuario, grupo, estacao, dataHora;
};

TEST_F(Mensagem, TheReadingDialogShowsSenderGroupStationAndWhen) {
    TfrmMensagem& f = Janela();
    // Saved so the test can prove that looking up senders moves nothing in the users table.
    const std::size_t usuarioAtual = dm->tbUsuario.recNo();
    // moveTo counts rows from 1, so row 2 is PEDRO's. Dates are shown day first ('20130304' gives
    // 04/03/2013), today's date shows as Hoje, and an invalid date leaves only the time.
    const ReadCase cases[] = {
        {"today, a known sender", 1, "ANA", "RECEPCAO", "RECEPCAO", "\xE0s 14:30 de Hoje"},
        {"another day, a sender no longer a user", 2, "PEDRO", "", "CONSULT2", "\xE0s 14:30 de 04/03/2013"},
        {"no valid date: the time alone", 3, "ANA", "RECEPCAO", "X", "\xE0s 09:00"},
        {"the first user whose name begins like the sender's, case ignored", 4, "bet", "APOIO", "Y",
         "\xE0s 10:00 de 05/03/2013"},
        {"no sender, no group", 5, "", "", "Z", "\xE0s 11:00 de 06/03/2013"},
    };
    // An empty sender gets no group, even though an empty name begins every user's name.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.tbMensagem.moveTo(static_cast<std::size_t>(c.row));
        f.acAbrirExecute();
        ASSERT_FALSE(lidas.empty());
        const TdlgLerMensagem& d = lidas.back();
        EXPECT_EQ(d.labelUsuario, c.usuario);
        EXPECT_EQ(d.LabelGrupo, c.grupo);
        EXPECT_EQ(d.LabelEstacao, c.estacao); // the station is kept in 8 characters
        EXPECT_EQ(d.LabelDataHora, c.dataHora);
        EXPECT_EQ(d.MemoMensagem, f.tbMensagem.fieldByName("Mensagem").asString());
    }
    EXPECT_EQ(lidas.front().MemoMensagem, "{\\rtf1 Ol\\'e1, Jo\\'e3o\\par}"); // rich text, as stored
    EXPECT_TRUE(escritas.empty());                                            // closed with "Fechar"
    EXPECT_EQ(dm->tbUsuario.recNo(), usuarioAtual); // the shared users table stays where it was
}

TEST_F(Mensagem, ReplyingOffersTheSenderSortedAmongTheUsersAndSendsToThem) {
    responder = true;
    TfrmMensagem& f = Janela();
    f.acAbrirExecute();
    ASSERT_EQ(escritas.size(), 1u);
    const TdlgNovaMensagem& d = escritas.front();
    // Every user is offered. The order ignores case (beto lies between ANAMARIA and JOAO), the
    // accented name comes first, and the sender ANA is the one selected.
    EXPECT_EQ(d.cbDestinatario, (std::vector<std::string>{"\xC1LVARO", "ANA", "ANAMARIA", "beto", "JOAO"}));
    EXPECT_EQ(d.Destinatario(), "ANA");

    // The send carries NS and Usuario as the login holds them, the chosen addressee, and the typed
    // text re-encoded for the relay, which is why the expected Mensagem bytes differ from texto.
    // Origem, EstacaoOrigem, PWD, TipoResultado and TimeOut come from nothing the fixture set.
    const FakeRelay::Request& r = Ultima(kEnviar);
    const std::pair<std::string, std::string> expected[] = {{"NS", "AB123"},
                                                            {"Usuario", "joao"},
                                                            {"PWD", "9617"},
                                                            {"Origem", "Windows"},
                                                            {"EstacaoOrigem", "ClinivoxWin"},
                                                            {"Destino", "ANA"},
                                                            {"TipoDestino", "U"},
                                                            {"Mensagem", "Pode atender \xC3\xA0s 15h?"},
                                                            {"TipoResultado", "1"},
                                                            {"TimeOut", "20"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Element(r, name), value) << name;
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Mensagem enviada com sucesso"});
    EXPECT_EQ(relay->requests.size(), 2u); // the list is not read again
    // Every wait started around the request has been ended, on the success path too.
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(Mensagem, WritingToAnyoneStartsOnTheFirstUserAndAnAbsentSenderSelectsNoOne) {
    TfrmMensagem& f = Janela();
    // A new message selects index 0, the first user in sorted order, and sends that name
    // re-encoded like the text.
    f.acNovaExecute();
    ASSERT_EQ(escritas.size(), 1u);
    EXPECT_EQ(escritas.back().cbDestinatarioIndex, 0);
    EXPECT_EQ(Element(Ultima(kEnviar), "Destino"), "\xC3\x81LVARO");

    f.tbMensagem.moveTo(2); // from PEDRO, who is no longer a user
    enviarOk = false;
    f.acResponderExecute();
    ASSERT_EQ(escritas.size(), 2u);
    // PEDRO is not in tbUsuario, so nothing is selected and Destinatario is empty, unlike a new
    // message, which selects the first user.
    EXPECT_EQ(escritas.back().cbDestinatarioIndex, -1);
    EXPECT_EQ(escritas.back().Destinatario(), "");
    EXPECT_EQ(Chamadas(kEnviar), 1u); // cancelled: nothing sent
}

TEST_F(Mensagem, ASendThatFailsSaysSo) {
    TfrmMensagem& f = Janela();
    // Status -2 with a server text gets only the generic send error; the server's text is not
    // shown.
    enviar = {.status = -2, .resultado = "Efetue o login novamente"};
    f.acNovaExecute();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao enviar mensagem"});
    enviar = {.transportFailure = true};
    ui.messages.clear();
    f.acNovaExecute();
    // A broken connection gives two messages: first the access error, then the same send error.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Erro ao acessar servidor: Conex\xE3o recusada",
                                                    "Erro ao enviar mensagem"}));
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(Mensagem, OkNeedsAnAddresseeAndAText) {
    // The dialog is built on the users table alone, without the form; it starts on the first user,
    // so at first only the text decides OK.
    TdlgNovaMensagem d(dm->tbUsuario);
    d.MemoMensagem = "Ol\xE1";
    EXPECT_TRUE(d.btnOKEnabled());
    // Text made only of spaces and line breaks counts as empty.
    d.MemoMensagem = " \r\n ";
    EXPECT_FALSE(d.btnOKEnabled());
    d.MemoMensagem = "Ol\xE1";
    // No user is named pedro, so the selection is lost and OK turns off even with text present;
    // 'joao' then matches JOAO with case ignored.
    d.SelecionarDestinatario("pedro");
    EXPECT_FALSE(d.btnOKEnabled());
    d.SelecionarDestinatario("joao");
    EXPECT_EQ(d.Destinatario(), "JOAO");
    EXPECT_TRUE(d.btnOKEnabled());

    Table semUsuarios;
    // With no users nothing can be selected, so the index starts at -1.
    EXPECT_EQ(TdlgNovaMensagem(semUsuarios).cbDestinatarioIndex, -1);
}

TEST_F(Mensagem, DeletingAsksSendsTheMessagesDateAndTimeAndRemovesTheRowOnlyOnSuccess) {
    TfrmMensagem& f = Janela();
    // Row 2 is PEDRO's, dated 20130304 at 14:30; declining the question must send nothing.
    f.tbMensagem.moveTo(2);
    ui.confirmAnswers = {false};
    f.acExcluirExecute();
    EXPECT_EQ(ui.questions.back().text, "Confirma exclus\xE3o da mensagem selecionada?");
    EXPECT_EQ(ui.questions.back().title, "Confirma\xE7\xE3o");
    EXPECT_EQ(Chamadas(kEliminar), 0u);

    // Status 1 is a failure: the row stays, and the cursor remains on row 2, which the next
    // attempt relies on.
    eliminar = {.status = 1, .resultado = "Mensagem n\xE3o encontrada"};
    ui.confirmAnswers = {true};
    f.acExcluirExecute();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao excluir mensagem"});
    EXPECT_EQ(f.tbMensagem.recordCount(), 5u);

    // A default Answer has no status or failure set and counts as success.
    eliminar = {};
    ui.confirmAnswers = {true};
    f.acExcluirExecute();
    const FakeRelay::Request& r = Ultima(kEliminar);
    // The message is identified by its date, turned from '20130304' into '04/03/2013', and by its
    // time. Usuario and Origem read JOAO in upper case, although login.Usuario is 'joao'.
    const std::pair<std::string, std::string> expected[] = {{"NS", "AB123"},
                                                            {"Usuario", "JOAO"},
                                                            {"PWD", "9617"},
                                                            {"Origem", "JOAO"},
                                                            {"DataMensagem", "04/03/2013"},
                                                            {"HoraMensagem", "14:30"},
                                                            {"TipoResultado", "1"},
                                                            {"TimeOut", "20"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Element(r, name), value) << name;
    // texts() still holds the earlier failure message, so only the last one is checked.
    EXPECT_EQ(ui.texts().back(), "Mensagem exclu\xED"
                                 "da com sucesso");
    ASSERT_EQ(f.tbMensagem.recordCount(), 4u);
    // Only PEDRO's row was removed; the other four remain.
    for (f.tbMensagem.first(); !f.tbMensagem.eof(); f.tbMensagem.next())
        EXPECT_NE(f.tbMensagem.fieldByName("Origem").asString(), "PEDRO");
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(Mensagem, AMessageWithoutADateIsNotDeletedByAGuess) {
    TfrmMensagem& f = Janela();
    // Row 3's date '2013x304' is invalid, so the delete stops with the error before any request
    // and keeps the row.
    f.tbMensagem.moveTo(3);
    ui.confirmAnswers = {true};
    f.acExcluirExecute();
    EXPECT_EQ(Chamadas(kEliminar), 0u);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao excluir mensagem"});
    EXPECT_EQ(f.tbMensagem.recordCount(), 5u);
}

TEST_F(Mensagem, DeletingTheLastMessageDisablesDeleteAndReply) {
    // With a single row, the delete leaves an empty table, where both actions must turn off just
    // as after an empty load.
    lista = Mensagens({"JOAO|U|ANA|X|20130304|14:30|Bom dia"});
    TfrmMensagem& f = Janela();
    EXPECT_TRUE(f.acExcluirEnabled);
    ui.confirmAnswers = {true};
    f.acExcluirExecute();
    EXPECT_TRUE(f.tbMensagem.isEmpty());
    EXPECT_FALSE(f.acExcluirEnabled);
    EXPECT_FALSE(f.acResponderEnabled);
}

} // namespace
} // namespace orvalis
