// The story of a free-space job: what is looked at before the confirmation,
// the fill while the reserve stays free, its commit and read back, the last
// stretch, the giving back, then the journal and the device.
#include "engine/api/free_space_job.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/beyond/journal_erase.h"
#include "engine/beyond/trim.h"
#include "engine/free_space/fill_files.h"
#include "engine/free_space/fill_folder.h"
#include "engine/free_space/fill_pacing.h"
#include "engine/free_space/free_space_entry.h"
#include "engine/removal/freed_ranges.h"
#include "engine/sys/file_system_kinds.h"
#include "engine/sys/mount_entry.h"
#include "engine/util/failure_log.h"
#include "engine/util/served_wait.h"
#include "engine/util/stopwatch.h"

namespace purgix {
namespace {

using Stage = JobPosition::Stage;
using Ending = FreeSpaceReport::Ending;

// How long the job waits for the file system to free the fill's blocks
// (xfs in the background, btrfs at its next commit), and how near the free
// space must come to what it was: others may have written meanwhile.
constexpr auto kSpaceBackWait = std::chrono::seconds(20);
constexpr std::uint64_t kSpaceBackSlack = std::uint64_t{4} << 20;

bool NoUnnamedFiles(SysError error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

class FreeSpaceJob {
public:
    FreeSpaceJob(FreeSpaceHost& host, FileSystem& fs, const JobOptions& options, const JobHooks& hooks)
        : host_(host), fs_(fs), options_(options), hooks_(hooks) {}

    FreeSpaceReport Run(const std::string& path) {
        report_.confirmed.folder = path;
        if (const std::optional<FreeSpaceRefusal> why = Look(path)) {
            report_.ending = Ending::Refused;
            report_.refusal = *why;
            host_.TellFreeSpaceRefused(path, *why);
            host_.TellFreeSpaceEnd(report_);
            return report_;
        }
        const bool confirmed = host_.ConfirmFreeSpace(report_.confirmed);
        // What a killed job left is the program's own, taking the space:
        // it goes whatever the answer.
        // An empty folder a kill left goes too.
        if (report_.confirmed.namedFill) RemoveLeftovers();
        if (report_.confirmed.leftoverFillFiles > 0) {
            (void)fs_.SyncFileSystem(folder_.get());
            (void)fs_.SpaceOf(folder_.get(), start_);
        }
        if (!confirmed) {
            report_.ending = Ending::Declined;
            host_.TellFreeSpaceEnd(report_);
            return report_;
        }
        {
            FillPacing pacing(host_, options_);
            Stopwatch stopwatch(*options_.clock);
            report_.ending = Fill(pacing);
            stopwatch.Stop();
            report_.seconds = stopwatch.ElapsedSeconds();
            if (report_.ending == Ending::Completed) Beyond(pacing);
            host_.TellFreeSpaceEnd(report_);
        }
        return report_;
    }

private:
    // What the fill will meet, for the confirmation; why not, where it cannot start.
    std::optional<FreeSpaceRefusal> Look(const std::string& path) {
        FileStatus status;
        if (fs_.OpenFolder(path, folder_) != 0 || fs_.StatOpen(folder_.get(), status) != 0 ||
            status.kind != FileKind::Directory)
            return FreeSpaceRefusal::NotAFolder;
        FileSystemIdentity identity;
        if (fs_.IdentifyFileSystem(folder_.get(), identity) != 0) return FreeSpaceRefusal::NotAFolder;
        const FileSystemKind* kind = FileSystemKindOf(identity);
        if (kind != nullptr && kind->storage == StorageKind::Memory) return FreeSpaceRefusal::InMemory;
        MountEntry mount;
        (void)fs_.MountOf(folder_.get(), mount);
        if (mount.HasOption("ro")) return FreeSpaceRefusal::ReadOnly;
        FreeSpaceToConfirm& what = report_.confirmed;
        what.place = {mount.source, mount.point, mount.type.empty() && kind ? std::string(kind->name) : mount.type};
        compresses_ = what.place.type == "btrfs" && (mount.HasOption("compress") || mount.HasOption("compress-force"));
        what.snapshots = what.place.type == "btrfs";
        // A file without a name, opened and closed at once: nothing of it stays.
        UniqueFd probe;
        const SysError unnamed = fs_.OpenFillFile(folder_.get(), {}, probe);
        probe.Reset();
        if (unnamed == EROFS) return FreeSpaceRefusal::ReadOnly;
        if (unnamed == EACCES || unnamed == EPERM) return FreeSpaceRefusal::NotWritable;
        if (unnamed != 0 && !NoUnnamedFiles(unnamed)) return FreeSpaceRefusal::NotWritable;
        what.namedFill = unnamed != 0;
        if (what.namedFill) FindFillParent(mount);
        // What was deleted just before is free once the file system committed it.
        (void)fs_.SyncFileSystem(folder_.get());
        if (fs_.SpaceOf(folder_.get(), start_) != 0) return FreeSpaceRefusal::NotAFolder;
        // What a killed job's fill takes is free once it is removed, before the fill.
        std::uint64_t leftover = 0;
        for (const UniqueFd& parent : parents_) what.leftoverFillFiles += CountLeftFill(fs_, parent.get(), leftover);
        start_.free += leftover;
        start_.available += leftover;
        privileged_ = fs_.RunsPrivileged();
        what.freeBytes = privileged_ ? start_.free : start_.available;
        what.reservedForRoot = privileged_ ? 0 : start_.free - std::min(start_.free, start_.available);
        if (start_.available <= kFillReserve) return FreeSpaceRefusal::TooLittle;
        device_ = identity.device;
        if (std::uint64_t clusters = 0; what.place.type == "ext4" && fs_.Ext4Reserve(device_, clusters) == 0)
            what.fileSystemReserve = std::min(clusters * start_.blockSize, start_.free);
        StorageProbe& probeOfStorage = hooks_.storage != nullptr ? *hooks_.storage : RealStorageProbe();
        for (const StorageFinding& finding : CheckFolderStorage(folder_.get(), probeOfStorage))
            if (finding.kind == StorageKind::Flash) what.flash = true;
        return std::nullopt;
    }

    // The named fill's folder goes in the root of the file system as it is
    // mounted, where every job on it looks, else in the chosen folder; what
    // a killed job left is looked for in both.
    void FindFillParent(const MountEntry& mount) {
        UniqueFd root;
        FileStatus chosen, rootStatus;
        if (!mount.point.empty() && fs_.OpenFolder(mount.point, root) == 0 &&
            fs_.StatOpen(root.get(), rootStatus) == 0 && fs_.StatOpen(folder_.get(), chosen) == 0 &&
            rootStatus.id.device == chosen.id.device) {
            const bool same = rootStatus.id == chosen.id;
            parents_.push_back(std::move(root));
            parentPaths_.push_back(mount.point);
            if (same) return;
        }
        UniqueFd own;
        if (fs_.Duplicate(folder_.get(), own) == 0) {
            parents_.push_back(std::move(own));
            parentPaths_.push_back(report_.confirmed.folder);
        }
    }

    void RemoveLeftovers() {
        for (const UniqueFd& parent : parents_) report_.leftoverFillFilesRemoved += RemoveLeftFill(fs_, parent.get());
    }

    Ending Failed(SysError error, const char* what) {
        report_.failure = error;
        LogFailure(what, report_.confirmed.folder, error);
        return Ending::Failed;
    }

    // Runs `work` on a thread of its own while the windows are served.
    void WhileServing(FillPacing& pacing, const std::function<void()>& work) {
        WaitServing(
            work, [&pacing] { pacing.Serve(); }, options_.drainInterval);
    }

    // Bytes of the fill so far, for the window: on btrfs with compression
    // the letters take less than their bytes, and the free space tells.
    std::uint64_t Done(const FillFiles& files, const FileSystem::Space& now) const {
        const std::uint64_t total = report_.confirmed.freeBytes;
        if (!compresses_) return std::min(files.Written(), total);
        const std::uint64_t left = privileged_ ? now.free : now.available;
        return total - std::min(total, left);
    }

    // Writes until `enough` says the fill is far enough (the reserve) or the
    // file system is full; nullopt to go on, else how the job ends.
    std::optional<Ending> Write(FillFiles& files, FillPacing& pacing, bool lastStretch) {
        pacing.Show(Stage::FillWriting, Done(files, start_), report_.confirmed.freeBytes);
        std::optional<Ending> ending = WriteBlocks(files, pacing, lastStretch);
        FileSystem::Space now;
        if (fs_.SpaceOf(folder_.get(), now) == 0) pacing.Reached(Done(files, now));
        return ending;
    }

    std::optional<Ending> WriteBlocks(FillFiles& files, FillPacing& pacing, bool lastStretch) {
        for (;;) {
            if (pacing.StopConfirmed()) return Ending::Stopped;
            FileSystem::Space now;
            if (const SysError error = fs_.SpaceOf(folder_.get(), now))
                return Failed(error, "measure the free space of");
            std::size_t size = kFillBlockSize;
            if (!lastStretch) {
                // The reserve stays free for what others write meanwhile.
                if (now.available <= kFillReserve + kDirectAlignment) return std::nullopt;
                size = static_cast<std::size_t>(std::min<std::uint64_t>(size, now.available - kFillReserve));
            } else if (const std::uint64_t left = Left(now); left >= kDirectAlignment) {
                // No more than is said to be left: every refused write costs
                // the file system a search for room (xfs frees what it can first).
                size = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
            }
            SysError error = 0;
            switch (files.Write(size, error)) {
                case FillFiles::Step::Written: break;
                case FillFiles::Step::Full:
                    if (!lastStretch || !MoreFreed(now)) return std::nullopt;
                    break;
                case FillFiles::Step::Failed: return Failed(error, "write the fill of");
            }
            pacing.Progress(Done(files, now));
        }
    }

    // Whether the file system freed more, when it seemed full at `before`:
    // blocks of files deleted just before the job, which xfs frees in the
    // background and btrfs at a commit, both after the commit the job began
    // with (ext4 had freed them by then), or what others deleted meanwhile.
    bool MoreFreed(const FileSystem::Space& before) {
        const std::string& type = report_.confirmed.place.type;
        if ((type == "xfs" || type == "btrfs") && fs_.SyncFileSystem(folder_.get()) != 0) return false;
        FileSystem::Space now;
        return fs_.SpaceOf(folder_.get(), now) == 0 && now.free > before.free &&
               now.free - before.free >= kDirectAlignment;
    }

    // What the fill may still take: the free blocks (users' share unless
    // root), but for ext4's reserve, which statvfs counts free for root.
    std::uint64_t Left(const FileSystem::Space& now) const {
        if (!privileged_) return now.available;
        return now.free - std::min(now.free, report_.confirmed.fileSystemReserve);
    }

    // Commits what was written and reads it back; nullopt when it matches.
    std::optional<Ending> CommitAndCheck(FillFiles& files, FillPacing& pacing, CommitScope scope,
                                         std::uint64_t& checked) {
        SysError error = 0;
        WhileServing(pacing, [&] { error = files.Commit(scope); });
        if (error != 0) return Failed(error, "commit the fill of");
        if (pacing.StopWasConfirmed()) return Ending::Stopped;
        const std::uint64_t toCheck = files.Written() - checked;
        pacing.Show(Stage::FillChecking, 0, toCheck);
        const FillFiles::Check check = files.ReadBack(
            [&](std::uint64_t compared) {
                pacing.Progress(compared);
                return !pacing.StopConfirmed();
            },
            error);
        switch (check) {
            case FillFiles::Check::Matches: pacing.Reached(toCheck); break;
            case FillFiles::Check::Differs: return Failed(EIO, "read the fill back on");
            case FillFiles::Check::Failed: return Failed(error, "read the fill back on");
            case FillFiles::Check::Abandoned: return Ending::Stopped;
        }
        checked += toCheck;
        report_.bytesChecked = checked;
        return std::nullopt;
    }

    Ending Fill(FillPacing& pacing) {
        const CommitScope scope = fs_.CommitScopeOf(folder_.get());
        UniqueFd fillFolder;
        std::optional<SignalGuard> guard;
        int parent = -1;
        if (report_.confirmed.namedFill) {
            for (std::size_t index = 0; index < parents_.size(); ++index) {
                const UniqueFd& candidate = parents_[index];
                guard.emplace(candidate.get());  // before the folder exists
                if (const SysError error = fs_.MakeFolderAt(candidate.get(), kFillFolderName); error == 0) {
                    parent = candidate.get();
                    report_.fillFolder = (std::filesystem::path(parentPaths_[index]) / kFillFolderName).string();
                    break;
                } else if (error != EACCES && error != EPERM) {
                    return Failed(error, "make the fill's folder on");
                }
                guard.reset();
            }
            if (parent < 0) return Failed(EACCES, "make the fill's folder on");
            if (const SysError error = fs_.OpenFolderAt(parent, kFillFolderName, fillFolder)) {
                (void)fs_.RemoveFolderAt(parent, kFillFolderName);
                return Failed(error, "open the fill's folder on");
            }
            guard->Folder(fillFolder.get());
        }
        const auto seed = static_cast<std::uint32_t>(options_.clock->CalendarSeconds());
        FillFiles files(fs_, report_.confirmed.namedFill ? fillFolder.get() : folder_.get(), seed,
                        guard ? &*guard : nullptr);
        std::uint64_t checked = 0;
        // All but the reserve, written and read back while the reserve stays
        // free; then the last stretch, in one go, given back at once.
        std::optional<Ending> ending = Write(files, pacing, false);
        if (!ending) ending = CommitAndCheck(files, pacing, scope, checked);
        if (!ending) ending = Write(files, pacing, true);
        if (!ending) ending = CommitAndCheck(files, pacing, scope, checked);
        report_.bytesWritten = files.Written();
        pacing.Show(Stage::FillGivingBack, 0, 0);
        const SysError givenBack = files.GiveBack();
        report_.giveBackFailure = givenBack;
        if (parent >= 0) {
            (void)fs_.SyncFolder(fillFolder.get());
            fillFolder.Reset();
            if (givenBack == 0 && fs_.RemoveFolderAt(parent, kFillFolderName) == 0) (void)fs_.SyncFolder(parent);
        }
        guard.reset();
        // Closed and deleted: the file system frees the blocks from here on.
        pacing.Show(Stage::FillGivingBack, report_.bytesWritten, report_.bytesWritten);
        if (givenBack == 0) WaitForTheSpace(pacing);  // else what stays would be waited for in vain
        const std::uint64_t reached = std::min(report_.bytesChecked, report_.confirmed.freeBytes);
        report_.bytesNotReached = report_.confirmed.freeBytes - reached;
        if (givenBack != 0 && !ending) return Failed(givenBack, "give the fill back on");
        return ending.value_or(Ending::Completed);
    }

    // The space is back once the file system freed the fill's blocks: xfs
    // does so in the background, btrfs at its commit.
    void WaitForTheSpace(FillPacing& pacing) {
        WaitServing(
            [&] {
                (void)fs_.SyncFileSystem(folder_.get());
                const auto until = options_.clock->SteadyNow() + kSpaceBackWait;
                FileSystem::Space now;
                while (fs_.SpaceOf(folder_.get(), now) == 0 && now.free + kSpaceBackSlack < start_.free &&
                       options_.clock->SteadyNow() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    (void)fs_.SyncFileSystem(folder_.get());
                }
            },
            [&pacing] { pacing.Drain(); }, options_.drainInterval);
    }

    // The journal, which holds the deleted files' names, and the device,
    // told the free space is free, under one authorisation.
    void Beyond(FillPacing& pacing) {
        JobReport beyond;
        const auto serve = [&pacing] { pacing.Serve(); };
        if (options_.journals)
            EraseJournals([this](const std::vector<JournalPlace>& places) { return host_.ConfirmJournalErase(places); },
                          fs_, ChangedJournals(fs_, {folder_.get()}), options_, hooks_, serve, beyond);
        report_.journalsLeft = beyond.journalsLeft;
        if (!options_.tellFreedBlocks || !TrimIsDue(fs_, folder_.get())) return;
        pacing.Show(Stage::FillTelling, 0, 0);
        UniqueFd held;
        if (fs_.Duplicate(folder_.get(), held) != 0) return;
        FreedRanges whole;
        whole.Cover(std::move(held), {0, start_.total});
        TrimFreedRanges(fs_, whole, options_, hooks_, serve, beyond);
        report_.trims = beyond.trims;
    }

    FreeSpaceHost& host_;
    FileSystem& fs_;
    const JobOptions& options_;
    const JobHooks& hooks_;
    FreeSpaceReport report_;
    UniqueFd folder_;
    std::vector<UniqueFd> parents_;         // where the named fill's folder may be
    std::vector<std::string> parentPaths_;  // their paths, as the person would find them
    FileSystem::Space start_;
    std::uint64_t device_ = 0;
    bool compresses_ = false;
    bool privileged_ = false;
};

}  // namespace

FreeSpaceReport WipeFreeSpace(FreeSpaceHost& host, FileSystem& fs, const std::string& folder, const JobOptions& options,
                              const JobHooks& hooks) {
    return FreeSpaceJob(host, fs, options, hooks).Run(folder);
}

FreeSpaceReport WipeFreeSpace(FreeSpaceHost& host, FileSystem& fs, const std::string& folder,
                              const JobOptions& options) {
    return WipeFreeSpace(host, fs, folder, options, JobHooks{});
}

}  // namespace purgix
