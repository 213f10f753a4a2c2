#include "engine/removal/job_removal.h"

#include "engine/removal/exfat_scratch.h"
#include "engine/removal/freed_ranges.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include "engine/util/failure_log.h"
#include "engine/removal/removal_look_ahead.h"
#include "engine/util/served_wait.h"
#include "engine/job/target_checks.h"

namespace purgix {

// No stop requests are taken; the window is served all the same, which a
// million files take seconds.
void JobRemoval::Run() {
    CountedSet& set = job_.set;
    WaitCursor wait(job_.host);
    window_.StartRemoval();
    removed_.assign(set.targets.size(), {});
    uncommitted_.assign(set.folders.size(), 0);
    committedEarly_.assign(gone_ != nullptr ? set.targets.size() : 0, 0);
    inline_.assign(set.folders.size(), 0);
    exfat_.assign(set.folders.size(), kNotAsked);
    const std::vector<std::vector<std::size_t>> folders = TargetsByFolder();
    // The one folder of a folder job is looked at ahead of its renames,
    // its handles opened there; those share the room for new handles with
    // the release pool.
    const bool lookAhead = folders.size() == 1 && folders[0].size() >= kLookAheadFrom;
    const std::size_t distance = lookAhead ? std::clamp<std::size_t>(releaseRoom_ / 8, 1, kLookAheadDistance) : 0;
    ReleasePool release(std::min(job_.options.releaseThreads, set.targets.size()),
                        std::max<std::size_t>(1, releaseRoom_ - distance), job_.threads);
    // One folder is removed on the job's thread, which serves the windows
    // between its targets.
    const std::size_t threads = folders.size() > 1 ? std::min(job_.options.removalThreads, folders.size()) : 0;
    // The threads' batches together within one of the pool's, so that the
    // descriptors held stay within its bound as on one thread.
    const std::size_t batch = std::max<std::size_t>(1, release.batchSize() / std::max<std::size_t>(1, threads));
    if (threads == 0) {
        for (const std::vector<std::size_t>& targets : folders) RemoveFolder(targets, release, batch, true, distance);
    } else {
        std::atomic<std::size_t> next{0};
        std::mutex failedMutex;
        std::exception_ptr failed;  // what a thread threw (running out of memory)
        const auto work = [&] {
            try {
                for (std::size_t f; (f = next++) < folders.size();) RemoveFolder(folders[f], release, batch, false, 0);
            } catch (...) {
                const std::lock_guard lock(failedMutex);
                if (!failed) failed = std::current_exception();
            }
        };
        const ThreadsFor pool(job_.threads);
        WaitServing(
            [&] {
                std::vector<JobThreads::Task> others;
                try {
                    for (std::size_t i = 1; i < threads; ++i) others.push_back(pool->Start(work));
                } catch (...) {
                    // Fewer threads: the folders are shared among those that started.
                }
                work();
                for (JobThreads::Task& other : others) other.join();
                if (failed) std::rethrow_exception(failed);
            },
            [this] {
                window_.ServeWhileRemoving();
                TellGone();
            },
            job_.options.drainInterval, &*pool);
        TellGone();
    }
    // Every target is deleted, or left where it is.
    watch_.Stop();
    // What became of the targets, in their order.
    std::vector<std::size_t> deleted;
    std::vector<bool> recommit(set.folders.size(), false);  // where other chosen names went meanwhile
    for (std::size_t index = 0; index < set.targets.size(); ++index) {
        Target& target = set.targets[index];
        const Removed& removed = removed_[index];
        if (const auto others = otherFolders_.find(index); others != otherFolders_.end())
            for (const std::uint32_t other : others->second) recommit[other] = true;
        switch (removed.outcome) {
            case Removed::Outcome::NotTried: break;
            case Removed::Outcome::Changed: set.Leave(target, LeftReason::Changed); break;
            case Removed::Outcome::CouldNotDelete: set.Leave(target, LeftReason::CouldNotDelete, removed.error); break;
            case Removed::Outcome::Deleted: deleted.push_back(index); break;
        }
    }
    // A folder's commit at the end of its own removal may have come before
    // another folder's target took its other name there: that folder is
    // committed again.
    for (std::size_t i = 0; i < set.folders.size(); ++i)
        if (recommit[i] && uncommitted_[i] == 0) CommitFolder(i);
    for (const std::size_t index : deleted) {
        Target& target = set.targets[index];
        SysError failed = committedEarly_.empty() || committedEarly_[index] == 0 ? uncommitted_[target.folder] : 0;
        if (const auto others = otherFolders_.find(index); others != otherFolders_.end())
            for (const std::uint32_t f : others->second)
                if (failed == 0) failed = uncommitted_[f];
        if (failed != 0) set.Leave(target, LeftReason::NotCommitted, failed);
        else {
            CountedSet::Destroy(target);
            ++job_.report.filesDestroyed;
            if (job_.freed != nullptr) job_.freed->Freed(index, set.PathOf(target));
        }
    }
    if (job_.freed != nullptr) job_.freed->EndOfRemoval();
    // The job ends when the files' blocks are free.
    release.Finish();
}

// The folders that are one folder (by device and inode) go together. One
// that cannot be looked at goes with the others that cannot. A job with
// targets in one held folder needs no look at it.
std::vector<std::vector<std::size_t>> JobRemoval::TargetsByFolder() {
    CountedSet& set = job_.set;
    std::vector<bool> hasTargets(set.folders.size(), false);
    for (const Target& target : set.targets)
        if (!target.IsLeftAlone()) hasTargets[target.folder] = true;
    const bool look = std::count(hasTargets.begin(), hasTargets.end(), true) > 1;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> laneOf;  // by (device, inode)
    std::vector<std::size_t> laneOfFolder(set.folders.size(), SIZE_MAX);
    std::vector<std::vector<std::size_t>> lanes;
    for (std::size_t index = 0; index < set.targets.size(); ++index) {
        const Target& target = set.targets[index];
        if (target.IsLeftAlone()) continue;
        std::size_t& lane = laneOfFolder[target.folder];
        if (lane == SIZE_MAX) {
            FileStatus status;
            std::pair<std::uint64_t, std::uint64_t> key{0, 0};  // where it cannot be looked at
            if (look && job_.fs.StatOpen(set.folders[target.folder].get(), status) == 0)
                key = {status.id.device, status.id.inode};
            const auto [at, added] = laneOf.emplace(key, lanes.size());
            if (added) lanes.emplace_back();
            lane = at->second;
        }
        lanes[lane].push_back(index);
    }
    return lanes;
}

// Then its folders are committed, so that the names' changes reach the
// disk too. Where that fails, the names may come back: those files are not
// said to be destroyed.
void JobRemoval::RemoveFolder(const std::vector<std::size_t>& targets, ReleasePool& release, std::size_t batch,
                              bool serve, std::size_t lookAhead) {
    RemovalLookAhead looks(job_.fs, job_.set, targets, lookAhead, lookAhead > 0, job_.threads);
    ReleaseBatches held;
    held.ownLimit = kHeldBatch;
    held.newLimit = batch;
    std::vector<std::size_t> pending;  // deleted, with something left elsewhere
    for (std::size_t position = 0; position < targets.size(); ++position) {
        const std::size_t index = targets[position];
        if (serve) window_.ServeWhileRemoving();
        removed_[index] = RemoveOne(index, looks.Take(position), held);
        // A target with other chosen names waits for the end, when all of
        // its folders are committed.
        if (gone_ != nullptr && removed_[index].outcome == Removed::Outcome::Deleted &&
            job_.set.OtherNamesOf(index) == nullptr && gone_->LeftSomething(index)) {
            pending.push_back(index);
            if (pending.size() >= kGoneBatch) {
                CommitGone(pending);
                if (serve) TellGone();
            }
        }
        if (held.own.size() >= held.ownLimit) release.ReleaseBatch(std::move(held.own), ReleasePool::Room::AlreadyHeld);
        if (held.opened.size() >= held.newLimit) release.ReleaseBatch(std::move(held.opened));
    }
    release.ReleaseBatch(std::move(held.own), ReleasePool::Room::AlreadyHeld);
    release.ReleaseBatch(std::move(held.opened));
    std::vector<std::uint32_t> changed;
    for (const std::size_t index : targets)
        if (removed_[index].folderChanged) changed.push_back(job_.set.targets[index].folder);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (const std::uint32_t folder : changed) CommitFolder(folder);
    // The last batch, committed with the rest of the folder.
    QueueCommitted(pending);
    if (serve) TellGone();
}

void JobRemoval::CommitGone(std::vector<std::size_t>& pending) {
    std::vector<std::uint32_t> folders;
    for (const std::size_t index : pending) folders.push_back(job_.set.targets[index].folder);
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::uint32_t folder : folders) CommitFolder(folder);
    QueueCommitted(pending);
}

