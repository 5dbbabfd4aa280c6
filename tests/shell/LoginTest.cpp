/*
 * Tests RealizarLogin, which shows the login dialog through a LoginHost, sends the login to the
 * office, fills LoginState from the answer and the user table, then applies rights, resets views,
 * sets the status text and may offer new messages. The Login fixture joins a ScriptedUi, a
 * LoginState and a TdmArquivo whose ServicosSoap transport is a FakeRelay answered by Office.
 * Tests change loginStatus, tipoCliente, newMessages and detalheFailure to pick the office's
 * replies. ScriptedUi hands out confirm and input answers in order and records messages and
 * questions, so each test queues the answers its run will use.
 */
#include "core/FileIo.h"
#include "shell/Accounts.h"
#include "shell/RealizarLogin.h"
#include "shell/Settings.h"
#include "shell/TdlgLogin.h"
#include "support/FakeRelay.h"
#include "support/OwnerOnly.h"
#include "support/ScriptedUi.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;

// The main window as the login sees it: the dialog is filled and confirmed by the test's script.
class FakeHost : public LoginHost {
public:
    // Fills the dialog's fields; returning false stands for a cancelled dialog.
    std::function<bool(TdlgLogin&)> dialogScript;
    // std::less<> lets Opcao look up a string_view without building a string; these tests only
    // ever set this one key.
    std::map<std::string, std::string, std::less<>> options{{"ChecarNovasMensagens", "S"}};
    std::string statusText;
    // Host calls are counted so tests can check that a failed login leaves the window alone.
    int rightsApplied = 0, viewsReset = 0, messagesOpened = 0;

    // Makes the dialog visible and activates it first, lets the script fill the fields, and then
    // clicks OK.
    bool ShowLoginDialog(TdlgLogin& dialog) override {
        dialog.visible = true;
        dialog.FormActivate();
        if (!dialogScript(dialog)) return false;
        dialog.btnOKClick();
        return true;
    }
    void SetStatusText(const std::string& text) override { statusText = text; }
    void AplicarDireitos() override { ++rightsApplied; }
    void ResetarViews() override { ++viewsReset; }
    void AbrirMensagens() override { ++messagesOpened; }
    std::string Opcao(std::string_view key) override { return options.find(key)->second; }
};

// A refused answer, like the office's, grants no agendas.
std::string LoginAnswer(int status, int tipoCliente = 1, const std::string& msg = "") {
    // Builds the login result XML. Status 0 puts "1" in the flag element and any other status puts
    // "0". For example, LoginAnswer(-3, 1, "Cliente bloqueado") gives StatusRetorno -3 with that
    // message.
    return "<NS>AB123</NS><TipoCliente>" + std::to_string(tipoCliente) + "</TipoCliente><TipoTarvik>" +
           (status == 0 ? "1" : "0") + "</TipoTarvik>" + "<StatusRetorno>" + std::to_string(status) +
           "</StatusRetorno><MsgRetorno>" + msg + "</MsgRetorno>";
}

