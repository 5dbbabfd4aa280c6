/*
 * Forwards each loopback connection to targetPort_ through a modelled link. A polling acceptor
 * thread pairs every accepted client with a new connection to the target and starts two pipe
 * threads, one per direction. Each pipe reads on its own thread and queues stamped pieces for a
 * writer thread, which releases them after the delay and at the link's rate. sockets_ and pipes_
 * are shared between the acceptor and the destructor under mutex_.
 */
#include "LinkProxy.h"

#include "support/MisbehavingServer.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace orvalis::bench {
namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // TCP_NODELAY keeps Nagle's algorithm from holding small pieces back on top of the modelled
    // delay.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

LinkProxy::LinkProxy(int targetPort, Link link) : targetPort_(targetPort), link_(link) {
    listener_ = testing::BindLoopback(port_);
    if (::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("proxy: no loopback listener");
    }
    acceptor_ = std::thread([this] { accept(); });
}

LinkProxy::~LinkProxy() {
    // The acceptor is joined first so that no pipe or socket is added while the lists below are
    // walked.
    stop_ = true;
    acceptor_.join();
    {
        // Shutting the sockets down makes each blocked recv return 0, which ends every pipe; they
        // are closed only after all pipes have joined, so no descriptor is reused under a running
        // thread.
        const std::lock_guard lock(mutex_);
        for (const int fd : sockets_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : pipes_)
        t.join();
    for (const int fd : sockets_)
        ::close(fd);
    ::close(listener_);
}

void LinkProxy::accept() {
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = Connect(targetPort_);
        // A client whose target cannot be reached is dropped and is not counted in connections_.
        if (server < 0) {
            ::close(client);
            continue;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++connections_;
        const std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        sockets_.push_back(server);
        pipes_.emplace_back([this, client, server] { pipe(client, server); });
        pipes_.emplace_back([this, client, server] { pipe(server, client); });
    }
}

// Reads what `from` sends and hands each piece to a writer that lets it out when its delay is over,
// at the link's pace.
void LinkProxy::pipe(int from, int to) {
    struct Piece {
        Clock::time_point due;
        std::string bytes;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Piece> pieces;
    bool ended = false;
    std::thread writer([&] {
        Clock::time_point free = Clock::now();
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return ended || !pieces.empty(); });
                // Breaks only on an empty queue, so pieces queued before the end are still sent.
                if (pieces.empty()) break;
                piece = std::move(pieces.front());
                pieces.pop_front();
            }
            const auto wire = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                static_cast<double>(piece.bytes.size()) * 8 / link_.bitsPerSecond));
            // Pieces queue behind each other: due at 30 ms with the link free from 25 ms, 1500
            // bytes at 10e6 bit/s start at 30 ms and leave at 31.2 ms.
            const Clock::time_point start = std::max(piece.due, free);
            free = start + wire;
            std::this_thread::sleep_until(free);
            if (!SendAll(to, piece.bytes.data(), piece.bytes.size())) break;
        }
        ::shutdown(to, SHUT_WR);
    });
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        const std::lock_guard lock(mutex);
        // The delay runs from when the bytes reached the proxy.
        pieces.push_back({Clock::now() + link_.delay, std::string(buffer, static_cast<std::size_t>(n))});
        ready.notify_one();
    }
    {
        const std::lock_guard lock(mutex);
        ended = true;
        ready.notify_one();
    }
    writer.join();
}

} // namespace orvalis::bench
