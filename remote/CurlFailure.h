#pragma once

#include <chrono>
#include <cstddef>
#include <curl/curl.h>
#include <string>

namespace orvalis {

// The limits and state of one failed transfer that its message tells about.
struct CurlFailure {
    CURLcode code = CURLE_OK;
    const char* errorBuffer = nullptr; // CURLOPT_ERRORBUFFER, may be empty
    std::string url;
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds totalTimeout{0};
    bool outOfMemory = false;    // the write callback gave up for want of memory
    std::size_t answerLimit = 0; // set when the answer grew beyond this many bytes
};

// A readable Portuguese text (Windows-1252) for a transfer of `easy` that ended in `failure.code`.
std::string CurlFailureMessage(CURL* easy, const CurlFailure& failure);

// True when the request had gone out before the transfer failed.
bool CurlRequestSent(CURL* easy);

} // namespace orvalis
