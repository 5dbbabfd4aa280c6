#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace orvalis::demo {

// The server's connection threads: started only when a connection finds none idle, up to `maxThreads`,
// so a few slow connections take a few threads and the rest stay ready; beyond the limit connections
// wait their turn.
class ElasticThreadPool final : public httplib::TaskQueue {
public:
    explicit ElasticThreadPool(std::size_t maxThreads);
    ~ElasticThreadPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void work();

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace orvalis::demo
