#pragma once

#include "BoundedFunctions.h"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace orvalis::demo {

// How many tasks each login (office and user) runs at once: one client's heavy queries then slow the
// others down but cannot take every worker. A task over the bound waits for a place within its TimeOut.
class TaskSlots {
public:
    explicit TaskSlots(std::size_t perLogin) : perLogin_(perLogin) {}

    // A place held until destroyed.
    class Slot {
    public:
        Slot(TaskSlots& owner, std::string login) : owner_(&owner), login_(std::move(login)) {}
        Slot(Slot&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), login_(std::move(other.login_)) {}
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(Slot&&) = delete;
        ~Slot();

    private:
        TaskSlots* owner_;
        std::string login_;
    };

    // Waits for a place of `login` until `deadline`; throws the time-out answer (OfficeError) when none
    // came in time or the service is stopping.
    Slot take(const std::string& login, Deadline deadline);
    void stop();

private:
    void release(const std::string& login);

    const std::size_t perLogin_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::map<std::string, std::size_t> running_;
    bool stopping_ = false;
};

} // namespace orvalis::demo
