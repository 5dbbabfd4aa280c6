#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace orvalis {

struct HttpResponse {
    long status = 0;
    std::string body;
};

// One HTTP POST at a time, on a kept-alive connection where the server allows it. Throws RemoteError
// for a failure to connect, a time-out or a broken transfer; an HTTP error status is returned.
// `answerTimeout` bounds the wait for the answer's first byte; a transfer under way may then take as
// long as it keeps moving (see TransportLimits).
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse post(const std::string& url, const std::string& soapAction, const std::string& body,
                              std::chrono::seconds connectTimeout, std::chrono::seconds answerTimeout) = 0;
};

// What bounds an answer once it has begun: a pause longer than `idle` ends the call, and so does a
// body that grows, once decompressed, beyond `maxAnswerBytes`.
struct TransportLimits {
    std::chrono::milliseconds idle{30000};
    std::size_t maxAnswerBytes = std::size_t{1} << 30;
};

// libcurl.
std::unique_ptr<HttpTransport> MakeCurlTransport(TransportLimits limits = {});

} // namespace orvalis
