// The demo office under the attacks it was once held down by, each bounded in count and time, on
// loopback only, against the program itself: every attack ends in a refusal or a clear fault within
// its bound, the server's resident memory stays under 1 GB, and a well-behaved client keeps getting
// answers within a second while the attacks run.

#include "OfficeError.h"
#include "OfficeProcess.h"
#include "remote/SoapEnvelope.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <iostream>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace orvalis::demo {
namespace {

using Clock = std::chrono::steady_clock;
using orvalis::testing::OfficeProcess;
using namespace std::chrono_literals;

const std::string kNs = "http://orvalis.example/servicos/";
constexpr const char* kPath = "/tarvik/servicos.asmx";
constexpr std::int64_t kMemoryBound = 1024 * 1024; // kB

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string Task(const std::string& ns, const std::string& user, const std::string& sql, int timeOut) {
    const std::array params = {TextParam("NS", ns),
                               TextParam("Usuario", user),
                               TextParam("PWD", "9617"),
                               TextParam("Origem", "Windows"),
                               TextParam("TipoComando", "SQL"),
                               TextParam("Comando", sql),
                               TextParam("Parametro", ""),
                               IntParam("TipoResultado", 0),
                               IntParam("Timeout", timeOut)};
    return BuildSoapRequest(kNs, "ConsumidorEnviarTarefaAguardarRetorno", params);
}

std::string Login(const std::string& ns, const std::string& user, const std::string& password) {
    const std::array params = {TextParam("NS", ns), TextParam("Usuario", user),
                               TextParam("SenhaUsuario", password), TextParam("Origem", "Windows"),
                               TextParam("PWD", "9617")};
    return BuildSoapRequest(kNs, "ConsumidorEfetuarLogin", params);
}

struct Posted {
    int status = 0; // 0: no answer
    std::string body;
};

Posted Post(int port, const std::string& body, int seconds = 30, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(seconds, 0);
    client.set_connection_timeout(5, 0);
    const auto answer = client.Post(kPath, headers, body, "text/xml; charset=utf-8");
    if (!answer) return {};
    return {answer->status, answer->body};
}

ClasseResultado TaskAnswer(const Posted& posted) {
    return ReadClasseResultado(posted.body, "ConsumidorEnviarTarefaAguardarRetorno");
}

int LoginStatus(const Posted& posted, std::string* message = nullptr) {
    const ClasseCliente answer = ReadClasseCliente(posted.body, "ConsumidorEfetuarLogin");
    if (message) *message = answer.MsgRetorno;
    return answer.StatusRetorno;
}

// A client that logs in as another user and asks a small query five times a second, noting its
// slowest answer and any failure, and the server's largest resident memory.
class WellBehavedClient {
public:
    WellBehavedClient(OfficeProcess& office) : office_(office) {
        EXPECT_EQ(LoginStatus(Post(office.port(), Login("CLINICA", "drjoao", "joao"))), 0);
        thread_ = std::thread([this] { run(); });
    }
    ~WellBehavedClient() { finish(); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The figures since the last call.
    struct Figures {
        double slowest = 0;
        int answers = 0;
        int failures = 0;
        std::int64_t peakRss = 0;
    };
    Figures take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(figures_, {});
    }

private:
    void run() {
        httplib::Client client("127.0.0.1", office_.port());
        client.set_read_timeout(10, 0);
        const std::string request =
            Task("CLINICA", "DRJOAO", "select Nome from Paciente where CodPaciente=1", 10);
        while (!stop_) {
            const auto start = Clock::now();
            const auto answer = client.Post(kPath, request, "text/xml; charset=utf-8");
            const double took = Seconds(Clock::now() - start);
            const bool good =
                answer && answer->status == 200 && answer->body.find("Jos") != std::string::npos;
            const std::int64_t rss = office_.memory("VmRSS");
            {
                const std::lock_guard lock(mutex_);
                figures_.slowest = std::max(figures_.slowest, took);
                ++figures_.answers;
                figures_.failures += good ? 0 : 1;
                figures_.peakRss = std::max(figures_.peakRss, rss);
            }
            std::this_thread::sleep_for(200ms);
        }
    }

