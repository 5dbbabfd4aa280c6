#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace orvalis {

struct HttpResponse {
    long status = 0;
    std::string body;
};

// One HTTP POST at a time, on a kept-alive connection where the server allows it. Throws RemoteError
// for a failure to connect, a time-out or a broken transfer; an HTTP error status is returned.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse post(const std::string& url, const std::string& soapAction, const std::string& body,
                              std::chrono::seconds connectTimeout, std::chrono::seconds totalTimeout) = 0;
};

// libcurl.
std::unique_ptr<HttpTransport> MakeCurlTransport();

} // namespace orvalis
