#include "remote/CurlPerform.h"

#include "core/Cancellation.h"

namespace orvalis {
namespace {

constexpr int kCancelPollMs = 100;

// The result of `easy` once its transfer is over.
bool Finished(CURLM* multi, CURL* easy, CURLcode& result) {
    int queued = 0;
    bool finished = false;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
            finished = true;
        }
    }
    return finished;
}

} // namespace

CURLcode PerformCancellable(CURLM* multi, CURL* easy) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (Finished(multi, easy, result)) break;
        if (CancelRequested()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kCancelPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // A transfer left halfway closes its connection here; a finished one stays open for the next.
    curl_multi_remove_handle(multi, easy);
    return result;
}

} // namespace orvalis
