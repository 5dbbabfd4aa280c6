// The relay client's full call (envelope, libcurl, pugixml, base64) against a raw TCP ping-pong of the
// same bytes, both on one kept-alive loopback connection to the same canned server.

#include "remote/Base64.h"
#include "remote/ServicosSoap.h"
#include "remote/SoapEnvelope.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The namespace and operation name feed the canned reply, the raw request and the client's
// endpoint, so all three describe the same call.
const std::string kNs = "http://orvalis.example/servicos/";
const std::string kOperation = "ConsumidorEnviarTarefaAguardarRetorno";
// The client call and the raw request both send this command text, so their request bodies match.
const std::string kComando = "select Codigo, Nome, NomeFonetico from Pacientes where NomeFonetico between "
                             "'JOSESILVA' and 'JOSESILVAZ' order by Nome";

void SetNoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SendAll(int fd, const std::string& bytes) {
    // Loops over partial sends; MSG_NOSIGNAL turns a closed peer into a false return instead of a
    // SIGPIPE.
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one HTTP message (headers with a Content-Length, then the body) into `buffer`, which may hold
// the start of the next one afterwards; returns the message's size, 0 when the peer closes.
std::size_t ReadMessage(int fd, std::string& buffer, std::array<char, 256 * 1024>& chunk,
                        const std::atomic<bool>* stop = nullptr) {
    // wanted stays npos until the blank line ending the headers arrives; then it becomes the
    // header length plus 4 plus Content-Length, so a blank line at offset 100 with Content-Length
    // 500 gives 604.
    std::size_t wanted = std::string::npos;
    while (buffer.size() < wanted) {
        // With a stop flag, a 50 ms poll lets an idle connection notice shutdown instead of
        // blocking in recv.
        if (stop) {
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) {
                if (stop->load()) return 0;
                continue;
            }
        }
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (n <= 0) return 0;
        buffer.append(chunk.data(), static_cast<std::size_t>(n));
        if (wanted == std::string::npos) {
            const std::size_t end = buffer.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const std::size_t field = buffer.find("Content-Length: ");
            // The field counts only if it lies inside the headers; stoul reads the digits and
            // stops at the CR, and a message without the field has an empty body.
            wanted = end + 4 + (field < end ? std::stoul(buffer.substr(field + 16, 20)) : 0);
        }
    }
    // buffer may hold more than wanted; the caller erases exactly wanted bytes.
    return wanted;
}

// Answers every request on each connection, each connection on its own thread, with the same canned
// reply.
class CannedServer {
public:
    explicit CannedServer(std::string reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // sin_port is left 0, so the kernel picks a free port, which getsockname then reads back.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::listen(listener_, 4) != 0)
            throw std::runtime_error("no loopback listener");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~CannedServer() {
        stop_ = true;
        // thread_ is joined before connections_ is walked, because run pushes onto that vector
        // without a lock.
        thread_.join();
        for (std::thread& connection : connections_)
            connection.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void run() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            connections_.emplace_back([this, connection] { serve(connection); });
        }
    }

    void serve(int connection) {
        SetNoDelay(connection);
        std::array<char, 256 * 1024> chunk;
        std::string buffer;
        // Each complete request is removed from the front and answered with the same reply; the
        // loop ends when the peer closes or when stop_ is seen while idle.
        while (const std::size_t size = ReadMessage(connection, buffer, chunk, &stop_)) {
            buffer.erase(0, size);
            if (!SendAll(connection, reply_)) break;
        }
        ::close(connection);
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> connections_;
};

// A plain client: writes the request bytes, reads the whole answer, nothing more.
class PingPong {
public:
    PingPong(int port, std::string request) : request_(std::move(request)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no loopback connection");
        SetNoDelay(fd_);
    }
    ~PingPong() { ::close(fd_); }

