#include "engine/passes/descriptor_share.h"

#include <algorithm>
#include <cstdint>

#include "engine/sys/open_file_limit.h"

namespace purgix {

DescriptorShare ShareDescriptors(std::size_t folders, std::size_t targets, const GroupCommitLimits& limits) {
    DescriptorShare share;
    const std::size_t budget = DescriptorBudget();
    share.free = budget > folders ? budget - folders : 0;
    share.reopenSlots = std::max<std::size_t>(1, std::min(share.free / 8, limits.maxFiles));
    share.held = targets < share.free ? targets : share.free - std::min(share.free, share.reopenSlots);
    return share;
}

std::size_t PinRoom(std::size_t folders, const GroupCommitLimits& limits) {
    return ShareDescriptors(folders, SIZE_MAX, limits).held;
}

JobDescriptors PlanDescriptors(const CountedSet& set, bool holdTargetsOpen, const GroupCommitLimits& limits) {
    const DescriptorShare share = ShareDescriptors(set.folders.size(), set.targets.size(), limits);
    JobDescriptors plan;
    plan.held = holdTargetsOpen ? share.held : 0;
    std::size_t taken = plan.held;
    for (std::size_t i = plan.held; i < set.targets.size(); ++i) taken += set.targets[i].pin.valid();
    const std::size_t left = share.free - std::min(share.free, taken);
    // New handles at the removal free the blocks of targets not held: with
    // room for 512 waiting to be closed (and 64 looked at ahead), 100,000
    // targets opened again were removed on tmpfs in 1.8 s, against 2.5 s
    // with room for 64.
    plan.releaseRoom = std::max<std::size_t>(1, std::min<std::size_t>(576, left));
    plan.commitFiles = std::max<std::size_t>(1, std::min(limits.maxFiles, left));
    return plan;
}

}  // namespace purgix