void JobRemoval::QueueCommitted(std::vector<std::size_t>& pending) {
    std::vector<std::size_t> committed;
    for (const std::size_t index : pending)
        if (uncommitted_[job_.set.targets[index].folder] == 0) {
            committedEarly_[index] = 1;
            committed.push_back(index);
        }
    pending.clear();
    if (committed.empty()) return;
    const std::lock_guard lock(goneMutex_);
    goneQueue_.push_back(std::move(committed));
}

void JobRemoval::TellGone() {
    std::vector<std::vector<std::size_t>> batches;
    {
        const std::lock_guard lock(goneMutex_);
        batches.swap(goneQueue_);
    }
    for (const std::vector<std::size_t>& batch : batches) gone_->Gone(batch);
}

void JobRemoval::CommitFolder(std::size_t folder) {
    if (const SysError e = job_.fs.SyncFolder(job_.set.folders[folder].get())) {
        LogFailure("commit", job_.set.FolderPath(folder), e);
        uncommitted_[folder] = e;
    }
}

JobRemoval::Removed JobRemoval::RemoveOne(std::size_t index, RemovalLookAhead::Look look, ReleaseBatches& held) {
    CountedSet& set = job_.set;
    FileSystem& fs = job_.fs;
    Target& target = set.targets[index];
    Removed removed;
    const int folder = job_.FolderOf(target);
    // What the watch took in so far (at the target before, after its
    // rename) is enough here: whatever comes later is asked after this
    // target's own rename, before anything is deleted.
    // Where the watch lost events, a change time found as the last pass left
    // it still shows that no program changed the file.
    const bool stateShowsNoChange = ChangeTimeCompared(target);
    if (!look.stillAsExpected || watch_.Heard(target.folder, target.name, stateShowsNoChange)) {
        removed.outcome = Removed::Outcome::Changed;
        return removed;
    }
    // What was heard of the scratch name, up to the look just taken, was
    // of another file.
    watch_.Forget(target.folder, kScratchName);
    // A file still held open, or pinned, has its blocks freed by the
    // release pool, alongside other files; any other, by the deletion.
    // Whether its data lies in its inode, asked of a file held open (a pin
    // cannot be asked); the largest inline data ext4 keeps is below a page.
    const bool inlineData =
        target.fd.valid() && inline_[target.folder] == 0 && target.length < 4096 && fs.DataInline(target.fd.get());
    UniqueFd handle = target.fd.valid() ? std::move(target.fd) : std::move(target.pin);
    const bool own = handle.valid();
    if (!own) handle = std::move(look.handle);
    if (job_.freed != nullptr) {
        // Folders side by side note their targets into one record.
        const std::lock_guard lock(freedMutex_);
        job_.freed->Note(job_.fs, index, folder, handle.get());
    }
    SysError error = RenameToScratch(folder, target);
    if (error == 0) {
        removed.folderChanged = true;
        // A write heard under either name came between the look and the
        // rename, or since; both are asked, so neither is heard later.
        watch_.Listen();
        const bool writtenBefore = watch_.Heard(target.folder, target.name, stateShowsNoChange);
        const bool written = watch_.Heard(target.folder, kScratchName, stateShowsNoChange) || writtenBefore;
        SysError lookError = 0;
        if (written ||
            !StillAsExpectedAfterOwnRename(fs, folder, kScratchName, target, *job_.options.clock, lookError)) {
            // Someone else's file took the scratch name in between, or
            // someone wrote the target: give it back, and leave the
            // target where it is. A look that failed tells nothing of the
            // file: it is left as one that could not be deleted, and why.
            const bool lookFailed = !written && lookError != 0 && lookError != ENOENT;
            if (lookFailed) LogFailure("look at", set.folderPrefixes[target.folder] + kScratchName, lookError);
            GiveNameBack(target);
            removed.outcome = lookFailed ? Removed::Outcome::CouldNotDelete : Removed::Outcome::Changed;
            removed.error = lookFailed ? lookError : 0;
            return removed;
        }
        error = fs.Unlink(folder, kScratchName);
        // Left-alone targets keep their own names.
        if (error != 0) GiveNameBack(target);
    } else {
        error = fs.Unlink(folder, target.name);
    }
    if (error != 0) {
        LogFailure("delete", set.PathOf(target), error);
        removed.outcome = Removed::Outcome::CouldNotDelete;
        removed.error = error;
        return removed;
    }
    removed.folderChanged = true;
    removed.outcome = Removed::Outcome::Deleted;
    if (inlineData) inline_[target.folder] = 1;
    // Other chosen names of the same file go too, while they hold it.
    const OtherNames* others = set.OtherNamesOf(index);
    for (const auto& [otherFolder, otherName] : others ? *others : OtherNames{}) {
        const int other = set.folders[otherFolder].get();
        if (StillAsExpected(fs, other, otherName, target, ChangeTime::NotCompared) &&
            fs.Unlink(other, otherName) == 0) {
            const std::lock_guard lock(otherFoldersMutex_);
            otherFolders_[index].push_back(otherFolder);
        }
    }
    if (handle.valid()) (own ? held.own : held.opened).push_back(std::move(handle));
    return removed;
}

// On the kernel's exfat a long name goes through a name of as many entries
// first (engine/removal/exfat_scratch.h). Where the second rename fails,
// the target gets its own name back, and is deleted under it as any target
// whose rename failed; where that fails too, it is known by the name it has.
SysError JobRemoval::RenameToScratch(int folder, Target& target) {
    FileSystem& fs = job_.fs;
    std::string wide = ScratchNameOfAsManyEntries(target.name);
    if (!wide.empty() && !OnExfat(target.folder)) wide.clear();
    if (wide.empty() || fs.RenameNoReplace(folder, target.name, wide) != 0)
        return fs.RenameNoReplace(folder, target.name, kScratchName);
    const SysError error = fs.RenameNoReplace(folder, wide, kScratchName);
    if (error != 0 && fs.RenameNoReplace(folder, wide, target.name) != 0) target.name = wide;
    return error;
}

// Asked once a folder, and only for a long name: the look reads the mount
// table.
bool JobRemoval::OnExfat(std::size_t folder) {
    std::uint8_t& known = exfat_[folder];
    if (known == kNotAsked) known = IsExfatFolder(job_.fs, job_.set.folders[folder].get()) ? kExfat : kNotExfat;
    return known == kExfat;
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
