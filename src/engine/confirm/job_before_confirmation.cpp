#include "engine/confirm/job_before_confirmation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/confirm/room_check.h"
#include "engine/confirm/shared_extents.h"
#include "engine/sys/storage_check.h"
#include "engine/util/refill_name.h"

namespace purgix {

StorageSummary CheckTargetsStorage(const JobContext& job, const CountedSet& set) {
    StorageSummary summary;
    if (!job.options.storageWarning || set.targets.empty()) return summary;
    StorageProbe& probe = job.hooks.storage != nullptr ? *job.hooks.storage : RealStorageProbe();
    std::vector<std::vector<StorageFinding>> findings(set.folders.size());
    std::vector<bool> checked(set.folders.size(), false);
    std::vector<bool> sharing(set.folders.size(), false);
    for (std::size_t i = 0; i < set.targets.size(); ++i) {
        const Target& target = set.targets[i];
        if (!checked[target.folder]) {
            findings[target.folder] = CheckFolderStorage(job.FolderOf(target), probe);
            sharing[target.folder] = MayShareExtents(job.fs, job.FolderOf(target));
            checked[target.folder] = true;
        }
        // A reflink copy or a snapshot keeps the old bytes: named by name.
        if (sharing[target.folder] && HasSharedExtents(job.fs, job.FolderOf(target), target.name))
            summary.AddShared(set.PathOf(target));
        // Its other names chosen in this job are removed with it: only the
        // names nobody chose stay behind, holding the overwritten data.
        const OtherNames* others = set.OtherNamesOf(i);
        const std::uint64_t chosen = 1 + (others ? others->size() : 0);
        summary.AddTarget(findings[target.folder], target.links > chosen ? target.links - chosen + 1 : 1,
                          set.PathOf(target));
    }
    // Files with holes, and the room the passes need.
    std::vector<bool> copyOnWrite(set.folders.size(), false);
    for (std::size_t f = 0; f < findings.size(); ++f)
        for (const StorageFinding& finding : findings[f])
            copyOnWrite[f] = copyOnWrite[f] || finding.kind == StorageKind::CopyOnWrite;
    CheckRoom(job.fs, set, copyOnWrite, summary);
    return summary;
}

TargetsToConfirm ConfirmationOf(const JobContext& job, const CountedSet& set) {
    TargetsToConfirm targets;
    targets.count = set.targets.size();
    targets.withLeftovers = job.options.leftovers != nullptr;
    for (std::size_t i = 0; i < set.targets.size(); ++i) {
        const Target& target = set.targets[i];
        TargetsToConfirm::Size size{target.expectedLength, target.expectedLength};
        // Only a file with holes is looked at again: its blocks tell its data.
        FileStatus status;
        if (target.hadHoles && job.fs.StatAt(job.FolderOf(target), target.name, status) == 0)
            size.data = std::min(status.allocated, size.length);
        targets.total.length += size.length;
        targets.total.data += size.data;
        if (i >= targets.kPathsShown) continue;
        targets.firstPaths.push_back(set.PathOf(target));
        targets.firstSizes.push_back(size);
    }
    for (const Target& target : set.targets)
        if (target.expectedLength == 0 && IsRefillName(target.name) &&
            targets.refillLeftovers.size() < targets.kPathsShown)
            targets.refillLeftovers.push_back(set.PathOf(target));
    targets.folders = set.folders.size();
    if (!set.folders.empty()) targets.firstFolder = set.FolderPath(0);
    return targets;
}

}  // namespace purgix
