#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace orvalis {

// Work that runs on a thread of its own from construction on, while the thread that started it waits
// through Ui::await. The work sees its cancel request through CancelRequested().
class PendingWork {
public:
    explicit PendingWork(std::function<void()> work);
    ~PendingWork(); // waits for the work
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;

    bool done() const;
    void wait();
    // Asks the work to stop; a transfer under way gives up within a fraction of a second.
    void cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_; }
    // `notify` runs once on the work's thread when the work ends, or here at once when it has ended;
    // an empty one withdraws it, and none runs after that returns.
    void notifyWhenDone(std::function<void()> notify);
    // Throws what the work threw, if anything.
    void rethrow() const;

private:
    void run(const std::function<void()>& work);

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::function<void()> notify_;
    std::exception_ptr error_;
    std::atomic<bool> cancel_{false};
    std::thread thread_; // last: starts once everything above exists
};

} // namespace orvalis
