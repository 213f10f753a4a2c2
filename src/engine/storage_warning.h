// The warning shown before the confirmation when overwriting cannot reach
// all the old data of the targets: what was found, for how many targets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage_check.h"

namespace purgix {

class JobHost;

// What the check found over all the targets of a job.
class StorageSummary {
public:
    struct Count {
        StorageFinding finding;
        std::uint64_t targets = 0;
    };

    // The files with other names that are named, the first ones.
    static constexpr std::size_t kHardLinkedNamed = 20;

    // One target: the findings of its folder, its link count (st_nlink) and
    // its path. A target with other names is counted apart, and named:
    // overwriting destroys the content under those names too, and those
    // names remain.
    void AddTarget(const std::vector<StorageFinding>& findings, std::uint64_t linkCount, const std::string& path);
    // Leaves out flash storage, once the person asked not to hear of it.
    void ForgetFlash();

    // One target whose blocks another copy shares (a reflink copy, a
    // snapshot): counted apart and named, as a file with other names is.
    void AddShared(const std::string& path);
    bool Empty() const { return counts_.empty() && hardLinked_ == 0 && shared_ == 0; }
    bool HasFlash() const;
    // By kind, then type name.
    const std::vector<Count>& Counts() const { return counts_; }
    std::uint64_t HardLinked() const { return hardLinked_; }
    // The paths of the first kHardLinkedNamed of them.
    const std::vector<std::string>& HardLinkedPaths() const { return hardLinkedPaths_; }
    std::uint64_t Shared() const { return shared_; }
    const std::vector<std::string>& SharedPaths() const { return sharedPaths_; }

private:
    std::vector<Count> counts_;
    std::uint64_t hardLinked_ = 0;
    std::vector<std::string> hardLinkedPaths_;
    std::uint64_t shared_ = 0;
    std::vector<std::string> sharedPaths_;
};

// Before the confirmation: asks the host to confirm the summary when there
// is anything to say (flash storage only while the person wants to hear of
// it). True when nothing was asked or the person chose to go on; false ends
// the job as a declined confirmation does.
bool WarnAboutStorage(JobHost& host, StorageSummary summary);

}  // namespace purgix
