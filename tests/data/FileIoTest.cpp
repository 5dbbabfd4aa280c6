/*
 * Tests reading and atomic writing of files, each test in its own temporary folder, and the
 * Portuguese text built for system errors. WriteFileAtomically must replace a file's content
 * without leaving extra files. Failures from it and from ReadFileBytes arrive as
 * std::system_error. The message holds the action, the path and the reason from SystemErrorText,
 * while the error code still compares equal to the std::errc values.
 */
#include "core/FileIo.h"

#include "core/SystemErrorText.h"
#include "support/OwnerOnly.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>

namespace orvalis {
namespace {

// The fixture gives each test an empty folder named with the process id and the test name, so
// separate tests and concurrent runs never share files. TearDown deletes the folder with
// everything inside it.
class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvalis-fileio-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(FileIo, AtomicWritesReplaceTheFileAndLeaveNoTemporaryBehind) {
    const std::string path = (dir / "Contas.inf").string();
    // These writes pass true as the third argument. After them the file must satisfy
    // OnlyOwnerMayOpen.
    WriteFileAtomically(path, "primeiro", true);
    // The second content holds a zero byte and a high byte, so it must be written and read as raw
    // bytes, not as a C string.
    WriteFileAtomically(path, std::string("segundo\0\xFF", 9), true);
    EXPECT_EQ(ReadFileBytes(path), std::string("segundo\0\xFF", 9));
    EXPECT_TRUE(testing::OnlyOwnerMayOpen(path));
    // Exactly one entry must remain in the folder, so the atomic write left no temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

#ifndef _WIN32
    struct stat st {};
    ::chmod(path.c_str(), 0640);
    WriteFileAtomically(path, "terceiro");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // an existing file keeps its permissions
#endif
}

TEST_F(FileIo, FailuresCarryThePath) {
    // The parent folder of this path does not exist, so both writing and reading must fail.
    const std::string missingDir = (dir / "nao-existe" / "a.ini").string();
    try {
        WriteFileAtomically(missingDir, "x");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(missingDir), std::string::npos);
    }
    EXPECT_THROW(ReadFileBytes(missingDir), std::system_error);
}

// What reaches the user is Portuguese: the action, the path and the system's reason; the codes still
// compare with the standard ones.
TEST_F(FileIo, FailuresReadInPortuguese) {
    const std::string file = (dir / "arquivo").string();
    WriteFileAtomically(file, "x");
    struct Case {
        std::function<void()> action;
        std::string message;
        std::errc code;
    };
    const std::string missing = (dir / "nao-existe.ini").string();
    // Each action fails for a different reason: a missing file, a folder read as a file, or a
    // regular file used as a folder in the path. Each message is the Portuguese action word, the
    // path, a colon and the reason.
    const std::vector<Case> cases = {
        {[&] { ReadFileBytes(missing); },
         "n\xE3o foi poss\xEDvel abrir " + missing + ": Arquivo ou pasta inexistente",
         std::errc::no_such_file_or_directory},
        {[&] { ReadFileBytes(dir.string()); },
         "n\xE3o foi poss\xEDvel ler " + dir.string() + ": \xC9 uma pasta", std::errc::is_a_directory},
        {[&] { WriteFileAtomically(file + "/a.ini", "x"); },
         "n\xE3o foi poss\xEDvel gravar " + file + "/a.ini: N\xE3o \xE9 uma pasta",
         std::errc::not_a_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.action();
            ADD_FAILURE() << "no failure";
        } catch (const std::system_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.code(), c.code);
        }
    }
}

// What the system reports for a refused connection, as libcurl hands it on.
#ifdef _WIN32
constexpr int kRefusedBySystem = 10061; // WSAECONNREFUSED
#else
// Elsewhere, the refused-connection code is the standard errno value.
constexpr int kRefusedBySystem = ECONNREFUSED;
#endif

TEST(SystemErrorText, SystemReasonsReadInPortuguese) {
    // Codes from the generic category and one from the system category must all get a Portuguese
    // reason.
    const std::vector<std::pair<std::error_code, std::string>> cases = {
        {std::make_error_code(std::errc::no_space_on_device), "N\xE3o h\xE1 espa\xE7o livre no dispositivo"},
        {std::make_error_code(std::errc::permission_denied), "Permiss\xE3o negada"},
        {std::make_error_code(std::errc::read_only_file_system), "Sistema de arquivos somente para leitura"},
        {std::error_code(kRefusedBySystem, std::system_category()), "Conex\xE3o recusada"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(SystemErrorText(code), text) << code.message();
}

} // namespace
} // namespace orvalis
