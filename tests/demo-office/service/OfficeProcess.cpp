/*
 * Runs the demo office program as a child process over a small office database and learns its port
 * from the first line the program prints. The child's standard output goes to a pipe that the
 * constructor reads, and its standard error goes to a log file beside the office. stop sends
 * SIGTERM and reaps the child, and the destructor calls it. memory reads a field of the child's
 * /proc status.
 */
#include "OfficeProcess.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orvalis::testing {

// office is declared before log_, so its path already exists when log_ is built from it.
OfficeProcess::OfficeProcess(const std::vector<std::string>& options) : log_(office.path() + ".log") {
    std::vector<std::string> arguments = {
        ORVALIS_DEMO_OFFICE_PATH, "--db", office.path(), "--port", "0", "--today", kSmallOfficeToday};
    arguments.insert(arguments.end(), options.begin(), options.end());
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        // In the child, 126 means the log could not be opened; 127 below means execv did not start
        // the program.
        if (!std::freopen(log_.c_str(), "w", stderr)) _exit(126);
        close(out[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end, so the read gets end of file if the child exits without
    // printing a line.
    close(out[1]);
    char c = 0;
    // Reads one byte at a time, up to a newline or at most 200 characters.
    while (line_.size() < 200 && read(out[0], &c, 1) == 1 && c != '\n')
        line_ += c;
    close(out[0]);
    // The port follows the last colon: a first line ending in ":41234" gives port 41234.
    const std::size_t colon = line_.rfind(':');
    if (colon == std::string::npos) {
        // Reaps the child before throwing, since the destructor does not run when a constructor
        // throws.
        stop();
        throw std::runtime_error("the demo office did not start: " + line_);
    }
    port_ = std::stoi(line_.substr(colon + 1));
}

OfficeProcess::~OfficeProcess() {
    stop();
}

int OfficeProcess::stop() {
    // pid_ is set to -1 once the child is reaped, so a second call, as from the destructor after
    // an explicit stop, returns -1 without signalling.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

std::string OfficeProcess::log() const {
    std::ifstream in(log_);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::int64_t OfficeProcess::memory(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::stoll(line.substr(field.size() + 1));
    return -1;
}

} // namespace orvalis::testing
