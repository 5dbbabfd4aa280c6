#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvalis {

// The TLS library is missing or cannot be used, so no HTTPS request can be made. Callers tell it apart
// from every other failure.
class TlsUnavailableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One GET whose whole input is in the URL, answered as XML, on a connection kept open for the next
// request to the same host. A cancel request of the calling thread aborts it. Returns
// the body of a 2xx answer. Throws TlsUnavailableError when HTTPS cannot be used, RemoteError for any
// other failure (no connection, time-out, an untrusted certificate, a broken transfer, an HTTP error
// status). URLs and messages are Windows-1252.
class HttpGet {
public:
    virtual ~HttpGet() = default;
    virtual std::string get(const std::string& url) = 0;
    // True when get may be called from several threads at once, each request on a connection of its own.
    virtual bool concurrent() const { return false; }
};

struct HttpGetOptions {
    std::string caFile; // PEM file of the trusted authorities; empty: the system's
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds totalTimeout{30000};
};

// libcurl.
std::unique_ptr<HttpGet> MakeCurlHttpGet(const HttpGetOptions& options);

} // namespace orvalis
