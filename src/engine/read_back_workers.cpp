#include "engine/read_back_workers.h"

#include <algorithm>
#include <utility>

namespace purgix {

ReadBackWorkers::ReadBackWorkers(FileSystem& fs, std::vector<Work> work, std::size_t threads)
    : fs_(fs), work_(std::move(work)) {
    threads = std::min(threads, work_.size());
    try {
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
    } catch (...) {
        // Fewer threads; with none, the caller reads every file itself.
    }
}

ReadBackWorkers::~ReadBackWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Workers never wait on changed_, so no notify is needed: each sees the flag before
        // claiming another file.
        ending_ = true;
    }
    for (std::thread& thread : threads_) thread.join();
}

std::vector<ReadBackWorkers::Done> ReadBackWorkers::Take(std::chrono::milliseconds wait) {
    std::vector<Done> done;
    if (threads_.empty()) {
        if (next_ == work_.size()) return done;
        const Work& work = work_[next_++];
        done.push_back({work.target, ReadBackLetters(fs_, work.fd, work.pass, callerBuffers_)});
        ++taken_;
        return done;
    }
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return read_ == work_.size(); });
    done.swap(done_);
    taken_ += done.size();
    return done;
}

void ReadBackWorkers::Run() {
    ReadBackBuffers buffers;  // each thread reads into buffers of its own
    std::unique_lock lock(mutex_);
    while (!ending_ && next_ < work_.size()) {
        const Work& work = work_[next_++];
        lock.unlock();
        const ReadBackResult result = ReadBackLetters(fs_, work.fd, work.pass, buffers);
        lock.lock();
        done_.push_back({work.target, result});
        if (++read_ == work_.size()) changed_.notify_all();
    }
}

}  // namespace purgix
