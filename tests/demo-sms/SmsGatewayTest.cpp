/*
 * Drives the demo SMS gateway directly through handle() with request targets, with no network
 * involved. A fixture gives each gateway a clock that reads the test's string, so stored request
 * dates and short-link expiry follow assignments to clock. Root() pulls the text between
 * <response> tags so answers compare as plain strings. The tests cover credit charging, refusals,
 * the detailed report's date filter, short links and their expiry, the retention limit, fault
 * markers and options, request counters, and decoding of an encoded key and URL.
 */
#include "SmsGateway.h"

#include <gtest/gtest.h>

namespace orvalis::demo {
namespace {

// Sent as apikey by Shorten() unless a test passes another key. The /api/ paths use DEMO as their
// key instead.
constexpr const char* kApiKey = "Kq5kC8fQa4Zr1Wi9Cr1Ue8Ks5Bk2Ki7Sc3Hz2Xp5Pb4Y";

// A gateway whose clock reads what the test sets.
class Gateway : public ::testing::Test {
protected:
    // The lambda captures this, so every later assignment to clock changes what the returned
    // gateway reads. The gateway must not outlive the fixture.
    SmsGateway make(SmsGatewayOptions options = {}) {
        options.now = [this] { return clock; };
        return SmsGateway(std::move(options));
    }
    // Arguments are pasted in without encoding, so callers pass any percent-escapes themselves
    // (see the encoded URL test).
    static std::string Shorten(std::string_view url, std::string_view validity,
                               std::string_view key = kApiKey) {
        return "/api/urlshort?apikey=" + std::string(key) + "&url=" + std::string(url) +
               "&dtvalidade=" + std::string(validity);
    }
    // The offset 10 is the length of "<response>". For example, a body "<response>6</response>"
    // gives "6". A body without both tags yields a marker that shows the whole body in the failure
    // message.
    static std::string Root(const SmsAnswer& answer) {
        const std::size_t open = answer.body.find("<response>");
        const std::size_t close = answer.body.find("</response>");
        if (open == std::string::npos || close == std::string::npos)
            return "<no response: " + answer.body + ">";
        return answer.body.substr(open + 10, close - open - 10);
    }

    // Request dates are stored in this exact form, as the report test shows.
    std::string clock = "2013-03-05T14:22:31.123";
};

// 161 characters cost 2 credits per receiver, and there are two receivers, so 4 credits are
// charged: 10 − 4 = 6. Each receiver becomes its own stored message, so this send takes ids 1 and
// 2 and the next send gets id 3.
TEST_F(Gateway, ASendCostsOneCreditPer160CharactersPerReceiverAndIsKept) {
    SmsGateway gateway = make({.credits = 10});
    const std::string long161(161, 'x');
    EXPECT_EQ(Root(gateway.handle("/api/DEMO/sendmessage?sender=DRJOAO-123&receivers=11987654321,11987654320"
                                  "&content=" +
                                  long161)),
              "Mensagem enviada com sucesso (id 1)");
    EXPECT_EQ(gateway.credits(), 6);
    EXPECT_EQ(Root(gateway.handle("/api/DEMO/balance")), "6");

    // The content is decoded and may hold a bare "&"; "%" not followed by two hex digits stays.
    EXPECT_EQ(Root(gateway.handle("/api/DEMO/sendmessage?sender=Zuq&receivers=11987654321"
                                  "&content=Ol%C3%A1%20&%20at%C3%A9%2B1%2%ZZ")),
              "Mensagem enviada com sucesso (id 3)");
    // Three messages: two from the first send (one per receiver) and one from the second.
    const auto messages = gateway.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].content, "Ol\xC3\xA1 & at\xC3\xA9+1%2%ZZ");
    EXPECT_EQ(messages[2].sender, "Zuq");
    EXPECT_EQ(messages[2].requestDate, clock);
    // The two receivers of the first send end with different delivery statuses.
    EXPECT_EQ(messages[0].dlrStatus, "ENTREGUE");
    EXPECT_EQ(messages[1].dlrStatus, "NAO ENTREGUE");
    // A short content sent to one receiver costs 1 credit: 6 − 1 = 5.
    EXPECT_EQ(gateway.credits(), 5);
}

