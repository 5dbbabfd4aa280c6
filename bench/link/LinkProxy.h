#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvalis::bench {

// A loopback TCP proxy that makes a clinic's link out of loopback: every byte reaches the other side
// `delay` later, in each direction, and no faster than `bitsPerSecond`.
class LinkProxy {
public:
    struct Link {
        std::chrono::milliseconds delay{30};
        double bitsPerSecond = 10e6;
    };
    LinkProxy(int targetPort, Link link);
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    void accept();
    void pipe(int from, int to);

    int targetPort_;
    Link link_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<std::thread> pipes_;
    std::vector<int> sockets_;
    std::thread acceptor_;
};

} // namespace orvalis::bench
