#include "engine/job_removal.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/failure_log.h"
#include "engine/release_pool.h"
#include "engine/target_checks.h"

namespace purgix {

// No stop requests are taken; the window is served all the same, which a
// million files take seconds.
void JobRemoval::Run() {
    ConfirmedSet& set = job_.set;
    FileSystem& fs = job_.fs;
    WaitCursor wait(job_.host);
    window_.StartRemoval();
    std::vector<bool> changedFolders(set.folders.size(), false);
    // The targets deleted; for the few with other chosen names, the other
    // folders whose names went too.
    std::vector<std::size_t> deleted;
    std::unordered_map<std::size_t, std::vector<std::size_t>> otherFolders;
    ReleasePool release(std::min(job_.options.releaseThreads, job_.set.targets.size()), releaseRoom_);
    for (std::size_t index = 0; index < set.targets.size(); ++index) {
        Target& target = set.targets[index];
        window_.ServeWhileRemoving();
        if (target.left) continue;
        const int folder = job_.FolderOf(target);
        if (!StillAsLeft(fs, folder, target.name, target) || watch_.Changed(target.folder, target.name)) {
            set.Leave(target, LeftReason::Changed);
            continue;
        }
        // What was heard of the scratch name, up to the look just taken, was
        // of another file.
        watch_.Forget(target.folder, kScratchName);
        // A file still held open, or pinned, has its blocks freed by the
        // release pool, alongside other files; any other, by the deletion.
        UniqueFd held = target.fd.valid() ? std::move(target.fd) : std::move(target.pin);
        if (!held.valid()) (void)fs.HoldForRemoval(folder, target.name, held);
        if (job_.freed != nullptr) job_.freed->Note(index, folder, held.get());
        SysError error = fs.RenameNoReplace(folder, target.name, kScratchName);
        if (error == 0) {
            changedFolders[target.folder] = true;
            // A write heard under either name came between the look and the
            // rename, or since; both are asked, so neither is heard later.
            watch_.Listen();
            const bool writtenBefore = watch_.Heard(target.folder, target.name);
            const bool written = watch_.Heard(target.folder, kScratchName) || writtenBefore;
            if (written || !StillAsLeft(fs, folder, kScratchName, target, ChangeTime::NotCompared)) {
                // Someone else's file took the scratch name in between, or
                // someone wrote the target: give it back, and leave the
                // target where it is.
                GiveNameBack(target);
                set.Leave(target, LeftReason::Changed);
                continue;
            }
            error = fs.Unlink(folder, kScratchName);
            // Left-alone targets keep their own names.
            if (error != 0) GiveNameBack(target);
        } else {
            error = fs.Unlink(folder, target.name);
        }
        if (error != 0) {
            LogFailure("delete", set.PathOf(target), error);
            set.Leave(target, LeftReason::CouldNotDelete, error);
            continue;
        }
        changedFolders[target.folder] = true;
        // Other chosen names of the same file go too, while they hold it.
        const OtherNames* others = set.OtherNamesOf(index);
        for (const auto& [otherFolder, otherName] : others ? *others : OtherNames{}) {
            const int other = set.folders[otherFolder].get();
            if (StillAsLeft(fs, other, otherName, target, ChangeTime::NotCompared) &&
                fs.Unlink(other, otherName) == 0) {
                changedFolders[otherFolder] = true;
                otherFolders[index].push_back(otherFolder);
            }
        }
        deleted.push_back(index);
        if (held.valid()) release.Release(std::move(held));
    }
    // So that the names' changes reach the disk too. Where that fails, the
    // names may come back: those files are not said to be destroyed.
    std::vector<SysError> uncommitted(set.folders.size(), 0);  // why a folder's commit failed
    for (std::size_t i = 0; i < set.folders.size(); ++i)
        if (changedFolders[i])
            if (const SysError e = fs.SyncFolder(set.folders[i].get())) {
                LogFailure("commit", set.FolderPath(i), e);
                uncommitted[i] = e;
            }
    for (const std::size_t index : deleted) {
        Target& target = set.targets[index];
        SysError failed = uncommitted[target.folder];
        if (const auto others = otherFolders.find(index); failed == 0 && others != otherFolders.end())
            for (const std::size_t f : others->second)
                if ((failed = uncommitted[f]) != 0) break;
        if (failed != 0) set.Leave(target, LeftReason::NotCommitted, failed);
        else {
            target.destroyed = true;
            ++job_.report.filesDestroyed;
            if (job_.freed != nullptr) job_.freed->Freed(index);
        }
    }
    // The job ends when the files' blocks are free.
    release.Finish();
}

// Where that fails, the target is known, and named, by the name it really
// has.
void JobRemoval::GiveNameBack(Target& target) {
    const SysError e = job_.fs.RenameNoReplace(job_.FolderOf(target), kScratchName, target.name);
    if (e == 0) return;
    LogFailure("rename back", job_.set.folderPrefixes[target.folder] + kScratchName, e);
    target.name = kScratchName;
}

}  // namespace purgix
