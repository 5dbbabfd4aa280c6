/*
 * Keeps one failure record per key in a map behind one mutex. failed() counts a failure and sets
 * the earliest time of the next try, waitLeft() reads that time, and succeeded() drops the record.
 * Before a new key is added to a full map, forgetOld() trims it back under kMostRecords.
 */
#include "LoginThrottle.h"

#include <algorithm>

namespace orvalis::demo {

std::chrono::seconds LoginThrottle::waitLeft(const std::string& key, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const auto found = records_.find(key);
    if (found == records_.end() || found->second.next <= now) return std::chrono::seconds(0);
    // Rounds up, so 300 ms left reports 1 s; it never reports 0 while the key is still blocked.
    return std::chrono::ceil<std::chrono::seconds>(found->second.next - now);
}

LoginThrottle::Failure LoginThrottle::failed(const std::string& key, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    if (records_.size() >= kMostRecords && !records_.contains(key)) forgetOld(now);
    Record& record = records_[key];
    ++record.failures;
    record.last = now;
    std::chrono::seconds wait(0);
    if (record.failures > kFreeTries) {
        // With kFreeTries 3, the fourth failure waits 1 s, the fifth 2 s and the ninth 32 s. From
        // the tenth on the doubling stops at 6, giving 64 s, which kLongestWait cuts to 60 s.
        const int doublings = std::min(record.failures - kFreeTries - 1, 6);
        wait = std::min(std::chrono::seconds(1 << doublings), kLongestWait);
    }
    record.next = now + wait;
    return {record.failures, wait};
}

void LoginThrottle::succeeded(const std::string& key) {
    const std::lock_guard lock(mutex_);
    records_.erase(key);
}

void LoginThrottle::forgetOld(Clock::time_point now) {
    // First what no longer delays anyone for a quarter of an hour, then the oldest.
    std::erase_if(records_, [&](const auto& entry) {
        return entry.second.next <= now && now - entry.second.last > std::chrono::minutes(15);
    });
    while (records_.size() >= kMostRecords) {
        const auto oldest =
            std::min_element(records_.begin(), records_.end(),
                             [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
        records_.erase(oldest);
    }
}

} // namespace orvalis::demo