    std::size_t call() {
        if (!SendAll(fd_, request_)) throw std::runtime_error("send");
        // buffer_ is cleared before each read, so every call frames exactly one reply.
        buffer_.clear();
        const std::size_t size = ReadMessage(fd_, buffer_, chunk_);
        // A zero size means the server closed the connection.
        if (size == 0) throw std::runtime_error("closed");
        return size;
    }

private:
    std::string request_;
    int fd_ = -1;
    std::string buffer_;
    std::array<char, 256 * 1024> chunk_;
};

std::string CannedReply(std::size_t answerSize, std::size_t& payloadBytes) {
    const auto envelope = [](const std::string& base64) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><" +
               kOperation + "Response xmlns=\"" + kNs + "\"><" + kOperation +
               "Result><Status>0</Status><TipoResultado>1</TipoResultado><ResultadoByteArray>" + base64 +
               "</ResultadoByteArray></" + kOperation + "Result></" + kOperation +
               "Response></soap:Body></soap:Envelope>";
    };
    // The envelope's length with an empty payload, i.e. its fixed overhead.
    const std::size_t overhead = envelope("").size();
    // Base64 turns 3 bytes into 4 characters, so the payload is sized to bring the envelope to
    // about answerSize: an overhead of 400 with answerSize 1024 gives 624/4*3 = 468 bytes, encoded
    // as 624 characters. When answerSize does not exceed the overhead, 3 bytes are used.
    payloadBytes = answerSize > overhead ? (answerSize - overhead) / 4 * 3 : 3;
    std::string payload(payloadBytes, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>("Codigo|Nome\r\n1|Jos\xC3\xA9 da Silva\r\n"[i % 34]);
    // The Content-Length header lets ReadMessage frame the reply on both client sides.
    const std::string body = envelope(orvalis::EncodeBase64(payload));
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The request as libcurl writes it for the call, so both sides move the same bytes.
std::string RawRequest(int port) {
    // These arguments and their order must match the client call in RunSizes; otherwise the two
    // sides would send different bodies.
    const std::array params = {
        orvalis::TextParam("NS", "AB123"),        orvalis::TextParam("Usuario", "JOAO"),
        orvalis::TextParam("PWD", "9617"),        orvalis::TextParam("Origem", "Windows"),
        orvalis::TextParam("TipoComando", "SQL"), orvalis::TextParam("Comando", kComando),
        orvalis::TextParam("Parametro", ""),      orvalis::IntParam("TipoResultado", 1),
        orvalis::IntParam("Timeout", 20)};
    const std::string body = orvalis::BuildSoapRequest(kNs, kOperation, params);
    return "POST /tarvik/servicos.asmx HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nAccept: */*\r\nAccept-Encoding: deflate, gzip, br, zstd\r\n"
           "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"" +
           kNs + kOperation + "\"\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Tally {
    std::size_t calls = 0;
    double seconds = 0;
    // Zero seconds gives a rate of 0 instead of a division by zero.
    double rate() const { return seconds > 0 ? static_cast<double>(calls) / seconds : 0; }
};

// Runs `call` for about `budget`, at most `cap` times, adding to the tally.
template <class Call>
void Measure(Tally& tally, std::chrono::milliseconds budget, std::size_t cap, Call&& call) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + budget;
    std::size_t calls = 0;
    // Time is checked before each call, so a turn can overrun the budget by one call; the measured
    // seconds include that overrun.
    while (calls < cap && Clock::now() < end) {
        call();
        ++calls;
    }
    tally.calls += calls;
    tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

// Every thread of the run on the processor it is on now: a call is then the CPU work of both sides,
// without the cross-processor wake-ups whose cost swings with what else the machine runs.
int PinToOneProcessor() {
    const int processor = ::sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    // The mask applies to the calling thread, and threads created later inherit it; returns -1
    // when the affinity cannot be set.
    return ::sched_setaffinity(0, sizeof set, &set) == 0 ? processor : -1;
}

void RunSizes() {
    constexpr int kRounds = 20;                    // alternating turns, so both sides see the same load
    constexpr std::chrono::milliseconds kTurn(60); // per side and round
    constexpr std::size_t kCapPerTurn = 20'000;    // and never more calls than this in one turn
    std::printf("%-10s %12s %14s %14s %8s\n", "answer", "payload", "client call/s", "raw call/s", "ratio");
    for (const std::size_t answerSize : {std::size_t{1} << 10, std::size_t{64} << 10, std::size_t{1} << 20}) {
        std::size_t payloadBytes = 0;
        const std::string reply = CannedReply(answerSize, payloadBytes);
        // A fresh server for each size; the client and the raw side each hold their own connection
        // to it. Declared first, it is destroyed after raw and servicos.
        CannedServer server(reply);
        orvalis::ServicosSoap servicos(
            {"http://127.0.0.1:" + std::to_string(server.port()) + "/tarvik/servicos.asmx", kNs});
        PingPong raw(server.port(), RawRequest(server.port()));

        const auto clientCall = [&] {
            const orvalis::ClasseResultado result = servicos.ConsumidorEnviarTarefaAguardarRetorno(
                "AB123", "JOAO", "9617", "Windows", "SQL", kComando, "", 1, 20);
            // The decoded payload must have the size that was put in, or the run stops, so a
            // broken parse cannot count as a fast call.
            if (result.ResultadoByteArray.size() != payloadBytes) throw std::runtime_error("wrong answer");
        };
        const auto rawCall = [&] {
            if (raw.call() != reply.size()) throw std::runtime_error("wrong answer");
        };
        // Warm-up calls keep connection setup out of the tallies.
        clientCall(); // connect and warm up both sides
        rawCall();
        Tally client;
        Tally plain;
        // Turns alternate within each round, so changes in machine load fall on both sides alike.
        for (int round = 0; round < kRounds; ++round) {
            Measure(client, kTurn, kCapPerTurn, clientCall);
            Measure(plain, kTurn, kCapPerTurn, rawCall);
        }
        // The size of the body alone, without the status line and headers.
        const std::size_t bodySize = reply.size() - reply.find("\r\n\r\n") - 4;
        // The ratio is the client's rate as a percentage of the raw rate.
        std::printf("%-10s %12zu %14.0f %14.0f %7.0f%%\n", (std::to_string(bodySize / 1024) + " KB").c_str(),
                    payloadBytes, client.rate(), plain.rate(), 100.0 * client.rate() / plain.rate());
    }
}

} // namespace

int main() {
    // Pinning comes first, so every server and client thread created afterwards inherits the mask.
    const int processor = PinToOneProcessor();
    std::printf("relay call against raw TCP ping-pong, loopback, kept-alive connections, all threads on "
                "processor %d\n",
                processor);
    RunSizes();
    return 0;
}
