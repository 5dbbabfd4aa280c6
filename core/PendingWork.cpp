/*
 * Runs one piece of work on a thread started by the constructor and keeps any exception it throws.
 * It reports the end both to wait(), through a condition variable, and to an optional callback.
 * The destructor joins, so destroying the object blocks until the work has ended.
 */
#include "core/PendingWork.h"

#include "core/Cancellation.h"

namespace orvalis {

PendingWork::PendingWork(std::function<void()> work) : thread_([this, w = std::move(work)] { run(w); }) {}

PendingWork::~PendingWork() {
    thread_.join();
}

void PendingWork::run(const std::function<void()>& work) {
    {
        const CancelScope scope(cancel_);
        try {
            work();
        } catch (...) {
            error_ = std::current_exception();
        }
    }
    // Notified under the lock, so a waiter that withdraws its notification is never called afterwards.
    const std::lock_guard lock(mutex_);
    done_ = true;
    finished_.notify_all();
    if (notify_) notify_();
}

bool PendingWork::done() const {
    const std::lock_guard lock(mutex_);
    return done_;
}

void PendingWork::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
}

void PendingWork::notifyWhenDone(std::function<void()> notify) {
    const std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
    // A callback registered after the end would otherwise never run, since run() has already
    // passed its own check.
    if (done_ && notify_) notify_();
}

void PendingWork::rethrow() const {
    const std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
}

} // namespace orvalis
