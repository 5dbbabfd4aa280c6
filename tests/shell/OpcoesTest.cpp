/*
 * Tests TdlgOpcoes, the options dialog that reads option values and the accounts table from a
 * settings folder, changes them in memory, and writes them only through GravarOpcoes.
 * CarregarOpcoes fills the items from defaults and the settings file and loads the accounts. Opcao
 * and FindItem read and change single items. The button handlers add, edit and delete accounts
 * through ScriptedUi's record edits and confirmations. Each test gets its own temporary folder,
 * and a TdmArquivo built over a FakeRelay supplies the tbConta table that the dialog edits.
 */
#include "core/FileIo.h"
#include "remote/Arquivo.h"
#include "shell/Accounts.h"
#include "shell/ReminderTemplates.h"
#include "shell/Settings.h"
#include "shell/TdlgOpcoes.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::ScriptedUi;

class Opcoes : public ::testing::Test {
protected:
    Opcoes() {
        folder = (std::filesystem::temp_directory_path() /
                  ("orvalis-opcoes-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string() +
                 "/";
        std::filesystem::create_directories(folder);
    }
    ~Opcoes() override { std::filesystem::remove_all(folder); }

    // Builds a record-edit script for ScriptedUi. It sets the four account fields and returns
    // confirm; false stands for an editor closed without saving, which must add or change nothing.
    static std::function<bool(Table&)> Fill(std::string ns, std::string user, std::string password,
                                            std::string name, bool confirm = true) {
        return [=](Table& t) {
            t.fieldByName("NumeroSerie").setAsString(ns);
            t.fieldByName("Usuario").setAsString(user);
            t.fieldByName("Senha").setAsString(password);
            t.fieldByName("Descricao").setAsString(name);
            return confirm;
        };
    }

    std::string folder;
    ScriptedUi ui;
    LoginState login;
    // No handler is set on this relay; it exists only so that TdmArquivo can be built.
    TdmArquivo dm{ui, login,
                  std::make_unique<ServicosSoap>(RelayEndpoint{}, std::make_unique<testing::FakeRelay>())};
};

TEST_F(Opcoes, MissingSettingsGiveTheDefaultsAndKeysIgnoreLetterCase) {
    TdlgOpcoes dialog(dm.tbConta, ui, folder);
    // With no settings file every option has its default, and an unknown key reads as an empty
    // string.
    dialog.CarregarOpcoes();
    EXPECT_EQ(dialog.Opcao("TEXTOENVIO"), kReminderTemplates[0]);
    EXPECT_EQ(dialog.Opcao("ordemtelefones"), "3");
    EXPECT_EQ(dialog.Opcao("WebServiceTimeOut"), "20");
    EXPECT_EQ(dialog.Opcao("ChecarNovasMensagens"), "S");
    EXPECT_EQ(dialog.Opcao("ModulosExtras"), "N");
    EXPECT_EQ(dialog.Opcao("Inexistente"), "");

    // Section and key names are written here in other letter cases, so the lookups that follow
    // show both are matched without regard to case.
    WriteFileAtomically(folder + "orvalis.ini",
                        "[opcoes geral]\nwebservicetimeout=45\n[OPCOES SMS]\nencurtaurl=N\n");
    dialog.CarregarOpcoes();
    EXPECT_EQ(dialog.Opcao("WebServiceTimeOut"), "45");
    EXPECT_EQ(dialog.Opcao("EncurtaURL"), "N");
}

// The bound of relay calls in flight lives with the relay's address in section "Servidor"; one call at a
// time unless the file says otherwise.
TEST_F(Opcoes, CallsInFlightAreReadAndWrittenInTheServerSection) {
    TdlgOpcoes dialog(dm.tbConta, ui, folder);
    dialog.CarregarOpcoes();
    // The default is one call in flight, and the item carries a hint for the user.
    EXPECT_EQ(dialog.Opcao("ChamadasSimultaneas"), "1");
    EXPECT_FALSE(dialog.FindItem("ChamadasSimultaneas")->hint.empty());

    // The value under Servidor (3) wins over the same key under Opcoes Geral (2), and it is found
    // although its key is in lower case.
    WriteFileAtomically(folder + "Orvalis.ini",
                        "[Servidor]\nURLRelay=http://x/tarvik/servicos.asmx\n"
                        "chamadassimultaneas=3\n[Opcoes Geral]\nChamadasSimultaneas=2\n");
    dialog.CarregarOpcoes();
    EXPECT_EQ(dialog.Opcao("ChamadasSimultaneas"), "3");
    dialog.FindItem("ChamadasSimultaneas")->value = "2";
    // The write goes to Servidor and keeps the URLRelay line already in that section.
    ASSERT_TRUE(dialog.GravarOpcoes());
    EXPECT_EQ(ReadSetting(SettingsPath(folder), "Servidor", "ChamadasSimultaneas", ""), "2");
    EXPECT_EQ(ReadSetting(SettingsPath(folder), "Servidor", "URLRelay", ""), "http://x/tarvik/servicos.asmx");
}

TEST_F(Opcoes, AnExampleChoiceReplacesTheTextButOnlyOkWritesIt) {
    TdlgOpcoes dialog(dm.tbConta, ui, folder);
    dialog.CarregarOpcoes();
    dialog.FindItem("EXEMPLOSTEXTOENVIO")->value = "4";
    dialog.InspectorSMSItems4ItemChanged();
    EXPECT_EQ(dialog.Opcao("TEXTOENVIO"), "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA.");
    EXPECT_EQ(ReadSetting(SettingsPath(folder), "Opcoes SMS", "TEXTOENVIO", "<none>"), "<none>");
    ASSERT_TRUE(dialog.GravarOpcoes());
    EXPECT_EQ(ReadSetting(SettingsPath(folder), "Opcoes SMS", "TEXTOENVIO", ""),
              "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA.");

    // After choosing example 7 the text still holds example 4's template.
    dialog.FindItem("EXEMPLOSTEXTOENVIO")->value = "7";
    dialog.InspectorSMSItems4ItemChanged();
    EXPECT_EQ(dialog.Opcao("TEXTOENVIO"), "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA.");
}

TEST_F(Opcoes, AccountsAreAddedEditedAndDeletedThroughTheirButtons) {
    TdlgOpcoes dialog(dm.tbConta, ui, folder);
    // With no accounts, edit and delete each only report that no account is selected.
    dialog.btnEditarLoginClick();
    dialog.btnExcluirLoginClick();
    EXPECT_EQ(ui.texts(),
              (std::vector<std::string>{"Nenhuma conta selecionada", "Nenhuma conta selecionada"}));

    // The first edit is confirmed and adds an account. The second returns false, so the second
    // click adds nothing.
    ui.recordEdits = {Fill("AB123", "joaozinho1", "se\"nha", "Consult\xF3rio"),
                      Fill("X", "y", "z", "w", false)};
    dialog.btnNovoLoginClick();
    dialog.btnNovoLoginClick(); // closed: nothing added
    ASSERT_EQ(dm.tbConta.recordCount(), 1u);
    // Edit replaces the selected record's fields, including an empty password.
    ui.recordEdits = {Fill("AB123", "maria", "", "Cl\xEDnica")};
    dialog.btnEditarLoginClick();
    ASSERT_TRUE(dialog.GravarOpcoes());

    Table reread;
    // A second dialog over a new table reads the accounts file, so the checks go through what was
    // saved.
    TdlgOpcoes again(reread, ui, folder);
    again.CarregarOpcoes();
    ASSERT_EQ(reread.recordCount(), 1u);
    reread.first();
    EXPECT_EQ(reread.fieldByName("Usuario").asString(), "maria");
    EXPECT_EQ(reread.fieldByName("Senha").asString(), "");
    EXPECT_EQ(reread.fieldByName("Descricao").asString(), "Cl\xEDnica");

    // A ten-letter user and a password holding a double quote test how the file stores each.
    ui.recordEdits = {Fill("AB123", "joaozinho1", "se\"nha", "Consult\xF3rio")};
    dialog.btnEditarLoginClick();
    dialog.GravarOpcoes();
    again.CarregarOpcoes();
    reread.first();
    EXPECT_EQ(reread.fieldByName("Usuario").asString(), "joaozinh"); // cut to eight
    EXPECT_EQ(reread.fieldByName("Senha").asString(), "se\"nha");    // the quote survives the file

    // The first delete is answered no and the second yes, so only the confirmed one removes the
    // account.
    ui.confirmAnswers = {false, true};
    dialog.btnExcluirLoginClick();
    EXPECT_EQ(dm.tbConta.recordCount(), 1u);
    dialog.btnExcluirLoginClick();
    EXPECT_EQ(dm.tbConta.recordCount(), 0u);
    EXPECT_EQ(ui.questions.back().text, "Confirma exclus\xE3o da conta selecionada?");
    EXPECT_EQ(ui.questions.back().title, "Confirma\xE7\xE3o");
}

TEST_F(Opcoes, AFailedWriteIsShownAndKeepsTheDialogAsItWas) {
    // A plain file named "arquivo" stands where the folder should be, so the write must fail.
    WriteFileAtomically(folder + "arquivo", "x");
    TdlgOpcoes dialog(dm.tbConta, ui, folder + "arquivo/");
    dialog.FindItem("Chave")->value = "abc";
    // The failure is returned as false and shown as a single message.
    EXPECT_FALSE(dialog.GravarOpcoes());
    ASSERT_EQ(ui.messages.size(), 1u);
    // The value set before the failed write is still in the dialog.
    EXPECT_EQ(dialog.Opcao("Chave"), "abc");
}


// A damaged accounts file must not stop the start: its problem is shown, the program starts with no
// accounts, and the first save keeps the damaged file beside the new one.
TEST_F(Opcoes, ADamagedAccountsFileIsReportedAndKeptBeforeTheFirstSave) {
    ui.recordEdits = {Fill("AB123", "joao", "segredo", "Consult\xF3rio")};
    // A good accounts file is written first so each damaged case can be made from its bytes.
    TdlgOpcoes writer(dm.tbConta, ui, folder);
    writer.btnNovoLoginClick();
    ASSERT_TRUE(writer.GravarOpcoes());
    const std::string good = ReadFileBytes(folder + "Contas.inf");
    std::filesystem::remove(folder + "Contas.inf");
    // Replaces the first match of from in the good file. EXPECT_NE flags the case if the text is
    // not there.
    const auto replaced = [&good](std::string_view from, std::string_view to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string content; // empty: a folder of that name
        std::string problem;
    };
    // Each case gives damaged content and a piece the shown message must contain besides the path:
    // a file cut inside its definitions, letters in Codigo, an unknown field type, and a folder in
    // place of the file.
    const std::vector<Case> cases = {
        {"cut inside the definitions", good.substr(0, good.find("\"Senha=")),
         "CSV file ends inside its table definition."},
        {"letters in Codigo", replaced("\r\n,\"AB123\"", "\r\n\"abc\",\"AB123\""), "abc"},
        {"unknown field type", replaced("Codigo=Integer", "Codigo=Inteiro"),
         "Unknown field type (Inteiro) in CSV file. (\"Codigo=Inteiro,"},
        {"a folder", "", "Contas.inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt so that no damaged copy from the previous case remains.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.content.empty())
            std::filesystem::create_directory(folder + "Contas.inf");
        else
            WriteFileAtomically(folder + "Contas.inf", c.content);
        // A fresh ui, state and data module for each case, so message counts and the accounts
        // table start empty.
        ScriptedUi caseUi;
        LoginState caseLogin;
        TdmArquivo caseDm(
            caseUi, caseLogin,
            std::make_unique<ServicosSoap>(RelayEndpoint{}, std::make_unique<testing::FakeRelay>()));
        TdlgOpcoes dialog(caseDm.tbConta, caseUi, folder);
        dialog.CarregarOpcoes();

        ASSERT_EQ(caseUi.texts().size(), 1u);
        const std::string shown = caseUi.texts()[0];
        EXPECT_NE(shown.find(folder + "Contas.inf"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.problem), std::string::npos) << shown;
        EXPECT_EQ(caseDm.tbConta.recordCount(), 0u);
        EXPECT_EQ(dialog.Opcao("WebServiceTimeOut"), "20"); // the settings are still read

        caseUi.recordEdits = {Fill("CD456", "maria", "outra", "Cl\xEDnica")};
        dialog.btnNovoLoginClick();
        if (c.content.empty()) {
            EXPECT_FALSE(dialog.GravarOpcoes()); // a folder is never replaced
            EXPECT_TRUE(std::filesystem::is_directory(folder + "Contas.inf"));
            continue;
        }
        ASSERT_TRUE(dialog.GravarOpcoes());
        // The first good save keeps the damaged bytes unchanged at DamagedAccountsCopy. The new
        // file then loads with only the new account.
        EXPECT_EQ(ReadFileBytes(DamagedAccountsCopy(folder)), c.content);
        Table reread;
        LoadAccounts(reread, folder);
        ASSERT_EQ(reread.recordCount(), 1u);
        reread.first();
        EXPECT_EQ(reread.fieldByName("Descricao").asString(), "Cl\xEDnica");
    }
}

} // namespace
} // namespace orvalis
