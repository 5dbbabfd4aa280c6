/*
 * Tests the Windows rules of ApplicationFolder. An executable under a Program Files folder named
 * by ProgramFiles, ProgramW6432 or ProgramFiles(x86) counts as installed and sends its files to
 * Orvalis under APPDATA; an executable elsewhere uses its own folder, and a given data folder wins
 * over both. SetUp saves all four variables and points them into a per-test scratch folder, and
 * TearDown puts the saved values back. Folder builds each expected result the way results come
 * back: lexically normalised UTF-8 with "/" appended.
 */
#include "core/Utf8Path.h"
#include "shell/ApplicationFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <process.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

// A scratch folder, with APPDATA and the Program Files variables pointed into it and put back after.
class ApplicationFolderWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvalis-appfolder-" + std::to_string(::_getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // A missing variable is saved as "", and _putenv_s with an empty value removes the
            // variable, so restoring it leaves the variable unset again.
            saved.emplace_back(name, value ? value : "");
        }
        Set("APPDATA", Utf8FromPath(dir / "appdata"));
        Set("ProgramFiles", Utf8FromPath(dir / "Program Files"));
        Set("ProgramW6432", Utf8FromPath(dir / "Program Files"));
        Set("ProgramFiles(x86)", Utf8FromPath(dir / "Program Files (x86)"));
    }
    void TearDown() override {
        for (const auto& [name, value] : saved)
            Set(name, value);
        std::filesystem::remove_all(dir);
    }
    static void Set(const std::string& name, const std::string& value) {
        ::_putenv_s(name.c_str(), value.c_str());
    }
    std::string Folder(const std::filesystem::path& folder) const {
        return Utf8FromPath(folder.lexically_normal()) + "/";
    }

    static constexpr const char* kVariables[] = {"APPDATA", "ProgramFiles", "ProgramW6432",
                                                 "ProgramFiles(x86)"};
    std::filesystem::path dir;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(ApplicationFolderWindowsTest, InstalledProgramKeepsItsFilesInAppData) {
    struct Case {
        const char* what;
        std::filesystem::path executable;
        std::string expected;
    };
    // The expected folder is normalised and slash-terminated, so it matches the returned text
    // exactly.
    const std::string appData = Folder(dir / "appdata" / "Orvalis");
    // Program Files counts as installed even for an administrator, who could write there.
    const std::vector<Case> cases = {
        {"under Program Files", dir / "Program Files" / "Orvalis" / "orvalis.exe", appData},
        {"letter case differs", dir / "PROGRAM FILES" / "Orvalis" / "orvalis.exe", appData},
        {"under Program Files (x86)", dir / "Program Files (x86)" / "Orvalis" / "orvalis.exe", appData},
        {"path through dots", dir / "outro" / ".." / "Program Files" / "Orvalis" / "orvalis.exe", appData},
        {"a folder whose name only starts alike", dir / "Program Files Antigo" / "orvalis.exe",
         Folder(dir / "Program Files Antigo")},
        {"a writable folder of its own", dir / "unpacked" / "orvalis.exe", Folder(dir / "unpacked")},
        {"a folder with an accented name", dir / PathFromUtf8("Consult\xC3\xB3rio") / "orvalis.exe",
         Folder(dir / PathFromUtf8("Consult\xC3\xB3rio"))},
    };
    // Differing letter case still counts as installed, while "Program Files Antigo", which only
    // starts with the same text, does not, so the match is on whole path components without regard
    // to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The executable's folder is created so the own-folder cases find an existing writable
        // folder; the executable itself need not exist.
        std::filesystem::create_directories(c.executable.parent_path());
        // APPDATA's folder is removed each round, so the is_directory check proves that the call
        // created it.
        std::filesystem::remove_all(dir / "appdata");
        // The path goes in as UTF-8, so the accented case checks the conversion in both
        // directions.
        const std::string folder = ApplicationFolder(Utf8FromPath(c.executable), std::nullopt);
        EXPECT_EQ(folder, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(folder))); // created when missing
    }
}

TEST_F(ApplicationFolderWindowsTest, DataFolderGivenWinsAndIsCreated) {
    const std::string given = Utf8FromPath(dir / "dados" / "consultorio");
    const std::string installed = Utf8FromPath(dir / "Program Files" / "Orvalis" / "orvalis.exe");
    EXPECT_EQ(ApplicationFolder(installed, given), given + "/");
    // A given trailing backslash is kept as given rather than replaced with "/".
    EXPECT_EQ(ApplicationFolder(installed, given + "\\"), given + "\\");
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(given)));
}

} // namespace
} // namespace orvalis
