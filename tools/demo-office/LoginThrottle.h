#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace orvalis::demo {

// Failed logins per office and user: after a few failures in a row each further try must wait
// longer (1 s, 2 s, 4 s ... up to a minute), so guessing a password takes years instead of minutes.
// A success clears the count.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // How long `key` must still wait before its password is checked again; zero when it may try now.
    std::chrono::seconds waitLeft(const std::string& key, Clock::time_point now);
    // Counts a failure of `key`; the failures in a row so far and the wait before the next try.
    struct Failure {
        int inARow = 0;
        std::chrono::seconds wait{0};
    };
    Failure failed(const std::string& key, Clock::time_point now);
    void succeeded(const std::string& key);

    static constexpr int kFreeTries = 3;
    static constexpr std::chrono::seconds kLongestWait{60};

private:
    struct Record {
        int failures = 0;
        Clock::time_point next;
        Clock::time_point last;
    };
    void forgetOld(Clock::time_point now);

    static constexpr std::size_t kMostRecords = 10000; // names tried at random cannot fill the memory
    std::mutex mutex_;
    std::map<std::string, Record> records_;
};

} // namespace orvalis::demo
