/*
 * Checks the INI-style settings store through its public calls. SettingsPath finds the file in a
 * folder, ReadSetting returns a typed value or the caller's default, and WriteSetting rewrites the
 * file while keeping the other keys. Each test gets its own empty folder from the fixture, so a
 * file written by one test never reaches another. The cases pin case-insensitive lookup of
 * sections, keys and the file name, byte-exact round trips of one-byte text and multi-line values,
 * reading files written one line per key, errors from a write that cannot be done, and owner-only
 * permissions after a write.
 */
#include "shell/Settings.h"

#include "core/FileIo.h"
#include "support/OwnerOnly.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

namespace orvalis {
namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder unique, so parallel runs of the suite
        // and the tests within one run never share a file.
        dir = std::filesystem::temp_directory_path() /
              ("orvalis-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // Ends in a slash because SettingsPath joins the folder and the file name by plain
        // concatenation, as the expected value in the file-name test shows.
        folder = dir.string() + "/";
    }
    // Removes the folder and whatever the test wrote into it, also after a failed expectation.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string folder;
};

TEST_F(Settings, SectionsAndKeysIgnoreLetterCaseAndMissingOnesGiveTheDefault) {
    const std::string path = SettingsPath(folder);
    EXPECT_EQ(ReadSetting(path, "Opcoes Geral", "WebServiceTimeout", 20), 20); // no file yet
    WriteFileAtomically(path, "[opcoes geral]\r\nwebservicetimeout=45\r\nChecarNovasMensagens=N\r\nVazio=\r\n"
                              "Texto= 12x\r\n");
    // Each row is section, key, default and expected value. The text 12x with a blank before it is
    // no integer, and an empty value falls back to the default for integers, unlike the string
    // read below.
    const std::vector<std::tuple<std::string, std::string, int, int>> integers = {
        {"Opcoes Geral", "WebServiceTimeout", 20, 45},
        {"OPCOES GERAL", "WEBSERVICETIMEOUT", 20, 45},
        {"Opcoes Geral", "Texto", 7, 7},           // not an integer
        {"Opcoes Geral", "Vazio", 7, 7},           // empty
        {"Opcoes SMS", "WebServiceTimeout", 3, 3}, // other section
    };
    for (const auto& [section, key, def, expected] : integers) {
        SCOPED_TRACE(section + "/" + key);
        EXPECT_EQ(ReadSetting(path, section, key, def), expected);
    }
    // Both names match the file's lower-case spelling only because case is ignored.
    EXPECT_EQ(ReadSetting(path, "Opcoes geral", "checarnovasmensagens", "S"), "N");
    EXPECT_EQ(ReadSetting(path, "Opcoes Geral", "Vazio", "x"), ""); // present but empty is not missing
}

TEST_F(Settings, WritesKeepTheOtherKeysAndTheBytesOfTheText) {
    const std::string path = SettingsPath(folder);
    const std::string text =
        "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA. Confirma\xE7\xE3o \x80";
    WriteSetting(path, "Opcoes SMS", "TEXTOENVIO", text);
    WriteSetting(path, "Opcoes SMS", "DDDPadrao", "11");
    WriteSetting(path, "Variaveis", "Ultimo login", "Consult\xF3rio");
    WriteSetting(path, "opcoes sms", "dddpadrao", 21); // same key, other case: replaced, not added
    EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "TEXTOENVIO", ""), text);
    EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "DDDPadrao", 0), 21);
    EXPECT_EQ(ReadSetting(path, "Variaveis", "Ultimo login", ""), "Consult\xF3rio");
    // Reading the raw bytes shows how the store wrote them, beyond what ReadSetting gives back.
    const std::string file = ReadFileBytes(path);
    EXPECT_NE(file.find("Consult\xF3rio"), std::string::npos); // Windows-1252 on disk, not UTF-8
    // No lower-case ddd anywhere means the replacement kept the key's first spelling, DDDPadrao,
    // rather than the spelling given in the later write.
    EXPECT_EQ(file.find("ddd"), std::string::npos);
}

TEST_F(Settings, TheFileIsFoundInAnyLetterCase) {
    WriteFileAtomically(folder + "ORVALIS.INI",
                        "[Servidor]\nurlrelay=http://10.0.0.1:8390/tarvik/servicos.asmx\n");
    // The file on disk is named in capitals, and SettingsPath returns that existing name rather
    // than its own spelling.
    EXPECT_EQ(SettingsPath(folder), folder + "ORVALIS.INI");
    const RelayEndpoint e = ReadRelayEndpoint(SettingsPath(folder));
    EXPECT_EQ(e.url, "http://10.0.0.1:8390/tarvik/servicos.asmx");
    EXPECT_EQ(e.ns, RelayEndpoint{}.ns); // missing key: the built-in default
}

