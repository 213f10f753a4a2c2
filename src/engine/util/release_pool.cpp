#include "engine/util/release_pool.h"

#include <algorithm>
#include <utility>

namespace purgix {

ReleasePool::ReleasePool(std::size_t workers, std::size_t maxWaiting, JobThreads* threads)
    // Room for one at least: with none, Release would wait for ever.
    : maxWaiting_(std::max<std::size_t>(1, maxWaiting)),
      // Enough batches within the bound for every worker to have one.
      batchSize_(std::max<std::size_t>(1, maxWaiting_ / std::max<std::size_t>(1, workers))),
      threads_(threads) {
    try {
        workers_.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) workers_.push_back(threads_->Start([this] { Work(); }));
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
    filling_.push_back(std::move(fd));
    if (filling_.size() >= batchSize_) HandOver(filling_);
}

void ReleasePool::ReleaseBatch(std::vector<UniqueFd> batch, Room room) {
    if (workers_.empty()) {
        batch.clear();
        return;
    }
    HandOver(batch, room);
}

void ReleasePool::HandOver(std::vector<UniqueFd>& batch, Room room) {
    if (batch.empty()) return;
    const std::size_t counted = room == Room::Taken ? batch.size() : 0;
    {
        std::unique_lock lock(mutex_);
        if (counted > 0) {
            ++releasersWaiting_;
            room_.wait(lock, [&] { return open_ == 0 || open_ + counted <= maxWaiting_; });
            --releasersWaiting_;
        }
        open_ += counted;
        outstanding_ += batch.size();
        waiting_.push_back({std::move(batch), counted});
    }
    workWaiting_.notify_one();
    batch.clear();  // moved from: empty, and valid again
    batch.reserve(batchSize_);
}

void ReleasePool::Wait() {
    HandOver(filling_);
    std::unique_lock lock(mutex_);
    ++releasersWaiting_;
    room_.wait(lock, [this] { return outstanding_ == 0; });
    --releasersWaiting_;
}

void ReleasePool::Finish() {
    HandOver(filling_);
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    workWaiting_.notify_all();
    for (JobThreads::Task& worker : workers_) worker.join();
    workers_.clear();
}

void ReleasePool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workWaiting_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // finishing, and nothing left
        Waiting batch = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        for (UniqueFd& fd : batch.handles) fd.Reset();  // the slow part, outside the lock
        lock.lock();
        open_ -= batch.counted;
        outstanding_ -= batch.handles.size();
        if (releasersWaiting_ > 0) room_.notify_all();
    }
}

}  // namespace purgix
