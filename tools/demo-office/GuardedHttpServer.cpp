#include "GuardedHttpServer.h"

#include "tools/common/Sockets.h"

#include <algorithm>
#include <vector>

namespace orvalis::demo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::chrono::milliseconds kStopCheck{100};
constexpr std::chrono::milliseconds kLinger{1000};

// Waits for the socket to become ready; false on time-out or failure.
bool Ready(int fd, bool writing, std::chrono::milliseconds timeout) {
    return sockets::WaitReady(fd, writing, static_cast<int>(std::max<std::int64_t>(timeout.count(), 0))) > 0;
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

    bool is_readable() const override { return buffered() || Ready(fd_, false, readWait()); }
    bool is_writable() const override { return Ready(fd_, true, limits_.writeTimeout); }

    ssize_t read(char* out, size_t size) override {
        if (!buffered()) {
            if (budget_ == 0) return -1;
            const bool deadlineFirst = deadline_ - Clock::now() <= limits_.readTimeout;
            const std::chrono::milliseconds wait = readWait();
            if (wait.count() <= 0 || !Ready(fd_, false, wait)) {
                late_ = deadlineFirst;
                return -1;
            }
            const long got = sockets::ReceiveSome(fd_, buffer_.data(), std::min(buffer_.size(), budget_));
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
        const long sent = sockets::SendSome(fd_, data, size);
        if (sent > 0) wrote_ = true;
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockets::SocketAddress(fd_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockets::SocketAddress(fd_, false, ip, port);
    }
    socket_t socket() const override { return static_cast<socket_t>(fd_); }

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
        const int result = sockets::WaitReady(static_cast<int>(sock), false,
                                              static_cast<int>(std::min(left, kStopCheck).count()));
        if (result != 0) return result > 0;
    }
    return false;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    const int fd = static_cast<int>(sock);
    ConnectionStream stream(fd, limits_);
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
    sockets::ShutdownSending(fd);
    const auto until = Clock::now() + kLinger;
    std::vector<char> sink(kReadChunk);
    for (std::size_t drained = 0; drained < limits_.maxRequestBytes;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !Ready(fd, false, left)) break;
        const long got = sockets::ReceiveSome(fd, sink.data(), sink.size());
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
    }
    sockets::CloseSocket(fd);
    return ok;
}

} // namespace orvalis::demo
