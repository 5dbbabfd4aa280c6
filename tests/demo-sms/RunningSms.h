/*
 * Starts the demo SMS server on a background thread for as long as a test holds the object, and
 * writes its fresh self-signed certificate into a temporary folder of its own as the CA file that
 * clients trust. Members are built in declaration order: folder, certificate, gateway, server,
 * then the thread. So the server is built over a finished gateway and certificate before the
 * thread calls run() on it. The destructor stops the server, joins the thread and deletes the
 * folder, in that order.
 */
#pragma once

#include "DemoCertificate.h"
#include "DemoSmsServer.h"
#include "SmsGateway.h"
#include "core/FileIo.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace orvalis::testing {

// The demo SMS server on free loopback ports inside the test process, with a new certificate that
// clients trust through caFile().
class RunningSms {
public:
    // Port 0 for both listeners lets the server pick free ports, read back later through host()
    // and linksHost(). The loop waits at most about five seconds (5000 polls of 1 ms) for
    // running().
    explicit RunningSms(demo::SmsGatewayOptions options = {})
        : folder_(Folder()), certificate_(demo::MakeSelfSignedCertificate({"localhost", "127.0.0.1"})),
          gateway_(std::move(options)), server_(gateway_, {.port = 0,
                                                           .linksPort = 0,
                                                           .certificatePem = certificate_.certificate,
                                                           .privateKeyPem = certificate_.privateKey,
                                                           .threads = 8}),
          thread_([this] { server_.run(); }) {
        // The CA file is written before the wait, so it is in place by the time a test can reach
        // the server.
        WriteFileAtomically(caFile(), certificate_.certificate);
        for (int i = 0; i < 5000 && !server_.running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The server is stopped before its thread is joined, and the folder is removed only after the
    // thread has ended.
    ~RunningSms() {
        server_.stop();
        thread_.join();
        std::filesystem::remove_all(folder_);
    }
    // Copying is refused because the thread's lambda captures this.
    RunningSms(const RunningSms&) = delete;
    RunningSms& operator=(const RunningSms&) = delete;

    // By name: Schannel (Windows, Wine) does not match a certificate's IP address entries.
    std::string host() const { return "localhost:" + std::to_string(server_.port()); }
    std::string linksHost() const { return server_.linksHost(); }
    // folder_ already ends in "/", so plain concatenation names a file inside it.
    std::string caFile() const { return folder_ + "ca.pem"; }
    std::string folder() const { return folder_; }
    demo::SmsGateway& gateway() { return gateway_; }
    std::size_t connections() const { return server_.secureConnections(); }

private:
    // The pid keeps folders of concurrent test processes apart, and the static counter keeps
    // instances within one process apart. For example, pid 4242's second instance gets
    // <temp>/orvalis-demo-sms-4242-2/.
    static std::string Folder() {
        static int count = 0;
        const std::string folder =
            (std::filesystem::temp_directory_path() /
             ("orvalis-demo-sms-" + std::to_string(::getpid()) + "-" + std::to_string(++count)))
                .string() +
            "/";
        std::filesystem::create_directories(folder);
        return folder;
    }

    // Declaration order is construction order, and the constructor's initializer list depends on
    // it.
    std::string folder_;
    demo::CertificatePem certificate_;
    demo::SmsGateway gateway_;
    demo::DemoSmsServer server_;
    std::thread thread_;
};

} // namespace orvalis::testing
