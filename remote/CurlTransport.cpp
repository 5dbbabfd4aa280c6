#include "remote/CurlFailure.h"
#include "remote/CurlPerform.h"
#include "remote/HttpTransport.h"
#include "remote/RemoteError.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <curl/curl.h>
#include <memory>
#include <string>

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
    explicit CurlTransport(TransportLimits limits)
        : limits_(limits), multi_((InitCurlOnce(), curl_multi_init()), &curl_multi_cleanup),
          easy_(curl_easy_init(), &curl_easy_cleanup) {
        if (!multi_ || !easy_) throw RemoteError("N\xE3o foi poss\xEDvel iniciar a biblioteca de rede");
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
        // Waiting is bounded, transferring is not: a large answer over a slow link may take its time
        // as long as its bytes keep coming.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransport::Watch);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    }
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpResponse post(const std::string& url, const std::string& soapAction, const std::string& body,
                      std::chrono::seconds connectTimeout, std::chrono::seconds answerTimeout) override {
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

        error_[0] = '\0';
        outOfMemory_ = false;
        tooLarge_ = false;
        expired_ = std::chrono::milliseconds(0);
        answerTimeout_ = answerTimeout;
        start_ = Clock::now();
        bytesSeen_ = 0;
        received_.clear();
        CURLcode code = PerformCancellable(multi_.get(), easy);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        if (code != CURLE_OK) {
            received_ = std::string();
            if (code == CURLE_ABORTED_BY_CALLBACK && expired_.count() > 0) code = CURLE_OPERATION_TIMEDOUT;
            ThrowFailure(code, url, std::min<std::chrono::milliseconds>(connectTimeout, answerTimeout));
        }
        HttpResponse response;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(received_);
        received_ = std::string();
        return response;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr long kReadBuffer = 256 * 1024;

    // libcurl's progress callback, called at least once a second: ends a call whose answer has not
    // begun within its time-out, or has paused longer than the idle limit.
    static int Watch(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
        auto& transport = *static_cast<CurlTransport*>(self);
        const auto now = Clock::now();
        if (downloaded != transport.bytesSeen_) {
            transport.bytesSeen_ = downloaded;
            transport.lastByte_ = now;
        }
        const bool begun = transport.bytesSeen_ > 0;
        const std::chrono::milliseconds limit =
            begun ? transport.limits_.idle : std::chrono::milliseconds(transport.answerTimeout_);
        if (now - (begun ? transport.lastByte_ : transport.start_) <= limit) return 0;
        transport.expired_ = limit;
        return 1;
    }

    static std::size_t Collect(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transport = *static_cast<CurlTransport*>(self);
        const std::size_t bytes = size * count;
        try {
            const std::size_t cap = transport.limits_.maxAnswerBytes;
            // Counted after decompression: a few compressed megabytes may decode to gigabytes.
            if (bytes > cap - std::min(cap, transport.received_.size())) {
                transport.tooLarge_ = true;
                return 0;
            }
            if (transport.received_.empty()) {
                curl_off_t length = -1;
                curl_easy_getinfo(transport.easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                // Room for the announced body at once, within the cap: a server may announce anything.
                if (length > 0) transport.received_.reserve(std::min(static_cast<std::size_t>(length), cap));
            }
            transport.received_.append(data, bytes);
        } catch (...) { // no exception may cross libcurl
            transport.outOfMemory_ = true;
            return 0;
        }
        return bytes;
    }

    [[noreturn]] void ThrowFailure(CURLcode code, const std::string& url,
                                   std::chrono::milliseconds connectTimeout) const {
        throw RemoteError(
            CurlFailureMessage(easy_.get(), {.code = code,
                                             .errorBuffer = error_.data(),
                                             .url = url,
                                             .connectTimeout = connectTimeout,
                                             .totalTimeout = expired_.count() > 0 ? expired_ : connectTimeout,
                                             .outOfMemory = outOfMemory_,
                                             .answerLimit = tooLarge_ ? limits_.maxAnswerBytes : 0}));
    }

    TransportLimits limits_;
    std::array<char, CURL_ERROR_SIZE> error_{};
    std::string received_;
    bool outOfMemory_ = false;
    bool tooLarge_ = false;
    std::chrono::seconds answerTimeout_{0};
    std::chrono::milliseconds expired_{0}; // the limit that ended the call, 0 when none did
    Clock::time_point start_{};
    Clock::time_point lastByte_{};
    curl_off_t bytesSeen_ = 0;
    // Last: they go first, before what they point at; the transfer leaves the multi handle when it ends.
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_;
};

} // namespace

std::unique_ptr<HttpTransport> MakeCurlTransport(TransportLimits limits) {
    return std::make_unique<CurlTransport>(limits);
}

} // namespace orvalis