// Every case is refused before anything is charged or stored, so credits stay at 1 and the message
// list stays empty. The two-receiver case needs 2 credits but has only 1.
TEST_F(Gateway, RefusedSendsCostNothing) {
    SmsGateway gateway = make({.credits = 1});
    const std::pair<const char*, const char*> cases[] = {
        {"/api/OUTRA/sendmessage?sender=a&receivers=11987654321&content=x",
         "Erro: chave de acesso inv\xC3\xA1lida"},
        {"/api/DEMO/sendmessage?sender=a&receivers=&content=x",
         "Erro: destinat\xC3\xA1rio inv\xC3\xA1lido: "},
        {"/api/DEMO/sendmessage?sender=a&receivers=987654321&content=x",
         "Erro: destinat\xC3\xA1rio inv\xC3\xA1lido: 987654321"},
        {"/api/DEMO/sendmessage?sender=a&receivers=1198765432a&content=x",
         "Erro: destinat\xC3\xA1rio inv\xC3\xA1lido: 1198765432a"},
        {"/api/DEMO/sendmessage?sender=a&receivers=11987654321&content=", "Erro: mensagem vazia"},
        {"/api/DEMO/sendmessage?sender=a&receivers=11987654321,11987654322&content=x", "Erro: cr\xC3\xA9"
                                                                                       "ditos insuficientes"},
        {"/api/FALHA-CREDITO/sendmessage?sender=a&receivers=11987654321&content=x", "Erro: cr\xC3\xA9"
                                                                                    "ditos insuficientes"},
        {"/api/OUTRA/balance", "Erro: chave de acesso inv\xC3\xA1lida"},
        {"/api/FALHA-CREDITO/balance", "0"},
    };
    // The target is streamed into the failure message to show which case failed.
    for (const auto& [target, answer] : cases)
        EXPECT_EQ(Root(gateway.handle(target)), answer) << target;
    EXPECT_TRUE(gateway.messages().empty());
    EXPECT_EQ(gateway.credits(), 1);
}

// Four sends straddle March. The range keeps 03-01T00:00:00.000 and 03-31T23:59:59.500, so the end
// bound covers the fraction of its last second. It drops 02-28T23:59:59.999 and 04-01.
TEST_F(Gateway, TheReportListsTheMessagesOfTheRangeAsRecords) {
    SmsGateway gateway = make();
    for (const char* when : {"2013-02-28T23:59:59.999", "2013-03-01T00:00:00.000", "2013-03-31T23:59:59.500",
                             "2013-04-01T00:00:00.000"}) {
        clock = when;
        // The content decodes to "a <b> &", which the report must XML-escape.
        gateway.handle("/api/DEMO/sendmessage?sender=S&receivers=11987654321&content=a%20%3Cb%3E%20%26");
    }
    const SmsAnswer answer = gateway.handle(
        "/api/DEMO/"
        "detailedreport?startDate=2013-03-01%2000:00:00&endDate=2013-03-31%2023:59:59&delivered=all");
    EXPECT_EQ(answer.body,
              "<?xml version=\"1.0\"?><report>"
              "<message><Content>a &lt;b&gt; &amp;</Content><DlrStatus>ENTREGUE</DlrStatus>"
              "<Receiver>11987654321</Receiver><RequestDate>2013-03-01T00:00:00.000</RequestDate>"
              "<Sender>S</Sender><Status>ENVIADA</Status>"
              "<SystemMessage>Entregue ao aparelho</SystemMessage></message>"
              "<message><Content>a &lt;b&gt; &amp;</Content><DlrStatus>ENTREGUE</DlrStatus>"
              "<Receiver>11987654321</Receiver><RequestDate>2013-03-31T23:59:59.500</RequestDate>"
              "<Sender>S</Sender><Status>ENVIADA</Status>"
              "<SystemMessage>Entregue ao aparelho</SystemMessage></message></report>");
    // Every stored message to this receiver shows ENTREGUE, so asking only for undelivered ones
    // gives an empty report.
    EXPECT_EQ(gateway
                  .handle("/api/DEMO/detailedreport?startDate=2013-03-01%2000:00:00"
                          "&endDate=2013-03-31%2023:59:59&delivered=false")
                  .body,
              "<?xml version=\"1.0\"?><report/>");
    // Dates without a time of day are refused as an invalid period.
    EXPECT_EQ(Root(gateway.handle("/api/DEMO/detailedreport?startDate=2013-03-01&endDate=2013-03-31")),
              "Erro: per\xC3\xADodo inv\xC3\xA1lido");
}

