/*
 * Issues HTTP(S) GET requests through libcurl for the gateway. Each CurlConnection owns one easy
 * handle that is reused across requests, plus a multi handle that PerformCancellable drives. The
 * body is gathered by Collect, which is capped at kMaxBody. CurlHttpGet keeps a mutex-guarded
 * stack of idle connections. Each get takes a connection, or creates one when none is idle, and
 * always puts it back afterwards. The pool therefore grows to the highest number of requests made
 * at once and never shrinks.
 */
#include "core/Cp1252.h"
#include "remote/CurlFailure.h"
#include "remote/CurlPerform.h"
#include "remote/RemoteError.h"
#include "sms/HttpGet.h"

#include <array>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvalis {
namespace {

constexpr const char* kAccept = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr std::size_t kMaxBody = std::size_t{64} << 20; // far above any gateway answer

void InitCurlOnce() {
    // The static runs curl_global_init once; its result is kept, so a failed init throws again on
    // every later call.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK)
        throw RemoteError("N\xE3o foi poss\xEDvel iniciar a biblioteca de rede (" +
                          std::string(curl_easy_strerror(init)) + ")");
}

bool IsHttps(const std::string& url) {
    return url.size() >= 8 && SameText1252(url.substr(0, 8), "https://");
}

bool TlsBuiltIn() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

const char* const kTlsMissing = "Biblioteca SSL n\xE3o dispon\xEDvel para conex\xF5"
                                "es seguras";

// One connection: a request at a time, the connection kept open for the next.
class CurlConnection {
public:
    explicit CurlConnection(const HttpGetOptions& options)
        : options_(options), multi_((InitCurlOnce(), curl_multi_init()), &curl_multi_cleanup),
          easy_(curl_easy_init(), &curl_easy_cleanup) {
        if (!multi_ || !easy_) throw RemoteError("N\xE3o foi poss\xEDvel iniciar a biblioteca de rede");
        CURL* easy = easy_.get();
        headers_ = curl_slist_append(nullptr, kAccept);
        // headers_ belongs to this object and is freed in the destructor, after the easy handle
        // that points to it is gone.
        if (!headers_) throw RemoteError("Mem\xF3ria insuficiente para a chamada ao servidor");
        // With NOSIGNAL, libcurl's time-outs do not rely on signals, which matters when several
        // threads run requests at once.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orvalis");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // A value of 2 makes libcurl check that the certificate's name matches the host, in
        // addition to the chain check above.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // c_str points into the options_ member, so the CA path stays valid for as long as the
        // handle exists.
        if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
        // The connection stays open for the next request to the same host: a run of reminders saves a
        // TCP and a TLS handshake per request.
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlConnection::Collect);
        // libcurl keeps this pointer and the address of error_, which is why copying is deleted
        // and the object must not move.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_.data());
    }
    CurlConnection(const CurlConnection&) = delete;
    CurlConnection& operator=(const CurlConnection&) = delete;
    ~CurlConnection() {
        // The easy handle is cleaned up before the multi handle, and the header list only once
        // neither can use it.
        easy_.reset();
        multi_.reset();
        curl_slist_free_all(headers_);
    }

    std::string get(const std::string& url) {
        // Checked before any network traffic, so a build without TLS fails at once with the
        // distinct error type.
        if (IsHttps(url) && !TlsBuiltIn()) throw TlsUnavailableError(kTlsMissing);
        const std::string wire = Cp1252ToUtf8(url);
        CURL* easy = easy_.get();
        curl_easy_setopt(easy, CURLOPT_URL, wire.c_str());
        // Per-request state is reset so that a message, flag or partial body from the previous
        // request cannot leak into this one.
        error_[0] = '\0';
        outOfMemory_ = false;
        tooLarge_ = false;
        received_.clear();
        const CURLcode code = PerformCancellable(multi_.get(), easy);
        std::string body = std::move(received_);
        // After the move, the member is reset to a fresh string so that the next request starts
        // from a known empty buffer.
        received_ = std::string();
        if (code != CURLE_OK) {
            // When Collect refuses data, libcurl reports a write error, so the size flag is
            // checked first to give the real reason.
            if (tooLarge_) throw RemoteError("Resposta do servidor grande demais");
            // An unsupported-protocol error on an HTTPS URL before anything was sent means TLS
            // cannot be used in this build.
            if (code == CURLE_UNSUPPORTED_PROTOCOL && IsHttps(url) && !CurlRequestSent(easy))
                throw TlsUnavailableError(kTlsMissing);
            throw RemoteError(CurlFailureMessage(easy, {.code = code,
                                                        .errorBuffer = error_.data(),
                                                        .url = url,
                                                        .connectTimeout = options_.connectTimeout,
                                                        .totalTimeout = options_.totalTimeout,
                                                        .outOfMemory = outOfMemory_}));
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // A completed transfer with a non-2xx status, redirects included, is still a failure here.
        if (status < 200 || status > 299)
            throw RemoteError("O servidor respondeu com o erro HTTP " + std::to_string(status));
        return body;
    }

private:
    // Returning anything other than size * count makes libcurl abort the transfer; the two flags
    // record why.
    static std::size_t Collect(char* data, std::size_t size, std::size_t count, void* self) {
        auto& client = *static_cast<CurlConnection*>(self);
        const std::size_t bytes = size * count;
        if (client.received_.size() + bytes > kMaxBody) {
            client.tooLarge_ = true;
            return 0;
        }
        try {
            client.received_.append(data, bytes);
        } catch (...) { // no exception may cross libcurl
            client.outOfMemory_ = true;
            return 0;
        }
        return bytes;
    }

    HttpGetOptions options_;
    std::array<char, CURL_ERROR_SIZE> error_{};
    std::string received_;
    bool outOfMemory_ = false;
    bool tooLarge_ = false;
    curl_slist* headers_ = nullptr;
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_;
};

// Requests at once from several threads, each on a connection of its own; connections stay open
// between requests.
class CurlHttpGet final : public HttpGet {
public:
    explicit CurlHttpGet(const HttpGetOptions& options) : options_(options) {
        // One connection is built eagerly, so a library or handle failure surfaces at construction
        // rather than on the first request.
        idle_.push_back(std::make_unique<CurlConnection>(options_)); // a library that fails, fails here
    }

    bool concurrent() const override { return true; }

    std::string get(const std::string& url) override {
        std::unique_ptr<CurlConnection> connection = take();
        try {
            std::string body = connection->get(url);
            give(std::move(connection));
            return body;
        } catch (...) {
            // The connection goes back to the pool even after a failure, because a reset at the
            // start of its next get clears its per-request state.
            give(std::move(connection));
            throw;
        }
    }

private:
    std::unique_ptr<CurlConnection> take() {
        {
            const std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                std::unique_ptr<CurlConnection> connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
        }
        return std::make_unique<CurlConnection>(options_);
    }
    void give(std::unique_ptr<CurlConnection> connection) {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }

    HttpGetOptions options_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<CurlConnection>> idle_;
};

} // namespace

std::unique_ptr<HttpGet> MakeCurlHttpGet(const HttpGetOptions& options) {
    return std::make_unique<CurlHttpGet>(options);
}

} // namespace orvalis
