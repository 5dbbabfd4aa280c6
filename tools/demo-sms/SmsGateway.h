#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis::demo {

// How the demo gateway misbehaves on purpose.
enum class SmsFault {
    None,
    BadKey,   // every gateway key is refused
    NoCredit, // the balance is 0 and sends are refused
    Slow,     // answers come after SmsGatewayOptions::slow
    Drop,     // the connection is dropped in the middle of the answer
    NotXml,   // the body is a broken HTML page
    Refuse,   // the shortener refuses every URL
    Http500,  // an HTTP 500 error page: the request is not carried out
};

// The fault named by a word of the command line ("chave", "credito", "lento", "queda", "naoxml",
// "recusa", "erro500"); false for another word.
bool ParseSmsFault(std::string_view word, SmsFault& fault);

struct SmsGatewayOptions {
    std::string apiKey = "DEMO";
    long credits = 1000;
    SmsFault fault = SmsFault::None; // for every request
    std::chrono::milliseconds slow{3000};
    std::size_t kept = 10000; // messages and short links; the oldest go beyond this
    // Local time as "yyyy-mm-ddThh:mm:ss.zzz"; the machine's clock when empty.
    std::function<std::string()> now = {};
};

// One message the gateway accepted.
struct SmsMessage {
    long id = 0;
    std::string sender, receiver, content; // UTF-8
    std::string requestDate;               // yyyy-mm-ddThh:mm:ss.zzz
    std::string status, dlrStatus, systemMessage;
};

// What the network layer does with one request.
struct SmsAnswer {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;
    std::string location; // a redirect when not empty
    std::chrono::milliseconds delay{0};
    bool drop = false; // send the headers and part of the body, then close the connection
};

// The demo SMS gateway (balance, send, detailed report under /api/<key>/), the URL-shortening service
// (/api/urlshort) and the pages behind its short links (/u/<code>) and the confirmation links
// (/agconfirma/...). Requests are GET request-targets, raw as they came. Thread-safe.
class SmsGateway {
public:
    explicit SmsGateway(SmsGatewayOptions options);

    SmsAnswer handle(std::string_view target);

    long credits() const;
    std::vector<SmsMessage> messages() const;
    // The kept messages sent to this number, so a test can tell "exactly one" from "none" or "two".
    std::size_t received(std::string_view receiver) const;
    // The requests that reached the shortener, whatever came of them.
    std::size_t shortenings() const;

    // Waits out a slow answer's delay; returns at once after stop().
    void pause(std::chrono::milliseconds delay);
    void stop();

private:
    struct ShortLink {
        std::string url;
        std::string validUntil; // yyyymmdd
    };

    SmsAnswer gateway(std::string_view key, std::string_view operation, std::string_view query);
    SmsAnswer balance();
    SmsAnswer send(std::string_view query);
    SmsAnswer report(std::string_view query);
    SmsAnswer shorten(std::string_view query);
    SmsAnswer follow(std::string_view code);
    std::string now() const;

    SmsGatewayOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    long credits_;
    long nextId_ = 1;
    long nextLink_ = 1;
    std::size_t shortenings_ = 0;
    std::vector<SmsMessage> messages_;
    std::map<std::string, ShortLink, std::less<>> links_;
};

} // namespace orvalis::demo
