/*
 * Counts running tasks per login under one mutex and wakes waiters through one condition variable.
 * take waits until the login's count is below the bound, raises it and returns a Slot, whose
 * destructor calls release to lower it. stop wakes every waiter, and each of them then throws.
 */
#include "TaskSlots.h"

#include "OfficeError.h"

namespace orvalis::demo {

TaskSlots::Slot::~Slot() {
    // A moved-from Slot has a null owner, so each place is released once.
    if (owner_) owner_->release(login_);
}

TaskSlots::Slot TaskSlots::take(const std::string& login, Deadline deadline) {
    std::unique_lock lock(mutex_);
    const bool free =
        freed_.wait_until(lock, deadline, [&] { return stopping_ || running_[login] < perLogin_; });
    if (!free || stopping_) {
        // running_[login] added a zero entry for an unseen login; erasing it keeps failed waits
        // from leaving entries behind.
        if (running_[login] == 0) running_.erase(login);
        throw TimedOut();
    }
    ++running_[login];
    return Slot(*this, login);
}

void TaskSlots::release(const std::string& login) {
    {
        const std::lock_guard lock(mutex_);
        if (--running_[login] == 0) running_.erase(login);
    }
    freed_.notify_all();
}

void TaskSlots::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    freed_.notify_all();
}

} // namespace orvalis::demo
