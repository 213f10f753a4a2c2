// What the removal tells as it goes: the targets whose deletion is
// committed, a batch at a time, so that what they left elsewhere (their
// thumbnails, their recent-file entries) goes as soon as they are gone, not
// only after the whole job: a job killed during its removal leaves at most
// the batch under way.
#pragma once

#include <cstddef>
#include <vector>

namespace purgix {

class GoneTargets {
public:
    virtual ~GoneTargets() = default;
    // Whether target `index` left anything elsewhere: only those are told,
    // and only they make a batch worth an early commit of its folder.
    virtual bool LeftSomething(std::size_t index) = 0;
    // Targets deleted, their folder committed: destroyed. On the job's
    // thread, in the targets' order within a folder.
    virtual void Gone(const std::vector<std::size_t>& indices) = 0;
};

}  // namespace purgix
