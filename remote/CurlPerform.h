#pragma once

#include <curl/curl.h>

namespace orvalis {

// Runs the transfer of `easy` through `multi`, which keeps its connections open for the next transfer.
// Gives up within a tenth of a second once CancelRequested() turns true, with
// CURLE_ABORTED_BY_CALLBACK. Returns the transfer's result.
CURLcode PerformCancellable(CURLM* multi, CURL* easy);

} // namespace orvalis
