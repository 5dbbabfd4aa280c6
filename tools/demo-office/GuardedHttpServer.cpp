#include "GuardedHttpServer.h"

#include <algorithm>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvalis::demo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::chrono::milliseconds kStopCheck{100};
constexpr std::chrono::milliseconds kLinger{1000};

// Waits for the socket to become ready for `events`; false on time-out or failure.
bool Ready(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd poller{fd, events, 0};
    for (;;) {
        const int result = ::poll(&poller, 1, static_cast<int>(std::max<std::int64_t>(timeout.count(), 0)));
        if (result < 0 && errno == EINTR) continue;
        return result > 0;
    }
}

void Address(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// The connection's bytes with the limits of the request being read: reads wait no longer than the
// read time-out nor past the request's deadline, and stop at the request's byte budget.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int fd, const ConnectionLimits& limits)
        : fd_(fd), limits_(limits), buffer_(kReadChunk) {}

    void beginRequest() {
        deadline_ = Clock::now() + limits_.requestTimeout;
        budget_ = limits_.maxRequestBytes;
        late_ = false;
        wrote_ = false;
    }
    bool late() const { return late_; }
    bool wrote() const { return wrote_; }
    bool buffered() const { return begin_ < end_; }

    bool is_readable() const override { return buffered() || Ready(fd_, POLLIN, readWait()); }
    bool is_writable() const override { return Ready(fd_, POLLOUT, limits_.writeTimeout); }

    ssize_t read(char* out, size_t size) override {
        if (!buffered()) {
            if (budget_ == 0) return -1;
            const bool deadlineFirst = deadline_ - Clock::now() <= limits_.readTimeout;
            const std::chrono::milliseconds wait = readWait();
            if (wait.count() <= 0 || !Ready(fd_, POLLIN, wait)) {
                late_ = deadlineFirst;
                return -1;
            }
            ssize_t got = 0;
            do
                got = ::recv(fd_, buffer_.data(), std::min(buffer_.size(), budget_), 0);
            while (got < 0 && errno == EINTR);
            if (got <= 0) return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
            budget_ -= end_;
        }
        const std::size_t n = std::min(size, end_ - begin_);
        std::copy_n(buffer_.data() + begin_, n, out);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* data, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t sent = 0;
        do
            sent = ::send(fd_, data, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent > 0) wrote_ = true;
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Address(address, length, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Address(address, length, ip, port);
    }
    socket_t socket() const override { return fd_; }

private:
    std::chrono::milliseconds readWait() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
        return std::min(limits_.readTimeout, left);
    }

    const int fd_;
    const ConnectionLimits& limits_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::size_t budget_ = 0;
    bool late_ = false;
    bool wrote_ = false;
};

// What the handlers of this thread's request may ask of the connection loop.
thread_local const ConnectionStream* tStream = nullptr;
thread_local bool tCloseAfterAnswer = false;

constexpr std::string_view kLateAnswer =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

} // namespace

GuardedHttpServer::GuardedHttpServer(const ConnectionLimits& limits) : limits_(limits) {}

bool GuardedHttpServer::widenBacklog(int backlog) {
    return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, backlog) == 0;
}

bool GuardedHttpServer::requestLate() {
    return tStream && tStream->late();
}

void GuardedHttpServer::closeAfterAnswer() {
    tCloseAfterAnswer = true;
}

bool GuardedHttpServer::awaitRequest(socket_t sock, bool buffered) const {
    if (buffered) return true;
    const auto until = Clock::now() + limits_.keepAlive;
    // In slices, so that a stopping server lets its idle connections go.
    while (svr_sock_ != INVALID_SOCKET) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd poller{sock, POLLIN, 0};
        const int result = ::poll(&poller, 1, static_cast<int>(std::min(left, kStopCheck).count()));
        if (result > 0) return true;
        if (result < 0 && errno != EINTR) return false;
    }
    return false;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    ConnectionStream stream(sock, limits_);
    tStream = &stream;
    bool ok = true;
    for (std::size_t served = 0; served < limits_.keepAliveRequests; ++served) {
        if (!awaitRequest(sock, stream.buffered())) break;
        stream.beginRequest();
        tCloseAfterAnswer = false;
        bool closed = false;
        const bool last = served + 1 == limits_.keepAliveRequests || svr_sock_ == INVALID_SOCKET;
        ok = process_request(stream, last, closed, nullptr);
        // Time ran out before even the request line had come: the library writes nothing then.
        if (stream.late() && !stream.wrote()) stream.write(kLateAnswer.data(), kLateAnswer.size());
        if (!ok || closed || last || stream.late() || tCloseAfterAnswer) break;
    }
    tStream = nullptr;
    // A lingering close: what the client is still sending (the body of a refused request) is read and
    // dropped for a moment, so that the answer is not lost to a reset.
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + kLinger;
    std::vector<char> sink(kReadChunk);
    for (std::size_t drained = 0; drained < limits_.maxRequestBytes;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !Ready(sock, POLLIN, left)) break;
        const ssize_t got = ::recv(sock, sink.data(), sink.size(), 0);
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
    }
    ::close(sock);
    return ok;
}

} // namespace orvalis::demo