// The link is valid through 2013-03-06. At the fixture's 03-05 it redirects with 302. Once the
// clock reads 03-07 it answers 410, and a code that was never issued answers 404.
TEST_F(Gateway, ShortLinksRedirectUntilTheirValidityDate) {
    SmsGateway gateway = make();
    const std::string target = "http://h/agconfirma/1234/DRJOAO/123-60/11987654321?a=1&b=2";
    const std::string answer = Root(gateway.handle(Shorten(target, "20130306")));
    // A success answer is "sucesso:" followed by the code, which is why substr(8) is taken below.
    ASSERT_EQ(answer.substr(0, 8), "sucesso:") << answer;
    const std::string code = answer.substr(8);
    // Shortening the same URL again yields a different code.
    EXPECT_NE(Root(gateway.handle(Shorten(target, "20130306"))), answer);

    const SmsAnswer follow = gateway.handle("/u/" + code);
    EXPECT_EQ(follow.status, 302);
    EXPECT_EQ(follow.location, target);
    clock = "2013-03-07T00:00:00.000";
    EXPECT_EQ(gateway.handle("/u/" + code).status, 410);
    EXPECT_EQ(gateway.handle("/u/zzzzz").status, 404);

    const std::pair<std::string, const char*> refused[] = {
        {Shorten(target, "20130306", "outra"), "erro:apikey inv\xC3\xA1lida"},
        {Shorten("", "20130306"), "erro:URL vazia"},
        {Shorten(target, "2013-03-06"), "erro:data de validade inv\xC3\xA1lida"},
        {Shorten("http://x/FALHA-RECUSA", "20130306"), "erro:URL recusada pelo servi\xC3\xA7o"},
    };
    for (const auto& [request, text] : refused)
        EXPECT_EQ(Root(gateway.handle(request)), text) << request;
}

// With kept = 2, the third message and the third link push out the oldest of each. The first
// link's code then answers 404 as if it had never existed.
TEST_F(Gateway, OnlyTheNewestMessagesAndLinksAreKept) {
    SmsGateway gateway = make({.kept = 2});
    std::vector<std::string> codes;
    for (int i = 0; i < 3; ++i) {
        gateway.handle("/api/DEMO/sendmessage?sender=S&receivers=11987654321&content=m" + std::to_string(i));
        codes.push_back(Root(gateway.handle(Shorten("http://x/" + std::to_string(i), "20300101"))).substr(8));
    }
    const auto messages = gateway.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].content, "m1");
    EXPECT_EQ(messages[1].content, "m2");
    EXPECT_EQ(gateway.handle("/u/" + codes[0]).status, 404);
    EXPECT_EQ(gateway.handle("/u/" + codes[1]).location, "http://x/1");
    EXPECT_EQ(gateway.handle("/u/" + codes[2]).location, "http://x/2");
}

