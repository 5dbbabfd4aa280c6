#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace orvalis::demo {

class RelayService;
class GuardedHttpServer;

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8390;                         // 0: a free port
    std::size_t threads = 256;               // connections served at once (a kept-alive one holds its thread)
    std::size_t maxBodyBytes = 8u << 20;     // larger requests get 413
    std::chrono::seconds readTimeout{10};    // silence allowed between two pieces of a request
    std::chrono::seconds requestTimeout{10}; // a whole request, headers and body, from its first byte
    std::chrono::seconds writeTimeout{30};
    std::chrono::seconds keepAlive{5};
    int backlog = 1024; // connections the system holds before they are accepted
};

inline constexpr const char* kServicePath = "/tarvik/servicos.asmx";

// The HTTP side of the relay service: POST on the service path, the service description on
// GET ?WSDL, a bounded pool of worker threads, limits on body size and on slow clients.
class DemoOfficeServer {
public:
    // Binds at once; throws std::runtime_error when the address or port cannot be taken.
    DemoOfficeServer(RelayService& service, const ServerOptions& options);
    ~DemoOfficeServer();
    DemoOfficeServer(const DemoOfficeServer&) = delete;
    DemoOfficeServer& operator=(const DemoOfficeServer&) = delete;

    int port() const { return port_; }
    std::string url() const;
    // Serves until stop(); call from one thread.
    void run();
    void stop();
    bool running() const;

private:
    RelayService& service_;
    std::unique_ptr<GuardedHttpServer> server_;
    std::string host_;
    int port_ = 0;
};

} // namespace orvalis::demo
