// Looks at the targets of one folder a few ahead of their renames, on a
// thread of its own.
//
// The renames of a folder go one after another (it has one scratch name),
// and before each the job looks at the name to see that it still holds the
// target as its last pass left it, and opens a handle to free its blocks
// with when it has none. Those two calls need not wait for the rename
// before: a thread takes them at most `distance` targets ahead, so that
// the folder's own thread only renames, looks once more and deletes. What
// comes between the look and the rename, the folder watch hears, and the
// look after the rename sees, before anything is deleted.
//
// The thread only reads the targets it looks at; each is the caller's
// again once Take has returned its look. The handles it opened are the
// caller's once taken; the others are closed when it ends.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/job/counted_set.h"
#include "engine/sys/file_system.h"
#include "engine/util/job_threads.h"

namespace purgix {

class RemovalLookAhead {
public:
    struct Look {
        bool stillAsExpected = false;  // the name held the target as its last pass left it
        // Opened by its name when it is as left and holds no descriptor of
        // its own (HoldForRemoval); may stay empty.
        UniqueFd handle;
    };

    // Looks at `targets` (indices into `set.targets`, all of one folder) in
    // their order, on a thread when `threaded`. With no thread (not asked
    // for, or it could not start), Take looks itself. The thread is one of
    // the job's `threads` when given.
    RemovalLookAhead(FileSystem& fs, const CountedSet& set, const std::vector<std::size_t>& targets,
                     std::size_t distance, bool threaded, JobThreads* threads = nullptr);
    // Stops looking and waits for the thread.
    ~RemovalLookAhead();
    RemovalLookAhead(const RemovalLookAhead&) = delete;
    RemovalLookAhead& operator=(const RemovalLookAhead&) = delete;

    // The look at the target at `position` of `targets`; positions are taken
    // in order, each once.
    Look Take(std::size_t position);

private:
    void Run();
    Look LookAt(std::size_t position) const;

    FileSystem& fs_;
    const CountedSet& set_;
    const std::vector<std::size_t>& targets_;
    const std::size_t distance_;
    std::vector<Look> looks_;  // position p at p % distance_
    std::mutex mutex_;
    std::condition_variable lookDone_;  // for Take
    std::condition_variable roomMade_;  // for the thread
    std::size_t looked_ = 0;            // positions looked at so far
    std::size_t taken_ = 0;             // positions taken so far
    std::size_t takerWaitsFor_ = 0;     // while Take waits: the count of looks it needs
    std::size_t lookerWaitsFor_ = 0;    // while the thread waits: the count of takes it needs
    bool ending_ = false;
    ThreadsFor pool_;
    JobThreads::Task thread_;
};

}  // namespace purgix
