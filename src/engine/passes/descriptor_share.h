// How a job shares the descriptors it may hold (DescriptorBudget) among its
// folders, the targets it holds open or pins, the files waiting for a group
// commit, and the removal's release pool.
#pragma once

#include <cstddef>

#include "engine/job/counted_set.h"
#include "engine/passes/group_commit.h"

namespace purgix {

// Held targets and folders take a descriptor each from their first pass to
// the end. When not every target fits, an eighth of what is free is kept
// for the others, opened again at every pass and waiting for a commit on
// descriptors of their own, and the rest of the targets are held.
struct DescriptorShare {
    std::size_t free = 0;         // what the folders leave
    std::size_t reopenSlots = 0;  // kept for the targets opened again
    std::size_t held = 0;         // targets that may be held (or pinned)
};

DescriptorShare ShareDescriptors(std::size_t folders, std::size_t targets, const GroupCommitLimits& limits);

// The targets the count may pin: those that will be held, so that pins and
// held files together stay within the budget.
std::size_t PinRoom(std::size_t folders, const GroupCommitLimits& limits);

// What the passes and the removal of one job may hold, once its targets are
// counted.
struct JobDescriptors {
    std::size_t held = 0;          // the first `held` targets are held open
    std::size_t commitFiles = 1;   // files kept open for the group commit alone
    std::size_t releaseRoom = 64;  // new handles the removal may keep open (its release pool, its look ahead)
    // New descriptors the job may hold at once, beside the folders and pins
    // the count holds already.
    std::size_t atOnce() const { return held + commitFiles + releaseRoom; }
};

// Shares the budget for `set`, whose targets are held open where
// `holdTargetsOpen` allows it; pinned targets that are not held keep their
// descriptors too.
JobDescriptors PlanDescriptors(const CountedSet& set, bool holdTargetsOpen, const GroupCommitLimits& limits);

}  // namespace purgix
