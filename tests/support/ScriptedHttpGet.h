#pragma once

#include "remote/RemoteError.h"
#include "sms/HttpGet.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace orvalis::testing {

// An HttpGet that records every URL and answers from a script: each entry returns a body or throws.
// A request beyond the script fails, so an unexpected request shows in the test.
class ScriptedHttpGet : public HttpGet {
public:
    using Answer = std::function<std::string()>;

    std::string get(const std::string& url) override {
        urls.push_back(url);
        if (answers.empty()) throw RemoteError("pedido inesperado: " + url);
        const Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer();
    }

    void body(std::string text) {
        answers.push_back([text = std::move(text)] { return text; });
    }
    void tlsMissing() {
        answers.push_back([]() -> std::string { throw TlsUnavailableError("sem SSL"); });
    }
    void failure(std::string message) {
        answers.push_back([message = std::move(message)]() -> std::string { throw RemoteError(message); });
    }

    std::vector<std::string> urls;
    std::deque<Answer> answers;
};

} // namespace orvalis::testing
