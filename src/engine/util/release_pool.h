// Closes descriptors on a few worker threads.
//
// Removing a file frees its blocks when the last reference to it goes, and
// on a file system mounted with online discard that waits for the device,
// once per file. The job holds each target open (without reading or writing
// it) while it renames and deletes it, and hands the handle here: the blocks
// of many files are then freed side by side instead of one after another.
// Handles go to the workers a few at a time, so that the job's thread takes
// a lock and wakes a worker once per few files, not once per file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/util/job_threads.h"

namespace purgix {

class ReleasePool {
public:
    // Workers close the handles; at most `maxWaiting` wait for them, beyond
    // that Release waits, so that the process never holds many open. The
    // workers are the job's `threads` when given.
    explicit ReleasePool(std::size_t workers = 32, std::size_t maxWaiting = 64, JobThreads* threads = nullptr);
    // Finishes first.
    ~ReleasePool();
    ReleasePool(const ReleasePool&) = delete;
    ReleasePool& operator=(const ReleasePool&) = delete;

    // Closes `fd` on a worker; at once on this thread when there is none.
    // Only from one thread.
    void Release(UniqueFd fd);
    // Whether handles were open before the caller came to release them (a
    // target's own descriptor, which the process's share counts already):
    // those never wait for room.
    enum class Room { Taken, AlreadyHeld };
    // Closes `batch` on a worker, as Release does; from any thread, beside
    // Release. Callers that gather their own batches of new handles keep
    // them at most batchSize() long between them, so the bound holds
    // within a batch.
    void ReleaseBatch(std::vector<UniqueFd> batch, Room room = Room::Taken);
    std::size_t batchSize() const { return batchSize_; }
    // Returns when every handle released so far is closed; the workers
    // stay for more. Only from the thread that releases.
    void Wait();
    // Returns when every handle released so far is closed; the workers end.
    void Finish();

private:
    void HandOver(std::vector<UniqueFd>& batch, Room room = Room::Taken);
    void Work();

    std::size_t maxWaiting_;
    std::size_t batchSize_;
    std::vector<UniqueFd> filling_;  // the releasing thread's own
    std::mutex mutex_;
    std::condition_variable workWaiting_;  // for the workers
    std::condition_variable room_;         // for Release, and for Wait
    struct Waiting {
        std::vector<UniqueFd> handles;
        std::size_t counted;  // of them, within the bound
    };
    std::deque<Waiting> waiting_;
    std::size_t open_ = 0;         // handed over within the bound and not closed yet
    std::size_t outstanding_ = 0;  // handed over and not closed yet, all of them
    std::size_t releasersWaiting_ = 0;
    bool finishing_ = false;
    ThreadsFor threads_;
    std::vector<JobThreads::Task> workers_;
};

}  // namespace purgix
