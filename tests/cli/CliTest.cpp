/*
 * Runs the command-line client as a child process through the shell and checks its standard output
 * and exit status for the phonetic and decode commands and for usage errors. RunShell starts each
 * command with popen, reads all of its standard output into a string and turns the wait status
 * into an exit code. Standard error is left out of the captured text unless a test merges it with
 * 2>&1 or throws it away with 2>/dev/null. Input reaches the client through printf pipes or a
 * temporary file, so the byte escapes in each printf format arrive as raw bytes.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

// status stays -1 when the pipe cannot be opened or the child did not exit normally, so any test
// expecting 0, 1 or 2 fails then.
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
    // The loop ends when fread returns 0, at end of output or on a read error; appending exactly n
    // bytes keeps any zero bytes in the output.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int wait = pclose(pipe);
    // pclose gives a wait status, not an exit code; a child ended by a signal is reported as -1.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

// The path is wrapped in single quotes so that a path with spaces stays one word on the shell
// line.
const std::string kCli = std::string("'") + ORVALIS_CLI_PATH + "'";

TEST(OrvalisCliPhonetic, PrintsEachUtf8NameWithItsKey) {
    // In the C++ literal, \\n reaches printf as \n, which prints a newline, while the \x escapes
    // are already raw bytes in the format; each output line is the name, a tab and its key.
    const ShellResult run = RunShell("printf 'Jos\xC3\xA9 da Silva\\nAnna\\n' | " + kCli + " phonetic");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Jos\xC3\xA9 da Silva\tJOSESILVA\nAnna\tAMA\n");
}

TEST(OrvalisCliPhonetic, StripsCarriageReturnsAndKeepsKeysInUtf8) {
    const ShellResult run =
        RunShell("printf 'Concei\xC3\xA7\xC3\xA3o\\r\\nM\xC3\xBCller\\r\\n\\n' | " + kCli + " phonetic");
    EXPECT_EQ(run.status, 0);
    // The blank third input line still gives an output line: an empty name, a tab and an empty
    // key.
    EXPECT_EQ(run.output, "Concei\xC3\xA7\xC3\xA3o\tCOMCEISAO\nM\xC3\xBCller\tMULER\n\t\n");
}

TEST(OrvalisCliPhonetic, ReportsALineThatIsNotUtf8AndKeepsItsPlace) {
    // printf's octal escape writes a single raw byte that is not valid UTF-8 on its own; the
    // client exits with 1 but still echoes that line with an empty key and goes on to the next
    // line.
    const ShellResult run = RunShell("printf 'Ana\\n\\351\\nAnna\\n' | " + kCli + " phonetic 2>/dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "Ana\tAMA\n\xE9\t\nAnna\tAMA\n");
}

// A result table answer with a zero byte, CR LF lines, escapes and UTF-8, as printf writes it.
const std::string kAnswer = "printf 'Codigo,INTEGER,0|Nome,STRING,40|Nascimento,DATE,0\\r\\n"
                            "12|Ana<PI>Maria\\000|05/03/1990 00:00:00\\r\\n"
                            "   \\r\\n"
                            "13|Jos\xC3\xA9<CR>\\\\x|01/01/0001\\r\\n'";

TEST(OrvalisCliDecode, PrintsTheTableTheHeaderDefines) {
    const ShellResult run = RunShell(kAnswer + " | " + kCli + " decode");
    EXPECT_EQ(run.status, 0);
    // The header turns into Name:TYPE:size columns, the line of spaces gives no row, the escape
    // tokens in the text come out as shown, and the second row's date column prints as \N.
    EXPECT_EQ(run.output, "Codigo:INTEGER:0\tNome:STRING:40\tNascimento:DATE:0\n"
                          "12\tAna|Maria\t05/03/1990\n"
                          "13\tJos\xC3\xA9\\n\\\\x\t\\N\n");
}

TEST(OrvalisCliDecode, ReadsAFileIntoDeclaredFieldsOrCountsItsRecords) {
    // The script writes the answer to a mktemp file, runs decode on it with the options put in for
    // %s, removes the file, and exits with decode's saved status so the test sees that status
    // rather than rm's.
    const std::string withFile = "f=$(mktemp) && " + kAnswer + " > \"$f\" && " + kCli +
                                 " decode %s \"$f\"; s=$?; rm -f \"$f\"; exit $s";
    const auto run = [&](const std::string& options) {
        std::string command = withFile;
        // Only the first %s is replaced; the remaining command stays the same for every run.
        command.replace(command.find("%s"), 2, options);
        return RunShell(command);
    };
    const ShellResult declared = run("--fields 'Nascimento:STRING:8|Codigo:SMALLINT'");
    EXPECT_EQ(declared.status, 0);
    // Declared fields pick and reorder columns and retype them: the date column read as an
    // 8-character string prints as yyyymmdd, and a type given without a size shows size 0.
    EXPECT_EQ(declared.output, "Nascimento:STRING:8\tCodigo:SMALLINT:0\n19900305\t12\n00010101\t13\n");
    const ShellResult counted = run("--count");
    EXPECT_EQ(counted.status, 0);
    EXPECT_EQ(counted.output, "2\n");
    const ShellResult both = run("--fields=Codigo:INTEGER --count");
    EXPECT_EQ(both.status, 0);
    // With both options only the record count is printed, and the line of spaces is not counted,
    // so the answer still gives 2.
    EXPECT_EQ(both.output, "2\n");
}

TEST(OrvalisCliDecode, ReportsBadInputOnStandardErrorWithStatus1) {
    struct Case {
        std::string command;
        std::string message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"printf 'A,STRING,x\\n1\\n' | " + kCli + " decode",
              "'x' n\xC3\xA3o \xC3\xA9 um n\xC3\xBAmero inteiro"},
             {kCli + " decode /nonexistent/answer.txt", "/nonexistent/answer.txt"},
             {"printf 'A\\n' | " + kCli + " decode --fields 'A:INTEGR'", "unknown type 'INTEGR'"},
             {"printf 'A\\n' | " + kCli + " decode --fields 'A:STRING:big'", "'big'"},
             {"printf 'A\\n' | " + kCli + " decode --fields 'A'", "'A' is not Name:TYPE:size"},
         }) {
        SCOPED_TRACE(c.command);
        // The first run discards standard error to prove nothing bad reaches standard output; the
        // second merges the two streams to look for the prefix and the message.
        const ShellResult quiet = RunShell(c.command + " 2>/dev/null");
        EXPECT_EQ(quiet.status, 1);
        EXPECT_EQ(quiet.output, "");
        const ShellResult told = RunShell(c.command + " 2>&1");
        EXPECT_NE(told.output.find("orvalis-cli decode: "), std::string::npos) << told.output;
        EXPECT_NE(told.output.find(c.message), std::string::npos) << told.output;
    }
}

TEST(OrvalisCli, RejectsAMissingOrUnknownCommandWithUsageOnStandardError) {
    for (const std::string arguments :
         {"", "frobnicate", "phonetic extra", "decode --bogus", "decode a b", "decode --fields"}) {
        SCOPED_TRACE("arguments '" + arguments + "'");
        // Standard input comes from /dev/null so that a command which reads its input gets end of
        // file at once instead of waiting on the test's own input; every usage error must exit
        // with status 2.
        const ShellResult quiet = RunShell(kCli + " " + arguments + " </dev/null 2>/dev/null");
        EXPECT_EQ(quiet.status, 2);
        EXPECT_EQ(quiet.output, "");
        const ShellResult usage = RunShell(kCli + " " + arguments + " </dev/null 2>&1");
        EXPECT_NE(usage.output.find("usage: orvalis-cli"), std::string::npos) << usage.output;
    }
}

} // namespace
