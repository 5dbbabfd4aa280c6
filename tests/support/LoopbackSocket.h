#pragma once

#include <cstddef>

#ifdef _WIN32
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvalis::testing {

// The few socket calls the loopback test servers make, on POSIX sockets or on Winsock. A socket is an
// int on both (Winsock's handles fit in 32 bits); below zero means none.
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
inline int AcceptConnection(int listener) {
    const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
inline bool WaitReadable(int s, int milliseconds) {
    WSAPOLLFD waiting{static_cast<SOCKET>(s), POLLRDNORM, 0};
    return ::WSAPoll(&waiting, 1, milliseconds) > 0;
}
inline long SendSome(int s, const char* bytes, std::size_t size) {
    return ::send(static_cast<SOCKET>(s), bytes, static_cast<int>(size), 0);
}
inline long ReceiveSome(int s, char* buffer, std::size_t size) {
    return ::recv(static_cast<SOCKET>(s), buffer, static_cast<int>(size), 0);
}
#else
using SocketLength = socklen_t;

inline int OpenTcpSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
inline void CloseSocket(int s) {
    ::close(s);
}
inline int AcceptConnection(int listener) {
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
inline bool WaitReadable(int s, int milliseconds) {
    pollfd waiting{s, POLLIN, 0};
    return ::poll(&waiting, 1, milliseconds) > 0;
}
// A peer gone is an error here, not a SIGPIPE.
inline long SendSome(int s, const char* bytes, std::size_t size) {
    return ::send(s, bytes, size, MSG_NOSIGNAL);
}
inline long ReceiveSome(int s, char* buffer, std::size_t size) {
    return ::recv(s, buffer, size, 0);
}
#endif

} // namespace orvalis::testing
