#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace orvalis::demo {

#ifdef _WIN32
// Windows has no sigwait: Ctrl+C and Ctrl+Break reach a handler that raises a flag, and a waiter
// thread that watches the flag stops the server.
class StopOnSignal {
public:
    StopOnSignal() {
        std::signal(SIGINT, &Raise);
        std::signal(SIGTERM, &Raise);
        std::signal(SIGBREAK, &Raise);
    }

    // Runs the server's loop until a signal stops it (or it ends on its own).
    template <typename Server> void Serve(Server& server) {
        std::atomic<bool> done = false;
        std::thread waiter([&] {
            while (!done) {
                if (Requested()) server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        server.run();
        done = true;
        waiter.join();
    }

private:
    static std::atomic<bool>& Requested() {
        static std::atomic<bool> requested = false;
        return requested;
    }
    static void Raise(int) { Requested() = true; }
};
#else

// SIGINT and SIGTERM stop a demo server cleanly. Construct it before any thread starts, so that the
// signals reach only the thread that waits for them; then serve through it.
class StopOnSignal {
public:
    StopOnSignal() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
    }

    // Runs the server's loop until a signal stops it (or it ends on its own).
    template <typename Server> void Serve(Server& server) {
        std::atomic<bool> done = false;
        std::thread waiter([&] {
            int received = 0;
            sigwait(&signals_, &received);
            // A stop before the loop has started would be lost: repeat it until the loop ends.
            while (!done) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        server.run();
        done = true;
        pthread_kill(waiter.native_handle(), SIGTERM); // when the loop ended on its own
        waiter.join();
    }

private:
    sigset_t signals_{};
};
#endif

} // namespace orvalis::demo
