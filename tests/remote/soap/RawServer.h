#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace orvalis::testing {

// A loopback server that misbehaves on purpose. On each connection it reads one request, sends
// `reply` as raw bytes and then closes the connection or holds it open without a further word until
// the server is destroyed.
class RawServer {
public:
    enum class After { Close, Hold };

    RawServer(std::string reply, After after);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string url() const;

private:
    void run();
    // Reads one request (headers and a Content-Length body), at most a few seconds.
    void readRequest(int connection);

    std::string reply_;
    After after_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A loopback port on which nothing listens.
int UnusedLoopbackPort();

} // namespace orvalis::testing
