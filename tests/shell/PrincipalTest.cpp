/*
 * Tests TfrmPrincipal, the main window logic that, on its first activation, reads the settings,
 * runs the login through a ViewHost and enables each view's action by the user's rights.
 * FakeViewHost stands in for the window system: it records child creation, showing, closing and
 * drawing suspension in log, keeps open children with their maximized flag, logs in as user, and
 * throws when asked to create failOn. The fixture writes a settings file, answers the relay with a
 * successful login and a two-user table, and registers every action's child view except finance.
 */
#include "core/FileIo.h"
#include "shell/TdlgLogin.h"
#include "shell/TdlgOpcoes.h"
#include "shell/TfrmPrincipal.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;

class FakeViewHost : public ViewHost {
public:
    std::map<std::string, bool> children; // name -> maximized
    std::vector<std::string> log;
    std::string failOn;
    std::string user = "admin";

    // For a child not yet created it returns false and logs nothing, so log shows only children
    // that already exist being shown.
    bool ShowChild(std::string_view name) override {
        if (!children.contains(std::string(name))) return false;
        log.push_back("show " + std::string(name));
        return true;
    }
    void CreateChild(std::string_view name, bool maximized) override {
        // The throw stands for a view that fails to build. The tests expect its text to be shown
        // and the other views kept.
        if (name == failOn) throw std::runtime_error("falhou");
        children[std::string(name)] = maximized;
        log.push_back("create " + std::string(name));
    }
    void CloseAllChildren() override {
        children.clear();
        log.push_back("close all");
    }
    void SetDrawingSuspended(bool s) override { log.push_back(s ? "suspend" : "resume"); }
    // Fills the dialog as the current user and clicks OK itself, so every login goes through
    // without a script.
    bool ShowLoginDialog(TdlgLogin& d) override {
        log.push_back("login dialog");
        d.edNumeroSerie = "ab123";
        d.edUsuario = user;
        d.edSenha = "x";
        d.btnOKClick();
        return true;
    }
    bool ShowOptionsDialog() override { return true; }
    void CloseMainWindow() override { log.push_back("close main"); }
};

