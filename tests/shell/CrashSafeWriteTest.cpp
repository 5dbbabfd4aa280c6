#include "core/FileIo.h"
#include "data/CsvTableFile.h"
#include "data/Table.h"
#include "shell/Accounts.h"
#include "shell/Settings.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orvalis {
namespace {

namespace fs = std::filesystem;

// The files the program rewrites: a writer of the whole new version, and that version's bytes as read
// back, so a file found on disk is recognised as the old one, the new one or neither.
struct FileWriter {
    const char* name;
    std::string fileName;
    std::function<void(const std::string& folder, int version)> write;
};

void PrintTo(const FileWriter& writer, std::ostream* os) {
    *os << writer.name;
}

void FillAccounts(Table& tbConta, int version) {
    tbConta.addField("Codigo", FieldType::Integer);
    tbConta.addField("NumeroSerie", FieldType::String, 15);
    tbConta.addField("Descricao", FieldType::String, 200);
    tbConta.open();
    // Enough records that the file takes several writes to the disk.
    for (int i = 0; i < 400; ++i)
        tbConta.appendRecord({FieldValue::Integer(i), FieldValue::Text("AB" + std::to_string(version)),
                              FieldValue::Text(std::string(150, static_cast<char>('a' + version % 26)))});
}

const FileWriter kWriters[] = {
    {"Accounts", "Contas.inf",
     [](const std::string& folder, int version) {
         Table tbConta{"tbConta"};
         FillAccounts(tbConta, version);
         SaveAccounts(tbConta, folder);
     }},
    {"Settings", "Orvalis.ini",
     [](const std::string& folder, int version) {
         // One key rewrites the whole file: the long value makes the difference between versions large.
         WriteSetting(folder + "Orvalis.ini", "Geral", "Nota",
                      std::string(60000, static_cast<char>('A' + version % 26)));
     }},
    {"CsvTableFile", "tabela.csv",
     [](const std::string& folder, int version) {
         Table table;
         FillAccounts(table, version);
         SaveCsvTableFile(table, folder + "tabela.csv");
     }},
    {"WriteFileAtomically", "LogSMS.log",
     [](const std::string& folder, int version) {
         WriteFileAtomically(folder + "LogSMS.log",
                             std::string(300000, static_cast<char>('0' + version % 10)));
     }},
};

// The bytes each version leaves, written once undisturbed in a folder of their own.
std::string Version(const FileWriter& writer, const fs::path& scratch, int version) {
    const fs::path folder = scratch / ("v" + std::to_string(version));
    fs::create_directories(folder);
    writer.write(folder.string() + "/", version);
    return ReadFileBytes((folder / writer.fileName).string());
}

class CrashSafeWriteTest : public ::testing::TestWithParam<FileWriter> {};

// A child rewrites the file and is killed at a random moment, round after round; whatever moment the
// kill hits, the file is one whole version. Leftover temporaries are allowed, a mixed file is not.
TEST_P(CrashSafeWriteTest, AKilledWriterLeavesTheOldFileOrTheNewOneWhole) {
    const FileWriter& writer = GetParam();
    const fs::path scratch = fs::temp_directory_path() / ("orvalis-crash-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    const fs::path folder = scratch / "live";
    fs::create_directories(folder);
    const std::string live = folder.string() + "/";
    const std::string path = live + writer.fileName;

    const std::string versions[2] = {Version(writer, scratch, 0), Version(writer, scratch, 1)};
    ASSERT_NE(versions[0], versions[1]);
    writer.write(live, 0);

    // Time-bounded rather than counted: the kill delays cover the whole write however fast the disk.
    std::mt19937 random(12345);
    const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int rounds = 0;
    int killedMidWrite = 0; // rounds that left a temporary beside the file: the kill hit the write
    int expected = 0;       // the version on disk before the round
    while (std::chrono::steady_clock::now() < stopAt || rounds < 20) {
        const int next = 1 - expected;
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            writer.write(live, next);
            _exit(0);
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;

        const std::string found = ReadFileBytes(path);
        if (found == versions[next]) {
            expected = next;
        } else {
            ASSERT_EQ(found, versions[expected])
                << "round " << rounds << ": the file is neither version whole";
        }
        if (finished) {
            ASSERT_EQ(expected, next) << "a finished write left the old file";
        }
        bool leftover = false;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != writer.fileName) {
                leftover = true;
                fs::remove(entry.path());
            }
        killedMidWrite += leftover ? 1 : 0;
        ++rounds;
    }
    // The kills must have landed inside writes, or the test proved nothing.
    EXPECT_GT(killedMidWrite, 0) << rounds << " rounds";
    std::printf("%s: %d rounds, %d killed mid-write\n", writer.name, rounds, killedMidWrite);
    fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Files, CrashSafeWriteTest, ::testing::ValuesIn(kWriters),
                         [](const auto& named) { return std::string(named.param.name); });

} // namespace
} // namespace orvalis
