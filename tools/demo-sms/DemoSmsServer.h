#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace orvalis::demo {

class SmsGateway;

struct SmsServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8391;      // HTTPS: the gateway and the shortener; 0 picks a free port
    int linksPort = 8392; // plain HTTP: short links and confirmation pages; 0 picks one, -1 none
    std::string certificatePem;
    std::string privateKeyPem;
    std::size_t threads = 16; // requests served at once (a slow answer holds its thread)
};

// The network side of the demo gateway: every GET goes to SmsGateway::handle, over HTTPS and, for the
// links that patients open, over plain HTTP too.
class DemoSmsServer {
public:
    // Binds at once; throws std::runtime_error when the certificate is unusable or a port is taken.
    DemoSmsServer(SmsGateway& gateway, const SmsServerOptions& options);
    ~DemoSmsServer();
    DemoSmsServer(const DemoSmsServer&) = delete;
    DemoSmsServer& operator=(const DemoSmsServer&) = delete;

    int port() const { return port_; }
    int linksPort() const { return linksPort_; }
    std::string host() const; // "address:port" of the HTTPS side
    std::string linksHost() const;
    // Serves until stop(); call from one thread.
    void run();
    void stop();
    bool running() const;
    // The HTTPS connections clients have made so far (told apart by their port on loopback).
    std::size_t secureConnections() const;

private:
    void countConnection(int remotePort);

    mutable std::mutex mutex_;
    std::set<int> connectionPorts_;
    SmsGateway& gateway_;
    std::unique_ptr<httplib::Server> secure_;
    std::unique_ptr<httplib::Server> links_;
    std::string bind_;
    int port_ = 0;
    int linksPort_ = -1;
};

} // namespace orvalis::demo
