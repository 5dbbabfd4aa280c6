#include "core/FileIo.h"

#include "support/OwnerOnly.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>

namespace orvalis {
namespace {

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
    WriteFileAtomically(path, "primeiro", true);
    WriteFileAtomically(path, std::string("segundo\0\xFF", 9), true);
    EXPECT_EQ(ReadFileBytes(path), std::string("segundo\0\xFF", 9));
    EXPECT_TRUE(testing::OnlyOwnerMayOpen(path));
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
    const std::string missingDir = (dir / "nao-existe" / "a.ini").string();
    try {
        WriteFileAtomically(missingDir, "x");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(missingDir), std::string::npos);
    }
    EXPECT_THROW(ReadFileBytes(missingDir), std::system_error);
}

} // namespace
} // namespace orvalis