TEST_F(Gateway, FaultsComeFromAMarkerOrForEveryRequest) {
    SmsGateway gateway = make({.slow = std::chrono::milliseconds(1234)});
    EXPECT_EQ(gateway.handle("/api/FALHA-LENTO/balance").delay, std::chrono::milliseconds(1234));
    EXPECT_EQ(Root(gateway.handle("/api/FALHA-LENTO/balance")), "1000");
    EXPECT_TRUE(gateway.handle("/api/FALHA-QUEDA/balance").drop);
    EXPECT_TRUE(gateway.handle(Shorten("http://x/FALHA-QUEDA", "20300101")).drop);
    const SmsAnswer notXml =
        gateway.handle("/api/FALHA-NAOXML/sendmessage?sender=a&receivers=11987654321&content=x");
    EXPECT_EQ(notXml.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(notXml.body.find("<response>"), std::string::npos);
    const SmsAnswer plain = gateway.handle("/api/DEMO/balance");
    EXPECT_EQ(plain.delay.count(), 0);
    EXPECT_FALSE(plain.drop);

    SmsFault fault = SmsFault::None;
    ASSERT_TRUE(ParseSmsFault("chave", fault));
    SmsGateway badKey = make({.fault = fault});
    EXPECT_EQ(Root(badKey.handle("/api/DEMO/balance")), "Erro: chave de acesso inv\xC3\xA1lida");
    ASSERT_TRUE(ParseSmsFault("lento", fault));
    // The lento option gives a positive delay even though this gateway sets no slow value.
    EXPECT_GT(make({.fault = fault}).handle(Shorten("http://x", "20300101")).delay.count(), 0);
    EXPECT_FALSE(ParseSmsFault("outra", fault));

    // Extra path segments, the bare root and unknown operations all answer 404.
    EXPECT_EQ(gateway.handle("/api/DEMO/balance/extra").status, 404);
    EXPECT_EQ(gateway.handle("/").status, 404);
    EXPECT_EQ(gateway.handle("/api/DEMO/desconhecida").status, 404);
}

// received() counts only receivers of accepted sends. shortenings() counts every request that
// reached the shortener, whatever its outcome: 3 here. The balance request is not counted.
TEST_F(Gateway, CountsWhatEachNumberReceivedAndWhatReachedTheShortener) {
    SmsGateway gateway = make();
    for (const char* receivers : {"11987654321", "11987654321,11977771111", "1198"})
        gateway.handle("/api/DEMO/sendmessage?sender=a&receivers=" + std::string(receivers) + "&content=x");
    EXPECT_EQ(gateway.received("11987654321"), 2u);
    EXPECT_EQ(gateway.received("11977771111"), 1u);
    EXPECT_EQ(gateway.received("1198"), 0u); // refused: not received

    // Every request to the shortener counts, whatever came of it.
    gateway.handle(Shorten("http://x/a", "20300101"));
    gateway.handle(Shorten("http://x/a", "20300101", "OUTRA"));
    gateway.handle(Shorten("http://x/FALHA-500", "20300101"));
    gateway.handle("/api/DEMO/balance");
    EXPECT_EQ(gateway.shortenings(), 3u);
}

// A 500 answer is an HTML error page, and the send behind it is not recorded, so received() stays
// 0.
TEST_F(Gateway, AnHttp500IsAnErrorPageAndTheRequestIsNotCarriedOut) {
    SmsGateway gateway = make();
    const SmsAnswer send =
        gateway.handle("/api/FALHA-500/sendmessage?sender=a&receivers=11987654321&content=x");
    EXPECT_EQ(send.status, 500);
    EXPECT_EQ(send.body.find("<response>"), std::string::npos);
    EXPECT_EQ(gateway.handle(Shorten("http://x/FALHA-500", "20300101")).status, 500);
    EXPECT_EQ(gateway.received("11987654321"), 0u);
    SmsFault fault = SmsFault::None;
    ASSERT_TRUE(ParseSmsFault("erro500", fault));
    EXPECT_EQ(make({.fault = fault}).handle("/api/DEMO/balance").status, 500);
}

// The key is decoded from its path segment, so %2F becomes "/" inside the key instead of splitting
// the path. The URL a%20b%23c%26d decodes to "a b#c&d".
TEST_F(Gateway, AnEncodedKeyAndAnEncodedUrlArriveWhole) {
    SmsGateway gateway = make({.apiKey = "DEMO \xC3\x87/1"});
    EXPECT_EQ(Root(gateway.handle("/api/DEMO%20%C3%87%2F1/balance")), "1000");
    EXPECT_EQ(Root(gateway.handle("/api/DEMO/balance")), "Erro: chave de acesso inv\xC3\xA1lida");

    const std::string answer = Root(gateway.handle(Shorten("http://x.test/a%20b%23c%26d", "20300101")));
    ASSERT_EQ(answer.rfind("sucesso:", 0), 0u) << answer;
    EXPECT_EQ(gateway.handle("/u/" + answer.substr(8)).location, "http://x.test/a b#c&d");
}

} // namespace
} // namespace orvalis::demo
