/*
 * Lends connection threads to the HTTP server: jobs wait in one deque under one mutex. A new
 * thread starts only when waiting jobs outnumber idle workers and the cap is not reached;
 * otherwise one sleeper is woken. Workers drain the queue before they exit on shutdown.
 */
#include "ElasticThreadPool.h"

#include <algorithm>

namespace orvalis::demo {

// A cap of zero is raised to one, so jobs still run.
ElasticThreadPool::ElasticThreadPool(std::size_t maxThreads)
    : maxThreads_(std::max<std::size_t>(maxThreads, 1)) {}

ElasticThreadPool::~ElasticThreadPool() {
    shutdown();
}

void ElasticThreadPool::enqueue(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A freshly started thread finds the job on its own, so no notify is needed.
        if (jobs_.size() > idle_ && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { work(); });
            return;
        }
    }
    wake_.notify_one();
}

void ElasticThreadPool::shutdown() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void ElasticThreadPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            // Connections already accepted are still served on shutdown: each ends at once then.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace orvalis::demo