    OfficeProcess& office_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Figures figures_;
};

// A connection on loopback, or -1.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What arrives on `fd` until the peer closes or `limit` passes.
std::string ReadAll(int fd, Clock::duration limit) {
    timeval wait{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string got;
    char buffer[4096];
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
    }
    return got;
}

// 1 MB of gzip that inflates to about 1 GB of zeros.
std::string GzipBomb() {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::string out;
    std::vector<unsigned char> chunk(1 << 16);
    for (int block = 0; block < 1000; ++block) {
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(zeros.size());
        const int flush = block == 999 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

struct Row {
    std::string attack;
    std::function<std::string()> run; // the outcome, as measured; failures are reported by EXPECTs
    double bound;                     // seconds
};

TEST(DemoOfficeAbuse, EachAttackEndsInARefusalWhileOthersAreServed) {
    std::signal(SIGPIPE, SIG_IGN); // a refused body may meet a closed connection
    OfficeProcess office({"--request-timeout", "2"});
    const int port = office.port();
    ASSERT_EQ(LoginStatus(Post(port, Login("CLINICA", "ana", "ana123"))), 0);
    WellBehavedClient client(office);
    const std::string bomb = GzipBomb();

    const std::vector<Row> rows = {
        {"1 MB gzip request body (Content-Encoding: gzip), no login",
         [&] {
             const Posted answer = Post(port, bomb, 10, {{"Content-Encoding", "gzip"}});
             EXPECT_EQ(answer.status, 415);
             EXPECT_NE(answer.body.find("comprimido"), std::string::npos) << answer.body;
             return "HTTP " + std::to_string(answer.status) + " (" + std::to_string(bomb.size() >> 10) +
                    " kB sent)";
         },
         5},
        {"64 connections sending one byte every 0.5 s, no login",
         [&] {
             std::vector<std::future<std::string>> drips;
             for (int i = 0; i < 64; ++i)
                 drips.push_back(std::async(std::launch::async, [port] {
                     const int fd = Connect(port);
                     if (fd < 0) return std::string("no connection");
                     const std::string request = "POST /tarvik/servicos.asmx HTTP/1.1\r\nHost: x\r\n";
                     std::string answer;
                     for (std::size_t sent = 0; sent < request.size() && answer.empty(); ++sent) {
                         if (send(fd, &request[sent], 1, MSG_NOSIGNAL) != 1) break;
                         answer = ReadAll(fd, 500ms);
                     }
                     if (answer.empty()) answer = ReadAll(fd, 3s);
                     close(fd);
                     return answer.substr(0, answer.find("\r\n"));
                 }));
             int refused = 0;
             for (auto& drip : drips) {
                 const std::string status = drip.get();
                 EXPECT_EQ(status, "HTTP/1.1 408 Request Timeout");
                 refused += status == "HTTP/1.1 408 Request Timeout" ? 1 : 0;
             }
             return std::to_string(refused) + " of 64 answered 408 and dropped";
         },
         6},
        {"select length(hex(zeroblob(499999999))) with TimeOut 3, three at once",
         [&] {
             std::vector<std::future<ClasseResultado>> runs;
             for (int i = 0; i < 3; ++i)
                 runs.push_back(std::async(std::launch::async, [port] {
                     return TaskAnswer(
                         Post(port, Task("CLINICA", "ANA", "select length(hex(zeroblob(499999999)))", 3)));
                 }));
             std::string text;
             for (auto& run : runs) {
                 const ClasseResultado answer = run.get();
                 EXPECT_NE(answer.Status, 0);
                 text = answer.Resultado;
             }
             return "Status != 0: " + text;
         },
         4},
        {"select replace(printf('%.*c',999999999,'a'),'a','b') with TimeOut 3",
         [&] {
             const ClasseResultado answer = TaskAnswer(Post(
                 port, Task("CLINICA", "ANA", "select replace(printf('%.*c',999999999,'a'),'a','b')", 3)));
             EXPECT_NE(answer.Status, 0);
             return "Status != 0: " + answer.Resultado;
         },
         4},
        {"one LIKE inside a single call: 8 M characters against '%' and 20,000 more, TimeOut 3",
         [&] {
             const ClasseResultado answer = TaskAnswer(
                 Post(port, Task("CLINICA", "ANA",
                                 "select (with recursive r(s) as (select 'a' union all select s || s from r "
                                 "where length(s) < "
                                 "8000000) select max(s) like '%' || substr(max(s), 1, 20000) || 'b' from r)",
                                 3)));
             EXPECT_EQ(answer.Status, kStatusTimedOut) << answer.Resultado;
             return "Status " + std::to_string(answer.Status) + ": " + answer.Resultado;
         },
         4.5},
        {"64 endless CTEs with TimeOut 15, one login",
         [&] {
             std::vector<std::future<ClasseResultado>> runs;
             for (int i = 0; i < 64; ++i)
                 runs.push_back(std::async(std::launch::async, [port] {
                     return TaskAnswer(
                         Post(port,
                              Task("CLINICA", "ANA",
                                   "select (with recursive c(x) as (select 1 union all select x+1 "
                                   "from c) select count(*) from c)",
                                   15),
                              25));
                 }));
             int timedOut = 0;
             for (auto& run : runs)
                 timedOut += run.get().Status == kStatusTimedOut ? 1 : 0;
             EXPECT_EQ(timedOut, 64);
             return std::to_string(timedOut) + " of 64 answered \"Tempo de espera esgotado\"";
         },
         17},
        {"password guessing for 2.5 s",
         [&] {
             int checked = 0, held = 0;
             for (const auto until = Clock::now() + 2500ms; Clock::now() < until;) {
                 std::string message;
                 const int status = LoginStatus(Post(port, Login("CLINICA", "ana", "chute")), &message);
                 EXPECT_EQ(status, -6);
                 (message.find("Muitas tentativas") == std::string::npos ? checked : held) += 1;
             }
             // Three free tries, then waits of 1 s and 2 s.
             EXPECT_LE(checked, 6);
             EXPECT_GT(held, 0);
             EXPECT_NE(
                 office.log().find(
                     "login refused for CLINICA/ANA from 127.0.0.1: wrong password, failure 4 in a row; "
                     "next try in 1 s"),
                 std::string::npos)
                 << office.log();
             return std::to_string(checked) + " passwords checked, " + std::to_string(held) +
                    " tries held back; every failure logged";
         },
         3},
        {"select hex(fts3_tokenizer('simple'))",
         [&] {
             const ClasseResultado answer =
                 TaskAnswer(Post(port, Task("CLINICA", "ANA", "select hex(fts3_tokenizer('simple'))", 3)));
             EXPECT_NE(answer.Status, 0);
             EXPECT_NE(answer.Resultado.find("fts3_tokenizer"), std::string::npos);
             return "Status != 0: " + answer.Resultado;
         },
         1},
        {"USUARIO.Senha",
         [&] {
             std::string texts;
             for (const char* sql :
                  {"select * from USUARIO", "select Senha from USUARIO", "select * from RelayPassword"})
                 texts += TaskAnswer(Post(port, Task("CLINICA", "ANA", sql, 3))).Resultado;
             for (const char* password : {"ana123", "joao", "maria"})
                 EXPECT_EQ(texts.find(password), std::string::npos) << texts;
             return "no password in any answer";
         },
         1},
        {"burst of 500 connections",
         [&] {
             std::vector<int> sockets;
             for (int i = 0; i < 500; ++i)
                 sockets.push_back(Connect(port));
             const std::string request =
                 "GET /tarvik/servicos.asmx HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
             for (const int fd : sockets)
                 if (fd >= 0) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
             int answered = 0;
             for (const int fd : sockets) {
                 if (fd < 0) continue;
                 answered += ReadAll(fd, 5s).starts_with("HTTP/1.1 404") ? 1 : 0;
                 close(fd);
             }
             EXPECT_EQ(answered, 500);
             return std::to_string(answered) + " of 500 answered, none reset";
         },
         6},
    };

    std::cout << "| Attack | Outcome | Took | Server RSS (peak of samples) | Slowest other answer "
                 "|\n|---|---|---|---|---|\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attack);
        client.take();
        const auto start = Clock::now();
        const std::string outcome = row.run();
        const double took = Seconds(Clock::now() - start);
        std::this_thread::sleep_for(300ms); // one more answer of the other client after the attack
        const WellBehavedClient::Figures figures = client.take();
        std::cout << "| " << row.attack << " | " << outcome << " | " << took << " s | "
                  << figures.peakRss / 1024 << " MB | " << figures.slowest << " s |" << std::endl;
        EXPECT_LE(took, row.bound);
        EXPECT_GT(figures.answers, 0);
        EXPECT_EQ(figures.failures, 0);
        EXPECT_LT(figures.slowest, 1.0);
        EXPECT_LT(figures.peakRss, kMemoryBound);
    }
    client.finish();
    const std::int64_t peak = office.memory("VmHWM");
    std::cout << "server peak resident memory (VmHWM): " << peak / 1024 << " MB" << std::endl;
    EXPECT_LT(peak, kMemoryBound);
}

} // namespace
} // namespace orvalis::demo
