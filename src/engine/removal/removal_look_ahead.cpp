#include "engine/removal/removal_look_ahead.h"

#include <algorithm>
#include <utility>

#include "engine/api/job_options.h"
#include "engine/job/target_checks.h"

namespace purgix {

RemovalLookAhead::RemovalLookAhead(FileSystem& fs, const CountedSet& set, const std::vector<std::size_t>& targets,
                                   std::size_t distance, bool threaded, JobThreads* threads)
    : fs_(fs),
      set_(set),
      targets_(targets),
      distance_(std::max<std::size_t>(1, distance)),
      // Never more than `distance` looks wait to be taken: a ring of them.
      looks_(threaded ? distance_ : 0),
      pool_(threads) {
    if (!threaded) return;
    try {
        thread_ = pool_->Start([this] { Run(); });
    } catch (...) {
        // No thread: Take looks on the caller's.
    }
}

RemovalLookAhead::~RemovalLookAhead() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    roomMade_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Each side wakes the other only when it waits, and the thread only once
// half its distance is free again: one wake-up per several targets, not
// one per target.
RemovalLookAhead::Look RemovalLookAhead::Take(std::size_t position) {
    if (!thread_.joinable()) return LookAt(position);
    std::unique_lock lock(mutex_);
    if (looked_ <= position) {
        takerWaitsFor_ = position + 1;
        lookDone_.wait(lock, [&] { return looked_ > position; });
        takerWaitsFor_ = 0;
    }
    taken_ = position + 1;
    Look look = std::move(looks_[position % distance_]);
    const bool wake = lookerWaitsFor_ != 0 && taken_ >= lookerWaitsFor_;
    lock.unlock();
    if (wake) roomMade_.notify_one();
    // A target named like the scratch name was looked at while another
    // target may have held that name: it is looked at again now.
    if (set_.targets[targets_[position]].name == kScratchName) return LookAt(position);
    return look;
}

void RemovalLookAhead::Run() {
    for (std::size_t position = 0; position < targets_.size(); ++position) {
        {
            std::unique_lock lock(mutex_);
            if (!ending_ && position >= taken_ + distance_) {
                lookerWaitsFor_ = position + 1 - std::max<std::size_t>(1, distance_ / 2);
                roomMade_.wait(lock, [&] { return ending_ || taken_ >= lookerWaitsFor_; });
                lookerWaitsFor_ = 0;
            }
            if (ending_) return;
        }
        Look look = LookAt(position);
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            looks_[position % distance_] = std::move(look);
            looked_ = position + 1;
            wake = takerWaitsFor_ != 0 && looked_ >= takerWaitsFor_;
        }
        if (wake) lookDone_.notify_one();
    }
}

RemovalLookAhead::Look RemovalLookAhead::LookAt(std::size_t position) const {
    const Target& target = set_.targets[targets_[position]];
    const int folder = set_.folders[target.folder].get();
    Look look;
    look.stillAsExpected = StillAsExpected(fs_, folder, target.name, target);
    if (look.stillAsExpected && !target.fd.valid() && !target.pin.valid())
        (void)fs_.HoldForRemoval(folder, target.name, look.handle);
    return look;
}

}  // namespace purgix
