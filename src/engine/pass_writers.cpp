#include "engine/pass_writers.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "engine/pass_ranges.h"

namespace purgix {

PassWriters::PassWriters(FileSystem& fs, std::size_t threads, PassWriterLimits limits) : fs_(fs), limits_(limits) {
    limits_.batchFiles = std::max<std::size_t>(1, limits_.batchFiles);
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
    workWaiting_.notify_all();
    for (std::thread& thread : threads_) thread.join();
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
                            std::move(written.ranges), written.lookError});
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
        for (const Work& work : batch.work) {
            // The length at this pass, and what the pass left, are looked at
            // here, beside the write, not one after another on the job's thread.
            FileStatus status = work.opened;
            if (const SysError e = work.lookBefore ? fs_.StatOpen(work.fd, status) : 0) {
                batch.results.push_back({{}, work.length, 0, 0, {}, e});
                continue;
            }
            const std::uint64_t length = status.length;
            std::vector<ByteRange> ranges;
            LetterStreamResult result;  // an emptied file has nothing to cover, as on the job's thread
            try {
                if (length > 0 && MayHaveHoles(status)) {
                    ranges = PassRanges(fs_, work.fd, status);
                    result = WriteLetterRanges(fs_, work.fd, ranges, length, work.seed, buffer);
                } else if (length > 0) {
                    result = WriteLetterStream(fs_, work.fd, length, work.seed, buffer);
                }
            } catch (const std::bad_alloc&) {
                // No room for the letters or the ranges: this file's pass
                // failed, as a failed write fails it, told on the job's thread.
                result.error = ENOMEM;
            }
            const bool looked = work.lookAfter && fs_.StatOpen(work.fd, status) == 0;
            batch.results.push_back(
                {result, length, looked ? status.modified : 0, looked ? status.changed : 0, std::move(ranges), 0});
        }
        lock.lock();
        ++batchesDone_;
        if (collecting_ && batchesDone_ == batches_.size()) allWritten_.notify_one();
    }
}

}  // namespace purgix