class Principal : public ::testing::Test {
protected:
    Principal() {
        folder = (std::filesystem::temp_directory_path() /
                  ("orvalis-principal-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string() +
                 "/";
        std::filesystem::create_directories(folder);
        WriteFileAtomically(folder + "Orvalis.ini",
                            "[Opcoes Geral]\nChecarNovasMensagens=N\nWebServiceTimeout=45\n"
                            "[Servidor]\nChamadasSimultaneas=3\n");
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        // Every login succeeds as kind 1. "USUARIO" gives an administrator row and a row whose
        // rights list only two entries, separated by asterisks. Every other command gets a one-row
        // table.
        relay->handler = [](const FakeRelay::Request& r) -> FakeRelay::Answer {
            if (r.operation == "ConsumidorEfetuarLogin")
                return {.resultXml = "<TipoCliente>1</TipoCliente><TipoTarvik>1</TipoTarvik><StatusRetorno>0"
                                     "</StatusRetorno>"};
            if (r.comando == "USUARIO")
                return {.resultadoByteArray = "Codigo,STRING,8|Administrador,BOOLEAN,0|Permissoes,MEMO,0\r\n"
                                              "ADMIN|True|\r\nRECEP|False|AGENDA MEDICA*PACIENTES.VISITAS*"};
            return {.resultadoByteArray = "A,STRING,5\r\nx"};
        };
        dm = std::make_unique<TdmArquivo>(
            ui, state, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        opcoes = std::make_unique<TdlgOpcoes>(dm->tbConta, ui, folder);
        frm = std::make_unique<TfrmPrincipal>(*dm, state, ui, host, *opcoes, folder);
        for (const auto& a : frm->actions)
            if (!a.child.empty() && a.name != "acFinanceiro") frm->RegisterView(a.child);
        // Three "no" answers are queued for confirmations that the start and the logins may ask.
        ui.confirmAnswers = {false, false, false};
    }
    ~Principal() override { std::filesystem::remove_all(folder); }

    // Lists only enabled actions that have a toolbar button, so the always-on menu actions are
    // left out.
    std::vector<std::string> enabledViews() {
        std::vector<std::string> out;
        for (const auto& a : frm->actions)
            if (!a.button.empty() && a.enabled) out.push_back(a.name);
        return out;
    }

    std::string folder;
    ScriptedUi ui;
    LoginState state;
    FakeRelay* relay = nullptr;
    FakeViewHost host;
    std::unique_ptr<TdmArquivo> dm;
    std::unique_ptr<TdlgOpcoes> opcoes;
    std::unique_ptr<TfrmPrincipal> frm;
};

TEST_F(Principal, StartUpReadsTheExpiryLogsInAndEnablesTheAllowedViews) {
    EXPECT_TRUE(enabledViews().empty());
    for (const char* always : {"acLogin", "acOpcao", "acSobre", "acSair"})
        EXPECT_TRUE(frm->action(always).enabled);
    frm->FormActivate();
    frm->FormActivate(); // the sequence runs once
    // 45 and 3 come from WebServiceTimeout and ChamadasSimultaneas in the fixture's file. The
    // second request carries the timeout.
    EXPECT_EQ(dm->taskExpiry(), 45);
    EXPECT_EQ(dm->servicos().callsInFlight(), 3);
    EXPECT_NE(relay->requests.at(1).body.find("<Timeout>45</Timeout>"), std::string::npos);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "login dialog"), 1);
    // After the start, the options dialog is left on the accounts page.
    EXPECT_EQ(opcoes->activePage, TdlgOpcoes::ContasParaLogin);
    // Every view the user may use, but the library (it opens nothing) and finance (not built here).
    EXPECT_EQ(enabledViews(), (std::vector<std::string>{"acPaciente", "acAgenda", "acTelefone", "acEspera",
                                                        "acVisita", "acMensagem", "acMedicamento", "acSMS"}));
    EXPECT_TRUE(frm->BarraStatus.starts_with("Usu\xE1rio: ADMIN - Logado em: AB123"));
}

TEST_F(Principal, ASecondLoginWithFewerRightsClosesTheViewsAndDisablesWhatIsLost) {
    frm->FormActivate();
    frm->Execute("acAgenda");
    frm->Execute("acVisita");
    EXPECT_EQ(host.children.size(), 2u);
    host.user = "recep";
    // Logging in again as the restricted user closes every open view, clears the pressed button
    // and disables the actions whose rights are lost.
    frm->Execute("acLogin");
    EXPECT_TRUE(host.children.empty());
    EXPECT_EQ(frm->pressedButton, "");
    EXPECT_FALSE(frm->action("acAgenda").enabled);
    EXPECT_FALSE(frm->action("acSMS").enabled);
    EXPECT_FALSE(frm->action("acVisita").enabled);
    EXPECT_TRUE(frm->action("acPaciente").enabled);
}

TEST_F(Principal, EachViewOpensOnceAndTheAgendaIsBuiltWithDrawingSuspended) {
    frm->FormActivate();
    host.log.clear();
    frm->Execute("acAgenda");
    // The second Execute of the same view creates nothing new. Only the agenda is built between
    // suspend and resume.
    frm->Execute("acAgenda");
    // AbrirPaciente creates the patient view without maximizing it, and the later Execute only
    // shows it.
    frm->AbrirPaciente();
    frm->Execute("acPaciente");
    EXPECT_EQ(host.log, (std::vector<std::string>{"suspend", "create frmAgenda", "resume", "show frmAgenda",
                                                  "create frmPaciente", "show frmPaciente"}));
    EXPECT_FALSE(host.children["frmPaciente"]); // opened for a record: not maximized
    EXPECT_TRUE(host.children["frmAgenda"]);
    EXPECT_EQ(frm->pressedButton, "cmPaciente");
    // Pending events were processed at least once while the views were opening.
    EXPECT_GE(ui.eventsProcessed, 1);

    // Creating frmVisita now throws: its text is shown, no child is added, and the wait depth
    // returns to zero.
    host.failOn = "frmVisita";
    frm->Execute("acVisita");
    EXPECT_EQ(ui.texts().back(), "falhou");
    EXPECT_EQ(host.children.size(), 2u);
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(Principal, AnExpiryThatIsNoIntegerStopsTheStartBeforeTheLogin) {
    // A non-integer expiry shows one message, keeps the default of 20 and stops before the login,
    // as the empty host log shows.
    WriteFileAtomically(folder + "Orvalis.ini", "[Opcoes Geral]\nWebServiceTimeout=abc\n");
    frm->FormActivate();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(dm->taskExpiry(), 20);
    EXPECT_TRUE(host.log.empty());
    frm->Execute("acLogin"); // the user can still log in
    EXPECT_TRUE(state.Logado);
}

TEST_F(Principal, DisabledViewsDoNothingAndTheOtherActionsDoTheirPart) {
    // No login has happened yet, so every view is disabled and Execute opens nothing.
    frm->Execute("acAgenda");
    EXPECT_TRUE(host.children.empty());
    frm->Execute("acSobre");
    EXPECT_EQ(ui.texts().back(), "Orvalis 1.0");
    // Items changed before acOpcao take effect when it runs, because ShowOptionsDialog returns
    // true as a confirmed dialog would.
    opcoes->FindItem("WebServiceTimeout")->value = "60";
    opcoes->FindItem("ChamadasSimultaneas")->value = "2";
    frm->Execute("acOpcao");
    EXPECT_EQ(dm->taskExpiry(), 60);
    EXPECT_EQ(dm->servicos().callsInFlight(), 2);
    frm->Execute("acSair");
    EXPECT_EQ(host.log.back(), "close main");
}

TEST_F(Principal, ExtraModulesShowTheMedicationAndFinanceButtonsWhichTheRightsStillEnable) {
    struct Case {
        std::string setting; // the line under [Opcoes Geral], "" for none
        bool shown;
    };
    // The key matches in any letter case, but only the value "S" shows the buttons; "s" leaves
    // them hidden.
    for (const Case& c : {Case{"", false}, Case{"ModulosExtras=N", false}, Case{"ModulosExtras=S", true},
                          Case{"modulosextras=S", true}, Case{"ModulosExtras=s", false}}) {
        SCOPED_TRACE(c.setting);
        WriteFileAtomically(folder + "Orvalis.ini",
                            "[Opcoes Geral]\nChecarNovasMensagens=N\nWebServiceTimeout=45\n" + c.setting +
                                "\n");
        // A new window for each case, so its first activation reads the file just written.
        TfrmPrincipal f(*dm, state, ui, host, *opcoes, folder);
        f.RegisterView("frmMedicamento");
        f.RegisterView("frmFinanceiro");
        f.FormActivate();
        EXPECT_EQ(f.action("acMedicamento").buttonVisible, c.shown);
        EXPECT_EQ(f.action("acFinanceiro").buttonVisible, c.shown);
        EXPECT_FALSE(f.action("acBiblioteca").buttonVisible);
        // The administrator of an office of kind 1 may use both.
        EXPECT_TRUE(f.action("acMedicamento").enabled);
        EXPECT_TRUE(f.action("acFinanceiro").enabled);
    }
    // Shown or not, an office of kind 2 may use neither.
    state.TipoCliente = 2;
    // After the kind changes, rights are applied again to the existing window.
    frm->AplicarDireitos();
    EXPECT_FALSE(frm->action("acMedicamento").enabled);
    EXPECT_FALSE(frm->action("acFinanceiro").enabled);

    // Ticked in the options dialog, the buttons show once it is confirmed.
    frm->FormActivate();
    EXPECT_FALSE(frm->action("acMedicamento").buttonVisible);
    opcoes->FindItem("ModulosExtras")->value = "S";
    frm->Execute("acOpcao");
    EXPECT_TRUE(frm->action("acMedicamento").buttonVisible);
    EXPECT_TRUE(frm->action("acFinanceiro").buttonVisible);
}

} // namespace
} // namespace orvalis
