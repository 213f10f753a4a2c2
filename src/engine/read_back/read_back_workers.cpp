/*
 * Threads claim positions from one shared counter, read the files with the mutex released, and put
 * each outcome in the slot of the same position. Files may therefore finish in any order while the
 * caller takes them by position. Without threads nothing is read ahead, and taking a result does
 * the read.
 */
#include "engine/read_back/read_back_workers.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace purgix {

// `results_` is sized from the member `work_`, since the parameter is moved from by then; `work_`
// must stay declared before it.
ReadBackWorkers::ReadBackWorkers(FileSystem& fs, std::vector<Work> work, std::size_t threads, JobThreads* jobThreads)
    : fs_(fs), work_(std::move(work)), results_(work_.size()), pool_(jobThreads) {
    threads = std::min(threads, work_.size());
    try {
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) threads_.push_back(pool_->Start([this] { Run(); }));
    } catch (...) {
        // Fewer threads; with none, the caller's thread reads every file.
    }
}

ReadBackWorkers::~ReadBackWorkers() {
    {
        // No notify is needed: the threads never wait on `changed_`, and look at `ending_` only
        // between two files.
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    for (JobThreads::Task& thread : threads_) thread.join();
}

ReadBackWorkers::Read ReadBackWorkers::Take(std::size_t position, const std::function<void()>& serve,
                                            std::chrono::milliseconds interval) {
    if (threads_.empty()) return ReadOne(work_[position], callerBuffers_);
    const auto read = [&] { return results_[position].has_value(); };
    const auto wait = std::max(interval, std::chrono::milliseconds(1));  // never a busy loop
    std::unique_lock lock(mutex_);
    // Each timeout without a result calls `serve` with the lock released, so that threads can
    // store results meanwhile.
    while (!changed_.wait_for(lock, wait, read)) {
        if (!serve) continue;
        lock.unlock();
        serve();
        lock.lock();
    }
    return *results_[position];
}

void ReadBackWorkers::Run() {
    ReadBackBuffers buffers;  // each thread reads into buffers of its own
    std::unique_lock lock(mutex_);
    while (!ending_ && next_ < work_.size()) {
        // Claimed under the lock, so no two threads read the same file.
        const std::size_t position = next_++;
        lock.unlock();
        Read result;
        try {
            result = ReadOne(work_[position], buffers);
        } catch (const std::bad_alloc&) {
            // No room to compare: the file did not read back, as a failed read.
            result.result = {ReadBackResult::Outcome::Failed, 0, ENOMEM};
        }
        lock.lock();
        results_[position] = result;
        changed_.notify_all();
    }
}

ReadBackWorkers::Read ReadBackWorkers::ReadOne(const Work& work, ReadBackBuffers& buffers) {
    if (work.reopen == nullptr) return {ReadBackLetters(fs_, work.fd, work.pass, buffers)};
    const ReopenedTarget reopened = OpenAgain(fs_, work.folder, *work.reopen, OpenFor::Reading);
    switch (reopened.outcome) {
        case ReopenedTarget::Outcome::Opened: break;
        case ReopenedTarget::Outcome::Failed:
            return {{ReadBackResult::Outcome::Failed, 0, reopened.error}, reopened.outcome, reopened.error};
        // Nothing was read, yet the default result says Matches: `open` must be looked at first.
        case ReopenedTarget::Outcome::Changed: return {{}, reopened.outcome, reopened.error};
    }
    return {ReadBackLetters(fs_, reopened.fd.get(), work.pass, buffers)};
}

}  // namespace purgix
