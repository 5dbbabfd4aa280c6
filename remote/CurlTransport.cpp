#include "core/Cp1252.h"
#include "remote/HttpTransport.h"
#include "remote/RemoteError.h"

#include <algorithm>
#include <array>
#include <climits>
#include <curl/curl.h>
#include <memory>
#include <string>
#include <system_error>

namespace orvalis {
namespace {

void InitCurlOnce() {
    // A function-local static: the first caller initializes, every other thread waits for it.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK)
        throw RemoteError("N\xE3o foi poss\xEDvel iniciar a biblioteca de rede (" +
                          std::string(curl_easy_strerror(init)) + ")");
}

long Milliseconds(std::chrono::seconds limit) {
    constexpr std::chrono::seconds::rep kMax = LONG_MAX / 1000;
    return static_cast<long>(std::clamp<std::chrono::seconds::rep>(limit.count(), 0, kMax) * 1000);
}

// "host:port" of the URL, as the messages show it.
std::string HostAndPort(const std::string& url, bool withPort) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), &curl_url_cleanup);
    char* host = nullptr;
    char* port = nullptr;
    if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return url;
    std::string text = host;
    curl_free(host);
    if (withPort && curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        text.append(":").append(port);
        curl_free(port);
    }
    return text;
}

// The request headers of one call.
struct HeaderList {
    curl_slist* head = nullptr;

    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(head); }

    void add(const std::string& header) {
        curl_slist* grown = curl_slist_append(head, header.c_str());
        if (!grown) throw RemoteError("Mem\xF3ria insuficiente para a chamada ao servidor");
        head = grown;
    }
};

class CurlTransport final : public HttpTransport {
public:
    CurlTransport() : easy_((InitCurlOnce(), curl_easy_init()), &curl_easy_cleanup) {
        if (!easy_) throw RemoteError("N\xE3o foi poss\xEDvel iniciar a biblioteca de rede");
        CURL* easy = easy_.get();
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        // The office relay on this machine is never reached through a proxy.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Answers of hundreds of MB: take compressed ones, and read in large pieces.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReadBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransport::Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_.data());
    }
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpResponse post(const std::string& url, const std::string& soapAction, const std::string& body,
                      std::chrono::seconds connectTimeout, std::chrono::seconds totalTimeout) override {
        HeaderList headers;
        headers.add("Content-Type: text/xml; charset=utf-8");
        headers.add("SOAPAction: \"" + soapAction + "\"");
        headers.add("Expect:"); // no 100-continue round trip before larger bodies
        CURL* easy = easy_.get();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.head);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(connectTimeout));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(totalTimeout));

        error_[0] = '\0';
        outOfMemory_ = false;
        received_.clear();
        const CURLcode code = curl_easy_perform(easy);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        if (code != CURLE_OK) {
            received_ = std::string();
            ThrowFailure(code, url, std::min(connectTimeout, totalTimeout), totalTimeout);
        }
        HttpResponse response;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(received_);
        received_ = std::string();
        return response;
    }

private:
    static constexpr long kReadBuffer = 256 * 1024;
    static constexpr curl_off_t kReserveCap = curl_off_t{1} << 30;

    static std::size_t Collect(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transport = *static_cast<CurlTransport*>(self);
        const std::size_t bytes = size * count;
        try {
            if (transport.received_.empty()) {
                curl_off_t length = -1;
                curl_easy_getinfo(transport.easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                // Room for the announced body at once, within reason: a server may announce anything.
                if (length > 0)
                    transport.received_.reserve(static_cast<std::size_t>(std::min(length, kReserveCap)));
            }
            transport.received_.append(data, bytes);
        } catch (...) { // no exception may cross libcurl
            transport.outOfMemory_ = true;
            return 0;
        }
        return bytes;
    }

    bool RequestSent() const {
        long requestBytes = 0;
        curl_easy_getinfo(easy_.get(), CURLINFO_REQUEST_SIZE, &requestBytes);
        return requestBytes > 0;
    }

    std::string Detail(CURLcode code) const {
        const std::string text = error_[0] != '\0' ? error_.data() : curl_easy_strerror(code);
        return " (" + Utf8ToCp1252(text) + ")";
    }

    [[noreturn]] void ThrowFailure(CURLcode code, const std::string& url, std::chrono::seconds connectTimeout,
                                   std::chrono::seconds totalTimeout) const {
        CURL* easy = easy_.get();
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            throw RemoteError("Servidor n\xE3o encontrado: " + HostAndPort(url, false) + Detail(code));
        case CURLE_COULDNT_CONNECT: {
            long osError = 0;
            curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
            const std::string reason =
                osError != 0
                    ? " (" + Utf8ToCp1252(std::system_category().message(static_cast<int>(osError))) + ")"
                    : Detail(code);
            throw RemoteError("N\xE3o foi poss\xEDvel conectar a " + HostAndPort(url, true) + reason);
        }
        case CURLE_OPERATION_TIMEDOUT:
            if (RequestSent())
                throw RemoteError("Tempo esgotado aguardando o servidor (" +
                                  std::to_string(totalTimeout.count()) + "s)");
            throw RemoteError("Tempo esgotado ao conectar a " + HostAndPort(url, true) + " (" +
                              std::to_string(connectTimeout.count()) + "s)");
        case CURLE_PARTIAL_FILE:
            throw RemoteError("Resposta incompleta do servidor" + Detail(code));
        case CURLE_GOT_NOTHING:
            throw RemoteError("O servidor fechou a conex\xE3o sem responder" + Detail(code));
        case CURLE_RECV_ERROR:
            throw RemoteError("Falha ao receber a resposta do servidor" + Detail(code));
        case CURLE_SEND_ERROR:
            throw RemoteError("Falha ao enviar a chamada ao servidor" + Detail(code));
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            throw RemoteError("Resposta do servidor fora do protocolo HTTP" + Detail(code));
        case CURLE_BAD_CONTENT_ENCODING:
            throw RemoteError("Resposta do servidor com compress\xE3o inv\xE1lida" + Detail(code));
        case CURLE_PEER_FAILED_VERIFICATION:
            throw RemoteError("Certificado do servidor n\xE3o confi\xE1vel" + Detail(code));
        case CURLE_SSL_CONNECT_ERROR:
            throw RemoteError("Falha na conex\xE3o segura com o servidor" + Detail(code));
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            throw RemoteError("N\xE3o foi poss\xEDvel preparar a conex\xE3o segura" + Detail(code));
        case CURLE_UNSUPPORTED_PROTOCOL:
            // Also what a reply that is no HTTP at all gives, once the request has gone out.
            if (RequestSent())
                throw RemoteError("Resposta do servidor fora do protocolo HTTP" + Detail(code));
            [[fallthrough]];
        case CURLE_URL_MALFORMAT:
            throw RemoteError("Endere\xE7o do servidor inv\xE1lido: " + url + Detail(code));
        case CURLE_OUT_OF_MEMORY:
            throw RemoteError("Mem\xF3ria insuficiente para a resposta do servidor");
        case CURLE_WRITE_ERROR:
            if (outOfMemory_) throw RemoteError("Mem\xF3ria insuficiente para a resposta do servidor");
            break;
        default:
            break;
        }
        throw RemoteError("Falha na comunica\xE7\xE3o com o servidor" + Detail(code));
    }

    std::array<char, CURL_ERROR_SIZE> error_{};
    std::string received_;
    bool outOfMemory_ = false;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_; // last: goes first, before what it points at
};

} // namespace

std::unique_ptr<HttpTransport> MakeCurlTransport() {
    return std::make_unique<CurlTransport>();
}

} // namespace orvalis
