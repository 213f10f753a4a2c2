// Closes descriptors on a few worker threads.
//
// Removing a file frees its blocks when the last reference to it goes, and
// on a file system mounted with online discard that waits for the device,
// once per file. The job holds each target open (without reading or writing
// it) while it renames and deletes it, and hands the handle here: the blocks
// of many files are then freed side by side instead of one after another.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/file_system.h"

namespace purgix {

class ReleasePool {
public:
    // Workers close the handles; at most `maxWaiting` wait for them, beyond
    // that Release waits, so that the process never holds many open.
    explicit ReleasePool(std::size_t workers = 8, std::size_t maxWaiting = 64);
    // Finishes first.
    ~ReleasePool();
    ReleasePool(const ReleasePool&) = delete;
    ReleasePool& operator=(const ReleasePool&) = delete;

    // Closes `fd` on a worker; at once on this thread when there is none.
    void Release(UniqueFd fd);
    // Returns when every handle released so far is closed; the workers end.
    void Finish();

private:
    void Work();

    std::size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<UniqueFd> waiting_;
    bool finishing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace purgix
