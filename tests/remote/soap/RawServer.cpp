/*
 * Serves raw bytes over loopback TCP so tests can watch a client meet a server that misbehaves.
 * The constructor binds a port the system picks, starts listening and launches run() on its own
 * thread. run() accepts one connection at a time, reads one HTTP request through readRequest,
 * writes the whole reply, and then closes or keeps the socket as after_ says. stop_ is the state
 * shared with the destructor. Every wait is a poll of kTickMs, so the destructor's join returns
 * about one tick after stop_ is set, plus any send still under way.
 */
#include "RawServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvalis::testing {
namespace {

// Poll timeout in milliseconds. It bounds how long run() and readRequest() go without checking
// stop_.
constexpr int kTickMs = 20;

// A socket bound to 127.0.0.1 on a port the system picks; `port` receives it.
int BindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The value-initialised address leaves port zero, so bind picks a free port. getsockname then
    // reads that port back in network order, and it is converted below.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool Readable(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    // True only when data or a pending connection waits. A timeout and a poll error both give
    // false, so callers loop again and recheck stop_.
    return ::poll(&waiting, 1, kTickMs) > 0;
}

} // namespace

int UnusedLoopbackPort() {
    int port = 0;
    ::close(BindLoopback(port));
    return port;
}

RawServer::RawServer(std::string reply, After after) : reply_(std::move(reply)), after_(after) {
    listener_ = BindLoopback(port_);
    if (::listen(listener_, 8) != 0) {
        ::close(listener_);
        throw std::runtime_error("listen");
    }
    // Started last, once listener_ and port_ are set, because run() reads them on the new thread.
    thread_ = std::thread([this] { run(); });
}

RawServer::~RawServer() {
    // Stop and join before closing the listener, so run() never polls or accepts on a closed
    // descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/tarvik/servicos.asmx";
}

void RawServer::run() {
    std::vector<int> held;
    while (!stop_) {
        if (!Readable(listener_)) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        readRequest(connection);
        // Loops until every byte is written, since send may accept only part of the buffer. A
        // failed or zero-length write abandons the rest. MSG_NOSIGNAL keeps a vanished peer from
        // raising SIGPIPE.
        for (std::size_t sent = 0; sent < reply_.size();) {
            const ssize_t n = ::send(connection, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // Held sockets stay open and silent until the loop sees stop_, and are closed only after
        // it exits.
        if (after_ == After::Hold)
            held.push_back(connection);
        else
            ::close(connection);
    }
    for (const int connection : held)
        ::close(connection);
}

void RawServer::readRequest(int connection) {
    std::string request;
    std::size_t wanted = std::string::npos;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends on stop_, after five seconds, or once wanted bytes have arrived; it also returns early
    // on peer close or error. wanted stays npos until the blank line ending the headers arrives.
    while (!stop_ && std::chrono::steady_clock::now() < deadline && request.size() < wanted) {
        if (!Readable(connection)) continue;
        char buffer[16384];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
        const std::size_t headerEnd = request.find("\r\n\r\n");
        if (wanted == std::string::npos && headerEnd != std::string::npos) {
            const std::size_t field = request.find("Content-Length:");
            // The 15 skips the text "Content-Length:". Example: a blank line at index 100 with
            // Content-Length: 20 gives wanted = 100 + 4 + 20 = 124. With no Content-Length before
            // the header end, the body is taken as empty.
            const std::size_t length = field < headerEnd ? std::stoul(request.substr(field + 15)) : 0;
            wanted = headerEnd + 4 + length;
        }
    }
}

} // namespace orvalis::testing
