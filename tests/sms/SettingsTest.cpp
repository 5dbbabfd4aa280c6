/*
 * Checks that ReadSmsServidores gives SmsServidores' own defaults when the file is missing. It
 * also checks that it reads the hosts and the CA file from a CRLF [servidor] section whatever the
 * letter case of each key, and keeps the default for the unwritten confirmacao.
 */
#include "core/FileIo.h"
#include "sms/SmsServidores.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvalis {
namespace {

TEST(SmsServidores, HostsComeFromSectionServidorWithBuiltInDefaults) {
    // The process id keeps test programs running at once from sharing one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orvalis-sms-" + std::to_string(::getpid()) + ".ini"))
            .string();
    // Removed first so a file left by an earlier run cannot hide the defaults.
    std::filesystem::remove(path);
    const SmsServidores defaults = ReadSmsServidores(path);
    EXPECT_EQ(defaults.gateway, SmsServidores{}.gateway);
    EXPECT_EQ(defaults.arquivoCA, "");

    WriteFileAtomically(path, "[servidor]\r\nhostsms=127.0.0.1:8391\r\nHOSTENCURTAURL=127.0.0.1:8391\r\n"
                              "HostLinkCurto=127.0.0.1:8392\r\ncertificadoca=/tmp/ca.pem\r\n");
    const SmsServidores read = ReadSmsServidores(path);
    EXPECT_EQ(read.gateway, "127.0.0.1:8391");
    EXPECT_EQ(read.encurtador, "127.0.0.1:8391");
    EXPECT_EQ(read.linkCurto, "127.0.0.1:8392");
    EXPECT_EQ(read.confirmacao, SmsServidores{}.confirmacao);
    EXPECT_EQ(read.arquivoCA, "/tmp/ca.pem");
    std::filesystem::remove(path);
}

} // namespace
} // namespace orvalis
