#include "engine/passes/pass_writers.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "engine/job/pass_ranges.h"

namespace purgix {

PassWriters::PassWriters(FileSystem& fs, std::size_t threads, PassWriterLimits limits, JobThreads* jobThreads)
    : fs_(fs), limits_(limits), pool_(jobThreads) {
    limits_.batchFiles = std::max<std::size_t>(1, limits_.batchFiles);
    try {
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) threads_.push_back(pool_->Start([this] { Run(); }));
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
    workWaiting_.notify_all();
    for (JobThreads::Task& thread : threads_) thread.join();
}

void PassWriters::Submit(const Work& work) {
    pendingBytes_ += work.length + 1;
    fillingBytes_ += work.length + 1;
    filling_.work.push_back(work);
    if (filling_.work.size() >= limits_.batchFiles || fillingBytes_ >= limits_.batchBytes) HandOver();
}

void PassWriters::HandOver() {
    if (filling_.work.empty()) return;
    {
        std::lock_guard lock(mutex_);
        batches_.push_back(std::move(filling_));
    }
    workWaiting_.notify_one();
    filling_ = {};
    filling_.work.reserve(limits_.batchFiles);
    fillingBytes_ = 0;
}

std::vector<PassWriters::Done> PassWriters::Collect() {
    HandOver();
    std::vector<Done> done;
    std::unique_lock lock(mutex_);
    collecting_ = true;
    allWritten_.wait(lock, [this] { return batchesDone_ == batches_.size(); });
    collecting_ = false;
    // The batches are in the order of submission, which is the order of the targets.
    std::size_t files = 0;
    for (const Batch& batch : batches_) files += batch.work.size();
    done.reserve(files);
    for (Batch& batch : batches_)
        for (std::size_t i = 0; i < batch.work.size(); ++i) {
            Written& written = batch.results[i];
            done.push_back({batch.work[i].target, written.result, written.length, written.modified, written.changed,
                            std::move(written.ranges), written.lookError, std::move(written.reopened)});
        }
    batches_.clear();
    nextBatch_ = 0;
    batchesDone_ = 0;
    pendingBytes_ = 0;
    return done;
}

void PassWriters::Run() {
    std::vector<char> buffer;  // each thread writes from a buffer of its own
    std::unique_lock lock(mutex_);
    for (;;) {
        workWaiting_.wait(lock, [this] { return ending_ || nextBatch_ < batches_.size(); });
        if (nextBatch_ == batches_.size()) return;  // ending, and nothing left
        Batch& batch = batches_[nextBatch_++];
        lock.unlock();
        batch.results.reserve(batch.work.size());
        for (const Work& work : batch.work) batch.results.push_back(Write(work, buffer));
        lock.lock();
        ++batchesDone_;
        if (collecting_ && batchesDone_ == batches_.size()) allWritten_.notify_one();
    }
}

// The length at this pass, and what the pass left, are looked at here,
// beside the write, not one after another on the job's thread.
PassWriters::Written PassWriters::Write(const Work& work, std::vector<char>& buffer) {
    Written written;
    written.reopened.outcome = ReopenedTarget::Outcome::Opened;  // a held file, unless opened here
    written.length = work.length;
    int fd = work.fd;
    FileStatus status = work.opened;
    bool look = work.lookBefore;
    if (work.reopen != nullptr) {
        written.reopened = OpenAgain(fs_, work.folder, *work.reopen);
        if (written.reopened.outcome != ReopenedTarget::Outcome::Opened) return written;
        fd = written.reopened.fd.get();
        status = written.reopened.status;  // the open's look is this pass's
        look = false;
    }
    if (look)
        if (const SysError e = fs_.StatOpen(fd, status)) {
            written.lookError = e;
            return written;
        }
    written.length = status.length;
    // An emptied file has nothing to cover, as on the job's thread.
    try {
        if (written.length > 0 && MayHaveHoles(status)) {
            written.ranges = PassRanges(fs_, fd, status);
            written.result = WriteLetterRanges(fs_, fd, written.ranges, written.length, work.seed, buffer);
        } else if (written.length > 0) {
            written.result = WriteLetterStream(fs_, fd, written.length, work.seed, buffer);
        }
    } catch (const std::bad_alloc&) {
        // No room for the letters or the ranges: this file's pass failed, as
        // a failed write fails it, told on the job's thread.
        written.result.error = ENOMEM;
    }
    if (work.lookAfter && fs_.StatOpen(fd, status) == 0) {
        written.modified = status.modified;
        written.changed = status.changed;
    }
    return written;
}

}  // namespace purgix
