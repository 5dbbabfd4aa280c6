#pragma once

#include "tools/common/Sockets.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace orvalis::testing {

using namespace orvalis::sockets;

// A socket bound to a free loopback port, which it tells.
inline int BindLoopback(int& port) {
    const int fd = OpenTcpSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SocketLength length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) CloseSocket(fd);
        throw std::runtime_error("loopback socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A loopback port on which nothing listens.
inline int UnusedLoopbackPort() {
    int port = 0;
    CloseSocket(BindLoopback(port));
    return port;
}

// A loopback HTTP server that misbehaves as the test says: it reads each request's head and hands the
// connection to `behave`, which writes what it likes (Send, Drip, Reset) before the connection closes.
class MisbehavingServer {
public:
    using Behaviour = std::function<void(MisbehavingServer& server, int connection)>;

    explicit MisbehavingServer(Behaviour behave) : behave_(std::move(behave)) {
        listener_ = BindLoopback(port_);
        if (::listen(listener_, 8) != 0) {
            CloseSocket(listener_);
            throw std::runtime_error("loopback listener");
        }
        thread_ = std::thread([this] { run(); });
    }
    ~MisbehavingServer() {
        stop_ = true;
        thread_.join();
        CloseSocket(listener_);
    }
    MisbehavingServer(const MisbehavingServer&) = delete;
    MisbehavingServer& operator=(const MisbehavingServer&) = delete;

    std::string url(std::string_view path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    bool stopping() const { return stop_; }

    // False once the peer is gone.
    static bool Send(int connection, std::string_view bytes) {
        while (!bytes.empty()) {
            const long n = SendSome(connection, bytes.data(), bytes.size());
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // One byte per `gap`, until the bytes are out, the peer leaves or the server stops.
    void Drip(int connection, std::string_view bytes, std::chrono::milliseconds gap) const {
        for (const char c : bytes) {
            if (stop_ || !Send(connection, std::string_view(&c, 1))) return;
            std::this_thread::sleep_for(gap);
        }
    }
    // Closes with a TCP reset instead of an orderly end.
    static void Reset(int connection) {
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    }

private:
    static bool Readable(int fd) { return WaitReadable(fd, 20); }
    void run() {
        while (!stop_) {
            if (!Readable(listener_)) continue;
            const int connection = AcceptConnection(listener_);
            if (connection < 0) continue;
            readRequest(connection);
            behave_(*this, connection);
            CloseSocket(connection);
        }
    }
    // The request head and a Content-Length body, for at most a few seconds.
    void readRequest(int connection) const {
        std::string request;
        std::size_t wanted = std::string::npos;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop_ && std::chrono::steady_clock::now() < deadline && request.size() < wanted) {
            if (!Readable(connection)) continue;
            char buffer[16384];
            const long n = ReceiveSome(connection, buffer, sizeof buffer);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos) {
                const std::size_t field = request.find("Content-Length:");
                wanted = headEnd + 4 + (field < headEnd ? std::stoul(request.substr(field + 15)) : 0);
            }
        }
    }

    Behaviour behave_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An HTTP/1.1 answer of these bytes.
inline std::string HttpAnswer(int status, std::string_view reason, std::string_view contentType,
                              std::string_view body, std::size_t declaredLength = std::string::npos) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: " + std::string(contentType) + "\r\nContent-Length: " +
           std::to_string(declaredLength == std::string::npos ? body.size() : declaredLength) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}

} // namespace orvalis::testing
