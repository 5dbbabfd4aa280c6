#pragma once

#include <chrono>
#include <cstddef>
#include <httplib.h>

namespace orvalis::demo {

struct ConnectionLimits {
    std::chrono::milliseconds readTimeout{10000};    // silence allowed between two pieces of a request
    std::chrono::milliseconds requestTimeout{10000}; // a whole request, headers and body, from its first byte
    std::chrono::milliseconds writeTimeout{30000};
    std::chrono::milliseconds keepAlive{5000};
    std::size_t keepAliveRequests = 100000;
    std::size_t maxRequestBytes = (8u << 20) + (64u << 10); // headers and body together
};

// The library's server with its own connection loop: a whole request must arrive within
// `requestTimeout` of its first byte (a client that sends a byte now and then is answered 408 and
// dropped), and no request reads more than `maxRequestBytes`, headers included.
class GuardedHttpServer final : public httplib::Server {
public:
    explicit GuardedHttpServer(const ConnectionLimits& limits);

    // Asks the system to hold up to `backlog` connections not yet accepted (the library asks for 5).
    bool widenBacklog(int backlog);

    // For handlers: whether the request being answered on this thread ran out of time, and a way to
    // close its connection after the answer.
    static bool requestLate();
    static void closeAfterAnswer();

private:
    bool process_and_close_socket(socket_t sock) override;
    bool awaitRequest(socket_t sock, bool buffered) const;

    ConnectionLimits limits_;
};

} // namespace orvalis::demo
