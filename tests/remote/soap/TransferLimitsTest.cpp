#include "ScriptedServer.h"
#include "remote/RemoteError.h"
#include "remote/ServicosSoap.h"
#include "support/MisbehavingServer.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace orvalis {
namespace {

using namespace std::chrono_literals;
using testing::HttpAnswer;
using testing::kServiceNs;
using testing::MisbehavingServer;
using testing::PeakResidentKilobytes;
using testing::SoapAnswer;

const std::string kOperation = "ConsumidorEnviarTarefaAguardarRetorno";

// A valid answer whose text is large enough to be sent in many pieces.
const std::string kLongAnswer =
    SoapAnswer(kOperation, "<R><Status>0</Status><TipoResultado>0</TipoResultado><Resultado>" +
                               std::string(20000, 'x') + "</Resultado></R>");

// Sends the head at once, then the body in `pieces` parts with `gap` between them; a `stallAfter` of
// k holds the connection without a further word after part k, until the server stops.
MisbehavingServer::Behaviour Stream(int pieces, std::chrono::milliseconds gap, int stallAfter = -1) {
    return [=](MisbehavingServer& server, int connection) {
        const std::string whole = HttpAnswer(200, "OK", "text/xml; charset=utf-8", kLongAnswer);
        const std::size_t head = whole.size() - kLongAnswer.size();
        MisbehavingServer::Send(connection, std::string_view(whole).substr(0, head));
        const std::size_t piece = kLongAnswer.size() / static_cast<std::size_t>(pieces) + 1;
        for (int k = 0; k < pieces && !server.stopping(); ++k) {
            std::this_thread::sleep_for(gap);
            MisbehavingServer::Send(
                connection,
                std::string_view(kLongAnswer)
                    .substr(std::min(kLongAnswer.size(), piece * static_cast<std::size_t>(k)), piece));
            while (k == stallAfter && !server.stopping())
                std::this_thread::sleep_for(20ms);
        }
    };
}

// A task expiry of 1 s and no margin: the answer must begin within a second, and a pause of a second
// ends it; a transfer that keeps moving may take longer than both.
std::unique_ptr<ServicosSoap> Servicos(const std::string& url) {
    auto servicos =
        std::make_unique<ServicosSoap>(RelayEndpoint{url, kServiceNs}, MakeCurlTransport({.idle = 1000ms}));
    servicos->setCallLimits({1s, 0s});
    return servicos;
}

TEST(TransferLimits, AnAnswerThatKeepsComingTakesAsLongAsItNeeds) {
    MisbehavingServer server(Stream(12, 250ms)); // three seconds in all, never a second's pause
    const std::unique_ptr<ServicosSoap> servicos = Servicos(server.url("/tarvik/servicos.asmx"));
    const ClasseResultado result = servicos->ConsumidorEnviarTarefaAguardarRetorno(
        "AB123", "JOAO", "9617", "Windows", "SQL", "select 1", "", 0, 1);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Resultado, std::string(20000, 'x'));
}

TEST(TransferLimits, AnAnswerThatStopsEndsTheCallWithTheTimeOutMessage) {
    MisbehavingServer server(Stream(12, 100ms, 2));
    const std::unique_ptr<ServicosSoap> servicos = Servicos(server.url("/tarvik/servicos.asmx"));
    try {
        servicos->ConsumidorEnviarTarefaAguardarRetorno("AB123", "JOAO", "9617", "Windows", "SQL", "select 1",
                                                        "", 0, 1);
        ADD_FAILURE() << "a stalled answer was taken";
    } catch (const RemoteError& e) {
        EXPECT_STREQ(e.what(), "Tempo esgotado aguardando o servidor (1s)");
    }
}

// `bytes` zero bytes in gzip form, compressed piece by piece so the whole is never in memory.
std::string GzipOfZeros(std::size_t bytes) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t n = std::min(zeros.size(), bytes - done);
        done += n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, done == bytes ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// A few hundred kilobytes on the wire that would decode to 512 MB: refused at the cap, without the
// memory of the whole.
TEST(TransferLimits, ACompressedAnswerIsRefusedOnceItDecodesPastTheCap) {
    const std::string bomb = GzipOfZeros(std::size_t{512} << 20);
    ASSERT_LT(bomb.size(), std::size_t{1} << 20);
    MisbehavingServer server([&bomb](MisbehavingServer&, int connection) {
        MisbehavingServer::Send(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: "
                                            "gzip\r\nContent-Length: " +
                                                std::to_string(bomb.size()) +
                                                "\r\nConnection: close\r\n\r\n");
        MisbehavingServer::Send(connection, bomb);
    });
    const std::unique_ptr<HttpTransport> transport =
        MakeCurlTransport({.maxAnswerBytes = std::size_t{8} << 20});
    const long before = PeakResidentKilobytes();
    try {
        transport->post(server.url("/tarvik/servicos.asmx"), kServiceNs + kOperation, "<x/>", 5s, 5s);
        ADD_FAILURE() << "the whole answer was taken";
    } catch (const RemoteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Resposta do servidor maior que o limite de 8 MB (chave LimiteRespostaMB "
                  "da se\xE7\xE3o Servidor de Orvalis.ini)");
    }
    EXPECT_LT(PeakResidentKilobytes() - before, 64 * 1024) << "kilobytes more at the peak";
}

} // namespace
} // namespace orvalis