class Login : public ::testing::Test {
protected:
    Login() {
        // The trailing slash is kept because folder is joined to file names by plain
        // concatenation, as in folder + "Contas.inf".
        folder = (std::filesystem::temp_directory_path() /
                  ("orvalis-login-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string() +
                 "/";
        std::filesystem::create_directories(folder);
        auto transport = std::make_unique<FakeRelay>();
        // The raw pointer is taken before ownership moves into ServicosSoap, so the test can set
        // the handler and read requests while dm lives.
        relay = transport.get();
        dm = std::make_unique<TdmArquivo>(
            ui, state, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        // Office reads the fixture's fields at call time, so a change made inside a test takes
        // effect on the next Run.
        relay->handler = [this](const FakeRelay::Request& r) { return Office(r); };
        host.dialogScript = [](TdlgLogin& d) {
            // The default input. The serial is typed in lower case, and ASuccessfulLogin checks
            // that it is sent in upper case.
            d.edNumeroSerie = "ab123";
            d.edUsuario = "joao";
            d.edSenha = "segredo";
            return true;
        };
    }
    ~Login() override { std::filesystem::remove_all(folder); }

    // Answers by operation or command. A loginStatus of 99 becomes a transport failure. A set
    // detalheFailure replaces the user-details answer. "USUARIO" returns a two-row user table. The
    // message query returns one row or none, depending on newMessages. Anything else gets a
    // one-row attribute table.
    FakeRelay::Answer Office(const FakeRelay::Request& r) {
        if (r.operation == "ConsumidorEfetuarLogin") {
            if (loginStatus == 99) return {.transportFailure = true};
            return {.resultXml = LoginAnswer(loginStatus, tipoCliente, "Cliente bloqueado")};
        }
        if (r.operation == "ConsumidorGeralObterDetalheUsuario" && detalheFailure) return *detalheFailure;
        // The row names are in mixed case while the typed user is in lower case, so a match shows
        // that the lookup ignores letter case.
        if (r.comando == "USUARIO")
            return {.resultadoByteArray =
                        "Codigo,STRING,8|Grupo,STRING,30|Medico,BOOLEAN,0|CodMedico,INTEGER,0|"
                        "Permissoes,MEMO,0\r\nAna|recepcao|False|0|\r\nJoao|medicos|True|7|"
                        "PACIENTES.ESPERA*"};
        if (r.comando.starts_with("Select * from Mensagem"))
            return {.resultadoByteArray = "Origem,STRING,8\r\n" + std::string(newMessages ? "ANA" : "")};
        return {.resultadoByteArray = "Atributo,STRING,30|Valor,STRING,30\r\nx|y"};
    }
    // Each Run is a full login attempt against the same state, so a test can run it twice to see
    // what a second attempt keeps.
    bool Run() { return RealizarLogin(*dm, state, ui, host, SettingsPath(folder), folder); }

    std::string folder;
    ScriptedUi ui;
    LoginState state;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    FakeHost host;
    int loginStatus = 0;
    int tipoCliente = 1;
    bool newMessages = true;
    std::optional<FakeRelay::Answer> detalheFailure;
};

TEST_F(Login, ASuccessfulLoginFillsTheStateAndOffersNewMessages) {
    // Confirm answers are used in order: the offer to save a first account, then the new-messages
    // question.
    ui.confirmAnswers = {false, true}; // no first account; yes, show the messages
    ASSERT_TRUE(Run());
    const std::string& body = relay->requests.at(0).body;
    EXPECT_NE(body.find("<NS>AB123</NS>"), std::string::npos);
    EXPECT_NE(body.find("<Usuario>joao</Usuario>"), std::string::npos); // sent as typed
    EXPECT_TRUE(state.Logado);
    EXPECT_EQ(state.NS, "AB123");
    EXPECT_EQ(state.Usuario, "JOAO");
    EXPECT_TRUE(state.Medico); // the row "Joao" found without letter case
    EXPECT_EQ(state.Grupo, "MEDICOS");
    EXPECT_EQ(state.CodMedico, 7);
    EXPECT_EQ(state.Permissoes, "PACIENTES.ESPERA*");
    // The status text ends with the date and time, so only its start is compared, plus its length
    // against a placeholder of the same shape.
    EXPECT_TRUE(host.statusText.starts_with("Usu\xE1rio: JOAO - Logado em: AB123 \xE0s: "))
        << host.statusText;
    EXPECT_EQ(host.statusText.size(),
              std::string("Usu\xE1rio: JOAO - Logado em: AB123 \xE0s: dd/mm/yyyy - hh:nn").size());
    EXPECT_EQ(host.rightsApplied, 1);
    EXPECT_EQ(host.viewsReset, 1);
    // The message query is the last request, and it names the user in upper case.
    EXPECT_EQ(relay->requests.back().comando, "Select * from Mensagem where Destino='JOAO'");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Login efetuado com sucesso"});
    EXPECT_EQ(ui.questions.back().text, "Existem mensagens pra voc\xEA. Deseja visualiz\xE1-las?");
    EXPECT_EQ(host.messagesOpened, 1);
    // A waitDepth back at zero shows that every wait begun during the login was ended.
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(Login, RejectionsShowTheirMessageAndChangeNothing) {
    // The messages shown for each status: -7 and -6 give the same text, -3 shows the office's own
    // MsgRetorno, and 99 (a transport failure) shows an error followed by a second message.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {-7, {"Usu\xE1rio ou senha inv\xE1lidos"}},
        {-6, {"Usu\xE1rio ou senha inv\xE1lidos"}},
        {-1, {"Tarvik n\xE3o executando no cliente ou cliente n\xE3o tem permiss\xE3o para acesso remoto"}},
        {-3, {"Cliente bloqueado"}},
        {99, {"Erro ao acessar servidor: Conex\xE3o recusada", "Servidor indispon\xEDvel"}},
    };
    for (const auto& [status, messages] : cases) {
        SCOPED_TRACE(status);
        loginStatus = status;
        ui.messages.clear();
        ui.confirmAnswers = {false};
        EXPECT_FALSE(Run());
        EXPECT_EQ(ui.texts(), messages);
        EXPECT_FALSE(state.Logado);
        EXPECT_EQ(host.rightsApplied, 0);
        // The fixture is fresh for this test, so an empty loginAnswer shows that no rejection
        // stored one.
        EXPECT_FALSE(state.loginAnswer); // a rejection is no login answer to keep
    }
}

TEST_F(Login, AFailedSecondLoginKeepsTheFirst) {
    ui.confirmAnswers = {false, false};
    ASSERT_TRUE(Run());
    // A transport failure on the second attempt must leave the first login's user and rights
    // untouched.
    loginStatus = 99;
    ui.messages.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(ui.texts().back(), "Servidor indispon\xEDvel");
    EXPECT_TRUE(state.Logado);
    EXPECT_EQ(state.Usuario, "JOAO");
    EXPECT_EQ(host.rightsApplied, 1);
}

// A password typo after a good login must not take the agendas away from the user still logged in.
TEST_F(Login, ARefusedSecondLoginKeepsTheFirstLoginAnswer) {
    ui.confirmAnswers = {false, false};
    ASSERT_TRUE(Run());
    // AgendaPermitida depends on the kept login answer, so checking it before and after the
    // refusal shows that the answer was not replaced.
    ASSERT_TRUE(AgendaPermitida(state, "DRJOAO"));
    loginStatus = -6;
    ui.messages.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Usu\xE1rio ou senha inv\xE1lidos"});
    EXPECT_TRUE(state.Logado);
    ASSERT_TRUE(state.loginAnswer);
    EXPECT_EQ(state.loginAnswer->StatusRetorno, 0);
    EXPECT_TRUE(AgendaPermitida(state, "DRJOAO"));
}

TEST_F(Login, NoMessageQueryWhenTheOptionIsOffOrTheOfficeIsOfKindTwo) {
    // Two rounds: the option off with kind 1, and the option on with kind 2. Each one alone stops
    // the message query.
    for (const auto& [option, kind] : std::vector<std::pair<std::string, int>>{{"N", 1}, {"S", 2}}) {
        SCOPED_TRACE(option + std::to_string(kind));
        host.options["ChecarNovasMensagens"] = option;
        tipoCliente = kind;
        // Requests and questions are cleared so that only this round's are checked.
        relay->requests.clear();
        ui.questions.clear();
        ui.confirmAnswers = {false};
        ASSERT_TRUE(Run());
        for (const auto& r : relay->requests)
            EXPECT_EQ(r.comando.find("Mensagem"), std::string::npos);
        EXPECT_EQ(ui.questions.size(), 1u); // only the first-account question
    }
    // After the loop the state holds the kind-2 login, which allows this agenda no more.
    EXPECT_FALSE(AgendaPermitida(state, "DRJOAO")); // kind 2
}

// The user details of an office of kind 2 that fail in transport are reported like a failing
// reference table: the login still completes.
TEST_F(Login, AnOfficeOfKindTwoWhoseUserDetailsFailStillLogsIn) {
    tipoCliente = 2;
    // A transport failure and an HTTP 500 on the user-details call must both still end in a login.
    // The error and a general note are shown before the success message.
    const std::vector<std::pair<FakeRelay::Answer, std::string>> cases = {
        {{.transportFailure = true}, "Erro ao acessar servidor: Conex\xE3o recusada"},
        {{.httpStatus = 500}, "Erro ao acessar servidor: Erro HTTP 500 (Erro interno do servidor)"},
    };
    for (const auto& [failure, message] : cases) {
        SCOPED_TRACE(message);
        detalheFailure = failure;
        ui.messages.clear();
        ui.confirmAnswers = {false};
        ASSERT_TRUE(Run());
        EXPECT_EQ(ui.texts(), (std::vector<std::string>{message, "Erro desconhecido ao buscar usuario",
                                                        "Login efetuado com sucesso"}));
        EXPECT_TRUE(state.Logado);
        EXPECT_EQ(state.TipoCliente, 2);
    }
}

TEST_F(Login, TheFirstAccountIsSavedAndRememberedAsTheLastLogin) {
    // Yes to saving the first account, no to the messages; the input answer becomes the account's
    // description.
    ui.confirmAnswers = {true, false};
    ui.inputAnswers = {std::string("Consult\xF3rio")};
    ASSERT_TRUE(Run());
    EXPECT_EQ(ui.questions.at(0).text,
              "Voc\xEA n\xE3o possui nenhuma conta cadastrada. Deseja cadastrar esta conta?");
    EXPECT_EQ(ui.questions.at(1).title, "Cadastrando primeira conta");
    EXPECT_EQ(ReadSetting(SettingsPath(folder), "Variaveis", "Ultimo login", ""), "Consult\xF3rio");
    // The saved accounts file must be readable only by its owner.
    EXPECT_TRUE(testing::OnlyOwnerMayOpen(folder + "Contas.inf"));

    Table reread;
    LoadAccounts(reread, folder);
    ASSERT_EQ(reread.recordCount(), 1u);
    reread.first();
    EXPECT_EQ(reread.fieldByName("NumeroSerie").asString(), "ab123"); // saved as typed
    EXPECT_EQ(reread.fieldByName("Descricao").asString(), "Consult\xF3rio");

    // The next dialog starts on that account, and puts the focus on a missing password.
    dm->tbConta.first();
    dm->tbConta.edit();
    // The password is blanked so that the new dialog has a missing password to focus.
    dm->tbConta.fieldByName("Senha").setAsString("");
    dm->tbConta.post();
    TdlgLogin dialog(dm->tbConta, ui, SettingsPath(folder), folder);
    // The last login is written in a different letter case from the saved description, so
    // selecting index 0 shows that the match ignores case.
    WriteSetting(SettingsPath(folder), "Variaveis", "Ultimo login", "CONSULT\xD3RIO");
    dialog.FormCreate();
    EXPECT_EQ(dialog.cbContaIndex, 0);
    EXPECT_EQ(dialog.edUsuario, "joao");
    EXPECT_FALSE(dialog.senhaFocused); // not visible yet
    dialog.visible = true;
    dialog.FormActivate();
    EXPECT_TRUE(dialog.senhaFocused);
    // Clearing the account deselects it (index -1) and empties the serial field.
    dialog.btnLimparContaClick();
    EXPECT_EQ(dialog.cbContaIndex, -1);
    EXPECT_EQ(dialog.edNumeroSerie, "");
}

TEST_F(Login, ACancelledDialogChangesNothing) {
    // The script returns false, so ShowLoginDialog never clicks OK and nothing is sent or stored.
    host.dialogScript = [](TdlgLogin&) { return false; };
    EXPECT_FALSE(Run());
    EXPECT_TRUE(relay->requests.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(state.loginAnswer);
}

} // namespace
} // namespace orvalis
