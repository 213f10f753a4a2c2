#include "engine/release_pool.h"

#include <algorithm>
#include <utility>

namespace purgix {

ReleasePool::ReleasePool(std::size_t workers, std::size_t maxWaiting)
    // Room for one at least: with none, Release would wait for ever.
    : maxWaiting_(std::max<std::size_t>(1, maxWaiting)) {
    try {
        workers_.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    } catch (...) {
        // Fewer workers, or none: Release then closes by itself. The ones
        // started are joined by Finish, never left running.
    }
}

ReleasePool::~ReleasePool() { Finish(); }

void ReleasePool::Release(UniqueFd fd) {
    if (workers_.empty()) {
        fd.Reset();
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < maxWaiting_; });
    waiting_.push_back(std::move(fd));
    changed_.notify_all();
}

void ReleasePool::Finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void ReleasePool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // finishing, and nothing left
        UniqueFd fd = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        lock.unlock();
        fd.Reset();  // the slow part, outside the lock
        lock.lock();
    }
}

}  // namespace purgix