TEST_F(Settings, AWriteThatCannotBeDoneFailsWithTheFileSystemsError) {
    WriteFileAtomically(folder + "arquivo", "x"); // a file where a folder should be
    const std::string path = folder + "arquivo/Orvalis.ini";
    // Creating the settings file under a regular file fails, and the error reaches the caller as
    // std::system_error.
    EXPECT_THROW(WriteSetting(path, "Variaveis", "Ultimo login", "B"), std::system_error);
    // Reading from the same impossible path does not throw; it gives the default.
    EXPECT_EQ(ReadSetting(path, "Variaveis", "Ultimo login", "padrao"), "padrao");
}

// The reminder text is typed in a tall box: every line must come back, and none may become a key.
TEST_F(Settings, ValuesOfSeveralLinesComeBackAsTypedAndWriteNoOtherKey) {
    const std::string path = SettingsPath(folder);
    // Each value holds something a line-by-line reader could take for structure: a key line, a
    // section header, blanks at either end, leading or trailing line breaks, the word END_OF_TEXT
    // alone or with a suffix, and quotes around an equals sign.
    const std::vector<std::string> values = {
        "Lembrete com @NomeMedico\nem @DATA as @HORA.\nChave=X\n[Variaveis]\nUltimo login=Outra",
        "  blanks before and after  ",
        "ends with a line break\n",
        "\n\nstarts after two empty lines",
        "<<<END_OF_TEXT",
        "a line\nEND_OF_TEXT\nChave=Y\nEND_OF_TEXT1 \nlast",
        "\"quoted\" = text",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // The neighbouring keys are rewritten on every pass, so each iteration checks the value
        // under test between known keys.
        WriteSetting(path, "Opcoes SMS", "Chave", "k1");
        WriteSetting(path, "Variaveis", "Ultimo login", "Consult\xF3rio");
        WriteSetting(path, "Opcoes SMS", "TEXTOENVIO", value);
        WriteSetting(path, "Opcoes SMS", "DDDPadrao", "11"); // a later write keeps the value whole too
        EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "TEXTOENVIO", "<missing>"), value);
        EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "Chave", "<missing>"), "k1");
        // The first value embeds a Variaveis header with Ultimo login=Outra, so this checks that
        // the real key keeps its own value.
        EXPECT_EQ(ReadSetting(path, "Variaveis", "Ultimo login", "<missing>"), "Consult\xF3rio");
        // Key X appears only inside the first value as Chave=X, so it must not exist as a key of
        // its own.
        EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "X", "<missing>"), "<missing>");
    }
}

// Files written before read as they always did: one line per key, blanks around the value dropped.
TEST_F(Settings, FilesWrittenBeforeReadAsBefore) {
    const std::string path = SettingsPath(folder);
    // Written in the one-line layout: CRLF endings, blanks around the equals sign and after the
    // value, and quotes around a value.
    WriteFileAtomically(path, "[Opcoes SMS]\r\nTEXTOENVIO = Lembrete em @DATA.  \r\nChave=\"abc\"\r\n"
                              "DDDPadrao=11\r\n");
    EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "TEXTOENVIO", ""), "Lembrete em @DATA.");
    // Quotes stay part of the value, while the blanks around TEXTOENVIO were dropped.
    EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "Chave", ""), "\"abc\"");
    // Writing another key must not move the old single-line value into a different layout.
    WriteSetting(path, "Opcoes SMS", "DDDPadrao", "21");
    EXPECT_EQ(ReadSetting(path, "Opcoes SMS", "TEXTOENVIO", ""), "Lembrete em @DATA.");
    // Still one line, ended as the platform ends lines.
    const std::string text = ReadFileBytes(path);
    const std::string line = "Lembrete em @DATA.";
    // Finding the value as one run of bytes shows it was not split across lines.
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t end = at + line.size();
    EXPECT_TRUE(text.compare(end, 1, "\n") == 0 || text.compare(end, 2, "\r\n") == 0) << text;
}

// The file holds the SMS gateway's key: an existing file readable by others is tightened when written.
TEST_F(Settings, TheFileIsForItsOwnerOnly) {
    const std::string path = SettingsPath(folder);
    WriteFileAtomically(path, "[Opcoes SMS]\nChave=abc\n");
    // The ASSERT stops the test if permissions could not be widened, since the later check would
    // then prove nothing.
    ASSERT_TRUE(testing::LetOthersRead(path));
    WriteSetting(path, "Opcoes SMS", "Chave", "def");
    // Rewriting an existing file must also narrow its permissions, not only give new files the
    // owner-only mode.
    EXPECT_TRUE(testing::OnlyOwnerMayOpen(path));
}

} // namespace
} // namespace orvalis
