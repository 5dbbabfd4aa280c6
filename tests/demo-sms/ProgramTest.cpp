/*
 * Starts the demo SMS program as a child with its stdout piped back, reads its first printed line
 * to learn the port it chose, and asks it for the balance over HTTPS, trusting the certificate it
 * wrote. Then it sends SIGTERM and expects exit status 0.
 */
#include "core/FileIo.h"
#include "sms/HttpGet.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvalis {
namespace {

// The program itself: makes its certificate, writes it where asked, prints its addresses, serves the
// client over HTTPS, and ends cleanly on SIGTERM.
TEST(DemoSmsProgram, StartsOnFreePortsWithItsOwnCertificateAndStopsOnSigterm) {
    // The process id in the name keeps test processes running at once from sharing one certificate
    // file.
    const std::string ca = (std::filesystem::temp_directory_path() /
                            ("orvalis-demo-sms-ca-" + std::to_string(::getpid()) + ".pem"))
                               .string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(ORVALIS_DEMO_SMS_PATH, ORVALIS_DEMO_SMS_PATH, "--port", "0", "--links-port", "0", "--ca-out",
              ca.c_str(), "--credits", "7", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 if the child dies before printing,
    // instead of blocking.
    close(out[1]);
    std::string line;
    char c = 0;
    while (line.size() < 300 && read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const std::string prefix = "orvalis-demo-sms listening on https://127.0.0.1:";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
    const std::string host = line.substr(prefix.size() - 10, line.find("/api/") - prefix.size() + 10);
    EXPECT_NE(line.find(" and http://127.0.0.1:"), std::string::npos) << line;

    const auto client = MakeCurlHttpGet({.caFile = ca});
    EXPECT_EQ(client->get("https://" + host + "/api/DEMO/balance"),
              "<?xml version=\"1.0\"?><response>7</response>");

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::filesystem::remove(ca);
}

} // namespace
} // namespace orvalis
