#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>

#ifdef _WIN32
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvalis::sockets {

// The few socket calls the demo servers and the loopback test servers make, on POSIX sockets or on
// Winsock. A socket is an int on both (Winsock's handles fit in 32 bits); below zero means none.
#ifdef _WIN32
using SocketLength = int;

inline int OpenTcpSocket() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return -1;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
inline void CloseSocket(int s) {
    ::closesocket(static_cast<SOCKET>(s));
}
inline void ShutdownSending(int s) {
    ::shutdown(static_cast<SOCKET>(s), SD_SEND);
}
inline int AcceptConnection(int listener) {
    const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
// 1 when the socket is ready, 0 on time-out, -1 on failure.
inline int WaitReady(int s, bool writing, int milliseconds) {
    WSAPOLLFD waiting{static_cast<SOCKET>(s), static_cast<short>(writing ? POLLWRNORM : POLLRDNORM), 0};
    const int result = ::WSAPoll(&waiting, 1, milliseconds);
    return result > 0 ? 1 : result;
}
inline long SendSome(int s, const char* bytes, std::size_t size) {
    return ::send(static_cast<SOCKET>(s), bytes, static_cast<int>(size), 0);
}
inline long ReceiveSome(int s, char* buffer, std::size_t size) {
    return ::recv(static_cast<SOCKET>(s), buffer, static_cast<int>(size), 0);
}
// Windows sets no small limit on open sockets.
inline void AllowManyConnections() {}
#else
using SocketLength = socklen_t;

inline int OpenTcpSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
inline void CloseSocket(int s) {
    ::close(s);
}
inline void ShutdownSending(int s) {
    ::shutdown(s, SHUT_WR);
}
inline int AcceptConnection(int listener) {
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
// 1 when the socket is ready, 0 on time-out, -1 on failure.
inline int WaitReady(int s, bool writing, int milliseconds) {
    pollfd waiting{s, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
    int result = 0;
    do
        result = ::poll(&waiting, 1, milliseconds);
    while (result < 0 && errno == EINTR);
    return result > 0 ? 1 : result;
}
// A peer gone is an error here, not a SIGPIPE.
inline long SendSome(int s, const char* bytes, std::size_t size) {
    long sent = 0;
    do
        sent = ::send(s, bytes, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}
inline long ReceiveSome(int s, char* buffer, std::size_t size) {
    long got = 0;
    do
        got = ::recv(s, buffer, size, 0);
    while (got < 0 && errno == EINTR);
    return got;
}
// Each connection holds a descriptor: a burst of clients must not run out of them.
inline void AllowManyConnections() {
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}
#endif

inline bool WaitReadable(int s, int milliseconds) {
    return WaitReady(s, false, milliseconds) > 0;
}

// The numeric address and port of the connection's peer (or of its own end), or nothing.
inline void SocketAddress(int s, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    SocketLength length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(s, raw, &length) : ::getsockname(s, raw, &length)) != 0) return;
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (::getnameinfo(raw, length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

} // namespace orvalis::sockets
