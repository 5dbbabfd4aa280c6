/*
 * Checks the login throttle with explicit time points. Failures for one key are counted in a row
 * and raise that key's wait on a schedule, keys with another office or user part are never held,
 * and a success resets the count.
 */
#include "LoginThrottle.h"

#include <gtest/gtest.h>

namespace orvalis::demo {
namespace {

using namespace std::chrono_literals;

TEST(LoginThrottle, EachFailureAfterTheThirdDoublesTheWaitUpToAMinute) {
    LoginThrottle throttle;
    const auto start = LoginThrottle::Clock::now();
    // No wait for the first three failures, then 1 s doubling each time up to a 60 s cap. Failure
    // 9 waits 32 s; failure 10 would wait 64 s and is capped at 60.
    const int waits[] = {0, 0, 0, 1, 2, 4, 8, 16, 32, 60, 60, 60};
    auto now = start;
    for (std::size_t i = 0; i < std::size(waits); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(throttle.waitLeft("CLINICA\nANA", now), 0s);
        const LoginThrottle::Failure failure = throttle.failed("CLINICA\nANA", now);
        EXPECT_EQ(failure.inARow, static_cast<int>(i + 1));
        EXPECT_EQ(failure.wait, std::chrono::seconds(waits[i]));
        EXPECT_EQ(throttle.waitLeft("CLINICA\nANA", now), std::chrono::seconds(waits[i]));
        if (waits[i] > 0) {
            // One millisecond before the wait ends, 1 s is still reported, so waitLeft rounds the
            // time left up to whole seconds.
            EXPECT_EQ(throttle.waitLeft("CLINICA\nANA", now + std::chrono::seconds(waits[i]) - 1ms), 1s);
        }
        // Others are not held.
        EXPECT_EQ(throttle.waitLeft("CLINICA\nDRJOAO", now), 0s);
        EXPECT_EQ(throttle.waitLeft("OUTRA\nANA", now), 0s);
        // Moves the clock exactly to the end of the wait, so the next iteration's first waitLeft
        // is 0.
        now += std::chrono::seconds(waits[i]);
    }
    // After a success, the next failure counts as the first in a row again.
    throttle.succeeded("CLINICA\nANA");
    EXPECT_EQ(throttle.failed("CLINICA\nANA", now).inARow, 1);
}

} // namespace
} // namespace orvalis::demo
