#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

struct ShellResult {
    std::string output;
    int status = -1;
};

// Runs a shell command line with the client in it and collects its standard output.
ShellResult RunShell(const std::string& command) {
    ShellResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int wait = pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

const std::string kCli = std::string("'") + ORVALIS_CLI_PATH + "'";

TEST(OrvalisCliPhonetic, PrintsEachUtf8NameWithItsKey) {
    const ShellResult run = RunShell("printf 'Jos\xC3\xA9 da Silva\\nAnna\\n' | " + kCli + " phonetic");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Jos\xC3\xA9 da Silva\tJOSESILVA\nAnna\tAMA\n");
}

TEST(OrvalisCliPhonetic, StripsCarriageReturnsAndKeepsKeysInUtf8) {
    const ShellResult run =
        RunShell("printf 'Concei\xC3\xA7\xC3\xA3o\\r\\nM\xC3\xBCller\\r\\n\\n' | " + kCli + " phonetic");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Concei\xC3\xA7\xC3\xA3o\tCOMCEISAO\nM\xC3\xBCller\tMULER\n\t\n");
}

TEST(OrvalisCliPhonetic, ReportsALineThatIsNotUtf8AndKeepsItsPlace) {
    const ShellResult run = RunShell("printf 'Ana\\n\\351\\nAnna\\n' | " + kCli + " phonetic 2>/dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "Ana\tAMA\n\xE9\t\nAnna\tAMA\n");
}

TEST(OrvalisCli, RejectsAMissingOrUnknownCommandWithUsageOnStandardError) {
    for (const std::string arguments : {"", "frobnicate", "phonetic extra"}) {
        SCOPED_TRACE("arguments '" + arguments + "'");
        const ShellResult quiet = RunShell(kCli + " " + arguments + " </dev/null 2>/dev/null");
        EXPECT_EQ(quiet.status, 2);
        EXPECT_EQ(quiet.output, "");
        const ShellResult usage = RunShell(kCli + " " + arguments + " </dev/null 2>&1");
        EXPECT_NE(usage.output.find("usage: orvalis-cli"), std::string::npos) << usage.output;
    }
}

} // namespace
