/*
 * Tests on POSIX how ApplicationFolder picks the folder for the program's files from the
 * executable's path and an optional given data folder. An executable under /usr or /usr/local
 * counts as installed and gets Orvalis/ under XDG_CONFIG_HOME, or under HOME/.config when that
 * variable is unset or empty. An executable in a writable folder keeps its files beside itself,
 * and a given folder wins over both. The fixture points the variables into a per-test scratch
 * folder and restores them afterwards; every result ends in a slash and exists after the call.
 */
#include "shell/ApplicationFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvalis {
namespace {

// A scratch folder, with HOME and XDG_CONFIG_HOME pointed where each case says and put back after.
class ApplicationFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests from sharing a
        // folder.
        dir = std::filesystem::temp_directory_path() /
              ("orvalis-appfolder-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // Only variables that were set are saved; TearDown unsets both first, so one that was
        // unset before stays unset.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    }
    void TearDown() override {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
        // Full owner rights are given back to the scratch folder before remove_all walks it.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    void Environment(const std::optional<std::string>& home, const std::optional<std::string>& xdg) {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        // An empty optional leaves the variable unset, which is distinct from setting it to "", as
        // the cases test.
        if (home) ::setenv("HOME", home->c_str(), 1);
        if (xdg) ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
    }
    std::filesystem::path dir;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(ApplicationFolderTest, InstalledProgramKeepsItsFilesInTheUsersConfigurationFolder) {
    const std::string home = (dir / "home").string();
    const std::string xdg = (dir / "xdg").string();
    struct Case {
        const char* what;
        std::string executable;
        std::optional<std::string> xdg;
        std::string expected;
    };
    // /usr/bin counts as installed even for root, who could write there.
    const std::vector<Case> cases = {
        {"installed, XDG_CONFIG_HOME set", "/usr/bin/orvalis", xdg, xdg + "/Orvalis/"},
        {"installed, no XDG_CONFIG_HOME", "/usr/bin/orvalis", std::nullopt, home + "/.config/Orvalis/"},
        {"installed, empty XDG_CONFIG_HOME", "/usr/bin/orvalis", "", home + "/.config/Orvalis/"},
        {"installed in /usr/local", "/usr/local/bin/orvalis", xdg, xdg + "/Orvalis/"},
        {"path through dots into /usr", "/opt/../usr/bin/orvalis", xdg, xdg + "/Orvalis/"},
        {"a writable folder of its own", (dir / "unpacked" / "orvalis").string(), xdg,
         (dir / "unpacked/").string()},
    };
    std::filesystem::create_directories(dir / "unpacked");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are removed each round, so the is_directory check proves that
        // ApplicationFolder created the result itself.
        std::filesystem::remove_all(dir / "home");
        std::filesystem::remove_all(dir / "xdg");
        Environment(home, c.xdg);
        const std::string folder = ApplicationFolder(c.executable, std::nullopt);
        EXPECT_EQ(folder, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(folder)); // created when missing
    }
}

TEST_F(ApplicationFolderTest, ReadOnlyFolderOfItsOwnSendsTheFilesToTheConfigurationFolder) {
    // Root ignores permission bits, so the read-only folder would count as writable and the case
    // could not hold.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    std::filesystem::create_directories(dir / "readonly");
    std::filesystem::permissions(dir / "readonly",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Environment((dir / "home").string(), std::nullopt);
    // With XDG_CONFIG_HOME unset, the fallback is HOME/.config/Orvalis with a trailing slash.
    EXPECT_EQ(ApplicationFolder((dir / "readonly" / "orvalis").string(), std::nullopt),
              (dir / "home" / ".config" / "Orvalis").string() + "/");
    std::filesystem::permissions(dir / "readonly", std::filesystem::perms::owner_all);
}

TEST_F(ApplicationFolderTest, DataFolderGivenWinsAndIsCreated) {
    Environment((dir / "home").string(), std::nullopt);
    const std::string given = (dir / "dados" / "consultorio").string();
    EXPECT_EQ(ApplicationFolder("/usr/bin/orvalis", given), given + "/");
    // A trailing slash that is already present is not doubled.
    EXPECT_EQ(ApplicationFolder("/usr/bin/orvalis", given + "/"), given + "/");
    EXPECT_TRUE(std::filesystem::is_directory(given));
}

} // namespace
} // namespace orvalis
