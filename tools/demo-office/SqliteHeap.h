#pragma once

#include <atomic>
#include <cstddef>

namespace orvalis::demo {

// SQLite's memory counted per connection: while a thread works for a connection, what SQLite allocates
// on that thread is charged to the connection's account, and an allocation past the account's limit
// fails (SQLite then answers "out of memory" for that statement alone).
class HeapAccount {
public:
    explicit HeapAccount(std::size_t limit) : limit_(limit) {}
    HeapAccount(const HeapAccount&) = delete;
    HeapAccount& operator=(const HeapAccount&) = delete;

    std::size_t limit() const { return limit_; }
    std::size_t used() const { return used_.load(); }
    // Whether an allocation was refused since the last call.
    bool takeRefusal() { return refused_.exchange(false); }

    bool charge(std::size_t bytes);
    void refund(std::size_t bytes) { used_.fetch_sub(bytes); }

private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
    std::atomic<bool> refused_{false};
};

// While alive, SQLite memory allocated on this thread is charged to `account` (none: to nobody).
class HeapCharge {
public:
    explicit HeapCharge(HeapAccount* account);
    ~HeapCharge();
    HeapCharge(const HeapCharge&) = delete;
    HeapCharge& operator=(const HeapCharge&) = delete;

private:
    HeapAccount* previous_;
};

// Whether SQLite allocates through the accounts: it must be set up before SQLite's first use in the
// process, which this file does as the program loads.
bool HeapAccountsActive();

} // namespace orvalis::demo
