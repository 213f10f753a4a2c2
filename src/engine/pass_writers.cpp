#include "engine/pass_writers.h"

#include <algorithm>
#include <unordered_map>

namespace purgix {

PassWriters::PassWriters(FileSystem& fs, std::size_t threads) : fs_(fs) {
    try {
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
    } catch (...) {
        // Fewer threads, or none: the job then writes every file itself.
    }
}

PassWriters::~PassWriters() {
    Collect();
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void PassWriters::Submit(const Work& work) {
    pendingBytes_ += work.length + 1;
    order_.push_back(work.target);
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(work);
    }
    changed_.notify_one();
}

std::vector<PassWriters::Done> PassWriters::Collect() {
    std::vector<Done> done;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.empty() && busy_ == 0; });
        done.swap(done_);
    }
    // Back into the order of submission, which is the order of the targets.
    std::unordered_map<std::size_t, std::size_t> position;
    for (std::size_t i = 0; i < order_.size(); ++i) position[order_[i]] = i;
    std::sort(done.begin(), done.end(),
              [&](const Done& a, const Done& b) { return position[a.target] < position[b.target]; });
    order_.clear();
    pendingBytes_ = 0;
    return done;
}

void PassWriters::Run() {
    std::vector<char> buffer;  // each thread writes from a buffer of its own
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // ending, and nothing left
        const Work work = waiting_.front();
        waiting_.pop_front();
        ++busy_;
        lock.unlock();
        // The length at this pass, and what the pass left, are looked at
        // here, beside the write, not one after another on the job's thread.
        FileStatus status;
        const std::uint64_t length = fs_.StatOpen(work.fd, status) == 0 ? status.length : work.length;
        // An emptied file has nothing to cover, as on the job's thread.
        const LetterStreamResult result =
            length == 0 ? LetterStreamResult{} : WriteLetterStream(fs_, work.fd, length, work.seed, buffer);
        const std::int64_t modified = work.lookAfter && fs_.StatOpen(work.fd, status) == 0 ? status.modified : 0;
        lock.lock();
        done_.push_back({work.target, result, length, modified});
        --busy_;
        changed_.notify_all();
    }
}

}  // namespace purgix
