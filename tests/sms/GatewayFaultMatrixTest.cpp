#include "SmsFixture.h"
#include "remote/RemoteError.h"
#include "sms/HttpGet.h"
#include "support/MisbehavingServer.h"

namespace orvalis {
namespace {

using testing::HttpAnswer;
using testing::MisbehavingServer;

// The real libcurl client, pointed at the misbehaving server: the window asks for https://gw.test/...,
// this sends the same path over plain HTTP to the loopback server (TLS itself is not under test here).
class ToLoopback final : public HttpGet {
public:
    ToLoopback(std::string base, std::chrono::milliseconds total)
        : base_(std::move(base)),
          client_(MakeCurlHttpGet(
              {.caFile = {}, .connectTimeout = std::chrono::milliseconds(2000), .totalTimeout = total})) {}
    std::string get(const std::string& url) override {
        const std::size_t path = url.find('/', std::string("https://").size());
        return client_->get(base_ + url.substr(path));
    }

private:
    std::string base_;
    std::unique_ptr<HttpGet> client_;
};

MisbehavingServer::Behaviour Sends(std::string bytes) {
    return [bytes = std::move(bytes)](MisbehavingServer&, int connection) {
        MisbehavingServer::Send(connection, bytes);
    };
}

const std::string kBalance = "<?xml version=\"1.0\"?><balance>152</balance>";

// One way for the gateway to fail, and what the balance panel shows afterwards.
struct GatewayFault {
    const char* name;
    MisbehavingServer::Behaviour behave; // none: nothing listens on the port
    std::string message;                 // "" for none; a start when it ends in "..."
    std::string credit;                  // edCredito afterwards
    std::size_t creditSize = 0;          // instead, for a credit too long to spell out: its size
};

void PrintTo(const GatewayFault& c, std::ostream* os) {
    *os << c.name;
}

const GatewayFault kFaults[] = {
    {"RefusedConnection", nullptr, "N\xE3o foi poss\xEDvel conectar a 127.0.0.1:...", "velho"},
    {"ResetMidBody",
     [](MisbehavingServer&, int connection) {
         MisbehavingServer::Send(connection,
                                 HttpAnswer(200, "OK", "text/xml", kBalance.substr(0, 20), kBalance.size()));
         MisbehavingServer::Reset(connection);
     },
     "...", "velho"},
    {"BodyCutShort", Sends(HttpAnswer(200, "OK", "text/xml", kBalance.substr(0, 20), kBalance.size())), "...",
     "velho"},
    {"Status500WithXmlError",
     Sends(HttpAnswer(500, "Internal Server Error", "text/xml",
                      "<?xml version=\"1.0\"?><erro>Chave inv\xC3\xA1lida</erro>")),
     "O servidor respondeu com o erro HTTP 500", "velho"},
    {"Status500WithoutBody", Sends(HttpAnswer(500, "Internal Server Error", "text/plain", "")),
     "O servidor respondeu com o erro HTTP 500", "velho"},
    // An error page is no balance: the last figure stays.
    {"HtmlErrorPage",
     Sends(HttpAnswer(200, "OK", "text/html", "<html><body>Acesso negado<br></body></html>")),
     "Resposta inv\xE1lida do gateway de SMS", "velho"},
    // Under the client's 64 MiB bound an answer is read whole, however absurd as a balance.
    {"FiftyMegabyteBody",
     [](MisbehavingServer&, int connection) {
         MisbehavingServer::Send(
             connection, HttpAnswer(200, "OK", "text/xml", "<x>" + std::string(50u << 20, 'a') + "</x>"));
     },
     "", "", 50u << 20},
    {"SeventyMegabyteBody",
     [](MisbehavingServer&, int connection) {
         MisbehavingServer::Send(
             connection, HttpAnswer(200, "OK", "text/xml", "<x>" + std::string(70u << 20, 'a') + "</x>"));
     },
     "Resposta do servidor grande demais", "velho"},
    {"SlowDrip",
     [](MisbehavingServer& server, int connection) {
         server.Drip(connection, HttpAnswer(200, "OK", "text/xml", kBalance), std::chrono::milliseconds(100));
     },
     "...", "velho"},
    {"InvalidUtf8",
     Sends(HttpAnswer(200, "OK", "text/xml", "<?xml version=\"1.0\"?><balance>1\xFF\xC3</balance>")),
     "Resposta inv\xE1lida do gateway de SMS", "velho"},
    // The root element's text is read whatever its namespace.
    {"WrongNamespace",
     Sends(HttpAnswer(200, "OK", "text/xml",
                      "<?xml version=\"1.0\"?><b:balance xmlns:b=\"urn:outro\">152</b:balance>")),
     "", "152"},
};

class GatewayFaultMatrixTest : public testing::SmsFixture,
                               public ::testing::WithParamInterface<GatewayFault> {};

// Whatever the gateway does, the balance panel shows one message or the gateway's figure, and the
// wait cursor comes back.
TEST_P(GatewayFaultMatrixTest, TheBalancePanelShowsWhatHappened) {
    const GatewayFault& c = GetParam();
    std::unique_ptr<MisbehavingServer> server;
    std::string base = "http://127.0.0.1:1";
    if (c.behave) {
        server = std::make_unique<MisbehavingServer>(c.behave);
        base = server->url("");
    }
    frm = std::make_unique<TfrmSMS>(dm, opcoes, SmsServidores{.gateway = "gw.test"},
                                    std::make_unique<ToLoopback>(base, std::chrono::milliseconds(2000)),
                                    std::make_unique<ToLoopback>(base, std::chrono::milliseconds(2000)),
                                    "/nonexistent/");
    frm->edCredito = "velho";
    frm->acAtualizaCreditoExecute();

    EXPECT_EQ(ui.waitDepth, 0);
    if (c.message.empty()) {
        EXPECT_TRUE(ui.messages.empty());
    } else {
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& shown = ui.messages[0].text;
        if (c.message.ends_with("..."))
            EXPECT_TRUE(shown.starts_with(c.message.substr(0, c.message.size() - 3))) << shown;
        else
            EXPECT_EQ(shown, c.message);
    }
    if (c.creditSize)
        EXPECT_EQ(frm->edCredito.size(), c.creditSize);
    else
        EXPECT_EQ(frm->edCredito, c.credit);
}

INSTANTIATE_TEST_SUITE_P(Gateway, GatewayFaultMatrixTest, ::testing::ValuesIn(kFaults),
                         [](const auto& named) { return std::string(named.param.name); });

} // namespace
} // namespace orvalis
