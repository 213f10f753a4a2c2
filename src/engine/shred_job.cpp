#include "engine/shred_job.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/failure_log.h"
#include "engine/open_file_limit.h"
#include "engine/overwrite_pass.h"
#include "engine/pass_writers.h"
#include "engine/read_back_workers.h"
#include "engine/release_pool.h"
#include "engine/served_wait.h"
#include "engine/stopwatch.h"
#include "engine/storage_warning.h"

namespace purgix {
namespace {

using Ending = JobReport::Ending;

class WaitCursor {
public:
    explicit WaitCursor(JobHost& host) : host_(host) { host_.BeginWaitCursor(); }
    ~WaitCursor() { host_.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    JobHost& host_;
};

// Stands in when the host could not make a progress window: the job still
// does what the user confirmed, it just cannot be watched or stopped.
class NoProgress final : public JobProgress {
public:
    void SetBarRange(std::int64_t, std::int64_t) override {}
    void SetBarStep(std::int64_t) override {}
    void ShowPosition(const JobPosition&) override {}
    void StepBar() override {}
    bool TakeStopRequest() override { return false; }
    void DrainMessages() override {}
};

// A chosen path that cannot be opened or read is said so: the person goes
// on without it, or ends the job.
bool GoOnWithout(JobHost& host, const char* action, const std::string& path, SysError error) {
    LogFailure(action, path, error);
    return host.GoOnWithout(path);
}

// What one pass uses besides the targets: the group commit, the writer of
// large files, and the threads that write small ones. Lives as long as the
// passes.
struct PassTools {
    GroupCommit group;
    FileOverwriter overwriter;
    PassWriters writers;
};

// How the job's descriptors are shared. Held targets and folders take a
// descriptor each from their first pass to the end. When not every target
// fits, an eighth of what is free is kept for the others, opened again at
// every pass and waiting for a commit on descriptors of their own, and the
// rest of the targets are held.
struct DescriptorShare {
    std::size_t free = 0;         // what the folders leave
    std::size_t reopenSlots = 0;  // kept for the targets opened again
    std::size_t held = 0;         // targets that may be held (or pinned)
};

DescriptorShare ShareDescriptors(std::size_t folders, std::size_t targets, const GroupCommitLimits& limits) {
    DescriptorShare share;
    const std::size_t budget = DescriptorBudget();
    share.free = budget > folders ? budget - folders : 0;
    share.reopenSlots = std::max<std::size_t>(1, std::min(share.free / 8, limits.maxFiles));
    share.held = targets < share.free ? targets : share.free - std::min(share.free, share.reopenSlots);
    return share;
}

// The targets the count may pin: those that will be held, so that pins and
// held files together stay within the budget.
std::size_t PinRoom(std::size_t folders, const JobOptions& options) {
    return ShareDescriptors(folders, SIZE_MAX, options.groupCommitLimits).held;
}

class ShredJob {
public:
    ShredJob(JobHost& host, FileSystem& fs, ConfirmedSet set, std::uint32_t passes, const JobOptions& options)
        : host_(host), fs_(fs), set_(std::move(set)), options_(options), clock_(*options.clock) {
        report_.passes = std::max(passes, kMinimumPasses);
    }

    // Asks, runs the passes, removes what they wholly overwrote, and tells
    // the end, while the progress window still shows.
    JobReport Run() {
        report_.targetCount = set_.targets.size();
        if (set_.countFailure != CountFailure::None) {
            // The count could not take every chosen file in: nothing is asked or touched.
            host_.TellCountFailure(set_.countFailure);
            host_.TellEnd(report_);
            return report_;
        }
        report_.notTargets = set_.notTargets;
        // Chosen paths that will be left alone are told first; with nothing
        // left to destroy, that is all.
        if (!report_.notTargets.empty()) {
            host_.TellNotTargets(report_.notTargets, report_.targetCount > 0);
            if (report_.targetCount == 0) {
                host_.TellEnd(report_);
                return report_;
            }
        }
        // Where overwriting cannot reach the old data, the person hears of it
        // before the count; Cancel ends the job as a declined confirmation does.
        if (!WarnAboutStorage(host_, CheckStorage()) || !host_.ConfirmCount(Confirmation())) {
            host_.TellEnd(report_);
            return report_;
        }
        report_.started = true;

        std::unique_ptr<JobProgress> window = host_.CreateProgress();
        NoProgress noWindow;
        JobProgress& progress = window ? *window : noWindow;
        progress.SetBarRange(0, static_cast<std::int64_t>(report_.targetCount * report_.passes));
        progress.SetBarStep(1);

        CStopwatch stopwatch(clock_);
        progress_ = &progress;
        report_.ending = RunPasses(progress);
        if (report_.ending == Ending::Completed && options_.readBack) report_.ending = ReadBackTargets(progress);
        progress_ = nullptr;
        if (report_.ending == Ending::Completed) RemoveTargets(progress);
        stopwatch.Stop();
        report_.seconds = stopwatch.ElapsedSeconds();
        if (report_.ending == Ending::Completed) report_.leftAlone = std::move(set_.leftAlone);  // the job ends here
        host_.TellEnd(report_);
        return report_;  // the progress window closes here, after the boxes
    }

private:
    int FolderOf(const Target& target) const { return set_.folders[target.folder].get(); }

    // What the confirmation asks about.
    TargetsToConfirm Confirmation() const {
        TargetsToConfirm targets;
        targets.count = set_.targets.size();
        for (std::size_t i = 0; i < set_.targets.size() && i < targets.kPathsShown; ++i)
            targets.firstPaths.push_back(set_.PathOf(set_.targets[i]));
        return targets;
    }

    // The kinds of storage the targets lie on, one look per held folder, and
    // the targets that have names nobody chose.
    StorageSummary CheckStorage() {
        StorageSummary summary;
        if (options_.storage == nullptr || set_.targets.empty()) return summary;
        std::vector<std::vector<StorageFinding>> findings(set_.folders.size());
        std::vector<bool> checked(set_.folders.size(), false);
        for (const Target& target : set_.targets) {
            if (!checked[target.folder]) {
                findings[target.folder] = CheckFolderStorage(FolderOf(target), *options_.storage);
                checked[target.folder] = true;
            }
            // Its other names chosen in this job are removed with it: only the
            // names nobody chose stay behind, holding the overwritten data.
            const OtherNames* others = set_.OtherNamesOf(&target - set_.targets.data());
            const std::uint64_t chosen = 1 + (others ? others->size() : 0);
            summary.AddTarget(findings[target.folder], target.links > chosen ? target.links - chosen + 1 : 1,
                              set_.PathOf(target));
        }
        return summary;
    }

    // Opens a target for this pass, unless it is held open already. A name
    // that cannot be opened, or that holds another file now, is asked about
    // once (OK goes on without it, Cancel ends the job) and left alone.
    // False when the target is not to be written this pass.
    bool OpenTarget(Target& target, bool& cancelled) {
        if (target.fd.valid()) return true;
        UniqueFd fd;
        FileStatus status;
        LeftReason reason;
        const SysError error = OpenAgain(target, fd, status, reason);
        if (error == 0) {
            target.fd = std::move(fd);
            target.length = status.length;
            target.id = status.id;
            if (target.heldOpen) {
                // The open descriptor keeps the inode and its number from now on.
                target.pin.Reset();
                target.knownByState = false;
            }
            return true;
        }
        cancelled = !GoOnWithout(host_, "open", set_.PathOf(target), error);
        set_.Leave(target, reason, reason == LeftReason::Changed ? 0 : error);
        return false;
    }

    // Opens the target's name again, for a target not held open, checking
    // that it still holds the target; `reason` says why it failed.
    SysError OpenAgain(const Target& target, UniqueFd& fd, FileStatus& status, LeftReason& reason) {
        SysError error = fs_.OpenRegularForUpdate(FolderOf(target), target.name, fd, status);
        reason = LeftReason::CouldNotOpen;
        if (error == ELOOP || error == EINVAL || (error == 0 && !IsTheTarget(status, target))) {
            reason = LeftReason::Changed;
            if (error == 0) error = ESTALE;
        }
        return error;
    }

    // A target whose pass did not wholly reach the device: its characters of
    // this pass are taken back, and it is left alone from now on.
    void WriteFailed(Target& target, std::uint64_t written, SysError error) {
        report_.charactersWritten -= written;
        set_.Leave(target, LeftReason::WriteFailed, error);
    }

    // What a pass left of a target, written `written` characters over it
    // and last modified at `modified` (0 where it could not be looked at):
    // the file must still be so when it is removed.
    static void NotePassLeft(Target& target, std::uint64_t written, std::int64_t modified) {
        target.length = std::max(target.length, written);
        target.lengthLeft = target.length;
        target.modifiedLeft = modified;
    }

    // A target whose writing failed part way (already reported): what was
    // written counts and is committed as far as it goes; the part not written
    // keeps the file from being removed.
    void WritingFailed(Target& target, SysError error, std::uint64_t written) {
        (void)CommitFile(target.fd.get(), written);
        set_.Leave(target, LeftReason::WriteFailed, error);
    }

    // While one file is written or a commit runs: serves the windows at most
    // every drainInterval and takes the stop request there, so that a click
    // is answered within that time whatever the size of the file. False once
    // the person confirmed stopping.
    bool ServeWindows() {
        if (progress_ == nullptr) return !stopConfirmed_;
        if (clock_.SteadyNow() - lastDrain_ < options_.drainInterval) return !stopConfirmed_;
        progress_->DrainMessages();
        if (!stopConfirmed_ && progress_->TakeStopRequest() && host_.ConfirmStop()) stopConfirmed_ = true;
        lastDrain_ = clock_.SteadyNow();
        return !stopConfirmed_;
    }

    // Runs `work` (a commit, or waiting for the writers) on a thread of its
    // own while this one serves the windows.
    void WhileServing(const std::function<void()>& work) {
        WaitServing(
            work, [this] { ServeWindows(); }, options_.drainInterval);
    }

    // Commits one file's data; what took more than one block may take long
    // and is committed while the windows are served (for one block, starting
    // a thread would cost more than the wait).
    SysError CommitFile(int fd, std::uint64_t written) {
        if (written <= kOverwriteBlockSize) return fs_.SyncData(fd);
        SysError error = 0;
        WhileServing([&] { error = fs_.SyncData(fd); });
        return error;
    }

    // Takes in the small files the writer threads have written: their
    // characters are counted, a failed write is reported and leaves its
    // target alone, and the others wait for the group commit.
    void CollectWrites(PassTools& tools) {
        std::vector<PassWriters::Done> written;
        if (tools.writers.pendingBytes() > 0) WhileServing([&] { written = tools.writers.Collect(); });
        for (const PassWriters::Done& done : written) {
            Target& target = set_.targets[done.target];
            report_.charactersWritten += done.result.written;
            target.length = done.length;
            NotePassLeft(target, done.result.written, done.modified);
            target.lastPass.count = done.result.written;
            if (done.result.error != 0) {
                LogFailure("write", set_.PathOf(target), done.result.error);
                host_.TellWriteFailure(set_.PathOf(target));
                WritingFailed(target, done.result.error, done.result.written);
                continue;
            }
            tools.group.Add({target.fd.get(), done.target, done.result.written, target.id.device, false});
        }
    }

    // Commits the files waiting in the group, the ones still being written
    // first; those the commit failed for are reported with their paths.
    // Targets that are not held across passes are closed once committed.
    void CommitGroup(PassTools& tools) {
        CollectWrites(tools);
        std::vector<GroupCommit::Pending> failures;
        if (tools.group.pending() > 0) WhileServing([&] { failures = tools.group.Commit(); });
        for (const GroupCommit::Pending& failed : failures) {
            Target& target = set_.targets[failed.target];
            LogFailure("commit", set_.PathOf(target), failed.error);
            host_.TellWriteFailure(set_.PathOf(target));
            WriteFailed(target, failed.written, failed.error);
        }
        // Files opened for this pass only are closed once committed.
        for (const std::size_t index : openForTheCommit_) set_.targets[index].fd.Reset();
        openForTheCommit_.clear();
    }

    Ending RunPasses(JobProgress& progress) {
        const DescriptorShare share =
            ShareDescriptors(set_.folders.size(), set_.targets.size(), options_.groupCommitLimits);
        const std::size_t heldCount = options_.holdTargetsOpen ? share.held : 0;
        for (std::size_t i = 0; i < heldCount; ++i) set_.targets[i].heldOpen = true;
        // Pins of targets that are not held keep their descriptors too.
        std::size_t taken = heldCount;
        for (std::size_t i = heldCount; i < set_.targets.size(); ++i) taken += set_.targets[i].pin.valid();
        releaseRoom_ = std::max<std::size_t>(1, std::min<std::size_t>(64, share.free - std::min(share.free, taken)));
        GroupCommitLimits limits = options_.groupCommitLimits;
        limits.maxFiles = std::max<std::size_t>(1, std::min(limits.maxFiles, share.free - std::min(share.free, taken)));
        PassTools tools{GroupCommit(fs_, limits), FileOverwriter(host_, fs_, clock_),
                        PassWriters(fs_, heldCount > 0 && options_.groupCommit ? options_.writerThreads : 0)};
        lastDrain_ = clock_.SteadyNow();
        tools.overwriter.SetBetweenBlocks([this] { return ServeWindows(); });

        JobPosition& position = position_;  // a new pass keeps the last file of the pass before
        for (std::uint64_t pass = 1; pass <= report_.passes; ++pass) {
            lastPass_ = pass == report_.passes;
            position.pass = pass;
            progress.ShowPosition(position);
            for (std::size_t i = 0; i < set_.targets.size(); ++i) {
                Target& target = set_.targets[i];
                // Yes may also have come while the file before was written
                // or committed.
                if (stopConfirmed_ || (progress.TakeStopRequest() && host_.ConfirmStop())) {
                    // What was written is on the device before the summary.
                    CommitGroup(tools);
                    return Ending::Stopped;
                }
                // A read-only target is made writable before it is shown
                // and opened; if that fails, the open fails and says so.
                if (!target.left && !target.fd.valid() && !target.ownerWritable)
                    (void)fs_.ClearReadOnly(FolderOf(target), target.name, target.id);
                shownFile_.assign(set_.folderPrefixes[target.folder]).append(target.name);
                position.file = shownFile_;
                progress.ShowPosition(position);
                progress.StepBar();
                lastDrain_ = clock_.SteadyNow();
                if (target.left) continue;
                bool cancelled = false;
                const bool opened = !target.fd.valid();  // and looked at, for this pass
                if (!OpenTarget(target, cancelled)) {
                    if (!cancelled) continue;
                    CommitGroup(tools);
                    return Ending::Cancelled;
                }
                OverwritePass(tools, i, opened);
            }
            // The pass is on the device before the next one begins and before
            // any name changes.
            CommitGroup(tools);
            if (stopConfirmed_) return Ending::Stopped;
        }
        return Ending::Completed;
    }

    // One pass over one open target: length + 1 letters written over it, and
    // the data committed, on its own or with the group. The length is the
    // file's at this pass, also when another program is writing it: looked
    // at on the held descriptor (by the writer thread that writes it), or at
    // the open when the target was `opened` for this pass: one look a pass.
    void OverwritePass(PassTools& tools, std::size_t index, bool opened) {
        Target& target = set_.targets[index];
        // Small held files, as last seen, go to the writer threads.
        const bool toWriters = target.heldOpen && tools.writers.threaded() && options_.groupCommit &&
                               target.length > 0 && tools.group.Takes(target.length + 1);
        if (target.heldOpen && !toWriters && !opened) {
            FileStatus now;
            if (const SysError e = fs_.StatOpen(target.fd.get(), now)) {
                LogFailure("look at", set_.PathOf(target), e);
                set_.Leave(target, LeftReason::WriteFailed, e);
                return;
            }
            target.length = now.length;
        }
        if (target.length == 0) {  // nothing to cover; the generator is not even seeded
            target.lastPass = {};
            if (!target.heldOpen) target.fd.Reset();
            return;
        }
        const std::uint64_t letters = target.length + 1;
        bool grouped = options_.groupCommit && tools.group.Takes(letters);
        if (grouped && tools.group.Full(tools.writers.pendingBytes() + letters)) {
            CommitGroup(tools);
            if (stopConfirmed_) return;  // Yes while that commit ran: this target waits
        }
        if (toWriters) {
            // The seed is the calendar second of the file's turn, as when
            // written here; the writers hand the files over side by side.
            target.lastPass = {static_cast<std::uint32_t>(clock_.CalendarSeconds()), 0};
            tools.writers.Submit({target.fd.get(), index, target.length, target.lastPass.seed, lastPass_, !opened});
            return;
        }
        const OverwriteResult result =
            tools.overwriter.WriteLetters(target.fd.get(), target.length, set_.PathOf(target));
        report_.charactersWritten += result.written;
        // What the pass left is looked at where it is compared: after the
        // last pass, and at every pass where the file is known by its state.
        target.lastPass = {result.seed, result.written};
        FileStatus now;
        const bool look = lastPass_ || target.knownByState;
        NotePassLeft(target, result.written, look && fs_.StatOpen(target.fd.get(), now) == 0 ? now.modified : 0);
        if (result.error != 0) {
            WritingFailed(target, result.error, result.written);
            return;
        }
        // Stopped part way: only what was written is committed, on its own;
        // the rest of the job ends at the next target.
        if (result.stopped) grouped = false;
        if (grouped) {
            tools.group.Add({target.fd.get(), index, result.written, target.id.device, !target.heldOpen});
            if (!target.heldOpen) openForTheCommit_.push_back(index);
            return;
        }
        if (const SysError e = CommitFile(target.fd.get(), result.written)) {
            // Nothing of this pass can be said to be on the device.
            LogFailure("commit", set_.PathOf(target), e);
            host_.TellWriteFailure(set_.PathOf(target));
            WriteFailed(target, result.written, e);
            return;
        }
        if (!target.heldOpen) target.fd.Reset();
    }

    // Reads every target's last pass back from the device, before any name
    // changes; a target whose device does not give it back is left alone.
    // The targets are visited in order, as in a pass: the stop question is
    // taken before each (and between the blocks of a large one), its path
    // shown, and it is read here, or on a thread that has read the small held
    // files ahead. The bar stays where the passes left it.
    Ending ReadBackTargets(JobProgress& progress) {
        position_.stage = JobPosition::Stage::ReadBack;
        progress.ShowPosition(position_);
        std::vector<ReadBackWorkers::Work> ahead;
        std::vector<bool> readAhead(set_.targets.size(), false);
        for (std::size_t i = 0; i < set_.targets.size(); ++i) {
            const Target& target = set_.targets[i];
            if (target.left || !target.fd.valid() || target.lastPass.count == 0 ||
                target.lastPass.count >= options_.groupCommitLimits.fileBytesBelow)
                continue;
            ahead.push_back({target.fd.get(), target.lastPass});
            readAhead[i] = true;
        }
        ReadBackWorkers workers(fs_, std::move(ahead), options_.readBackThreads);
        auto lastLook = clock_.SteadyNow();
        bool stopped = false;
        const auto stopAnswered = [&] {
            lastLook = clock_.SteadyNow();
            stopped = progress.TakeStopRequest() && host_.ConfirmStop();
            return stopped;
        };
        const std::function<bool()> betweenBlocks = [&] {
            return clock_.SteadyNow() - lastLook < options_.drainInterval || !stopAnswered();
        };
        ReadBackBuffers buffers;
        std::vector<ReadBackResult> results(set_.targets.size());
        std::size_t position = 0;  // in the files read ahead
        for (std::size_t i = 0; i < set_.targets.size(); ++i) {
            Target& target = set_.targets[i];
            if (target.left || target.lastPass.count == 0) continue;
            if (stopAnswered()) return Ending::Stopped;
            shownFile_.assign(set_.folderPrefixes[target.folder]).append(target.name);
            position_.file = shownFile_;
            progress.ShowPosition(position_);
            results[i] = readAhead[i] ? workers.Result(position++) : ReadBackTarget(target, buffers, betweenBlocks);
            if (stopped) return Ending::Stopped;
        }
        for (std::size_t i = 0; i < set_.targets.size(); ++i) JudgeReadBack(set_.targets[i], results[i]);
        return Ending::Completed;
    }

    // Reads one target back on this thread, opening it again when it is not
    // held; a name that holds another file now leaves it alone at once.
    ReadBackResult ReadBackTarget(Target& target, ReadBackBuffers& buffers,
                                  const std::function<bool()>& betweenBlocks) {
        if (target.fd.valid()) return ReadBackLetters(fs_, target.fd.get(), target.lastPass, buffers, betweenBlocks);
        UniqueFd fd;
        FileStatus status;
        LeftReason reason;
        if (const SysError error = OpenAgain(target, fd, status, reason)) {
            if (reason != LeftReason::Changed) return {ReadBackResult::Outcome::Failed, 0, error};
            LogFailure("open", set_.PathOf(target), error);
            set_.Leave(target, reason);
            return {};
        }
        return ReadBackLetters(fs_, fd.get(), target.lastPass, buffers, betweenBlocks);
    }

    // A target that did not read back: one that someone changed since its
    // last pass is left as changed; otherwise the device lost the pass: the
    // cause goes to standard error, the last pass's characters are taken
    // back (they are not on the device), and the target is left alone.
    void JudgeReadBack(Target& target, const ReadBackResult& result) {
        if (result.outcome == ReadBackResult::Outcome::Matches || result.outcome == ReadBackResult::Outcome::Abandoned)
            return;
        if (!Unchanged(FolderOf(target), target.name, target)) {
            set_.Leave(target, LeftReason::Changed);
            return;
        }
        switch (result.outcome) {
            case ReadBackResult::Outcome::Matches:
            case ReadBackResult::Outcome::Abandoned: return;
            case ReadBackResult::Outcome::Differs:
                LogFailure("read back", set_.PathOf(target),
                           "the device gives other bytes from offset " + std::to_string(result.offset));
                break;
            case ReadBackResult::Outcome::Failed: LogFailure("read back", set_.PathOf(target), result.error); break;
        }
        report_.charactersWritten -= target.lastPass.count;
        set_.Leave(target, LeftReason::ReadBack, result.outcome == ReadBackResult::Outcome::Failed ? result.error : 0);
    }

    // Renames every wholly overwritten target to the scratch name in its own
    // folder, never replacing anything there, and deletes it; a target that
    // cannot be renamed is deleted under its own name. Each step first
    // checks the name still holds the target as its last pass left it. A
    // deletion counts once its folders' commit succeeded. No stop requests
    // are taken; the window is served all the same, which a million files
    // take seconds.
    void RemoveTargets(JobProgress& progress) {
        WaitCursor wait(host_);
        auto lastDrain = clock_.SteadyNow();
        std::vector<bool> changedFolders(set_.folders.size(), false);
        // The targets deleted; for the few with other chosen names, the
        // other folders whose names went too.
        std::vector<std::size_t> deleted;
        std::unordered_map<std::size_t, std::vector<std::size_t>> otherFolders;
        ReleasePool release(std::min(options_.releaseThreads, set_.targets.size()), releaseRoom_);
        for (std::size_t index = 0; index < set_.targets.size(); ++index) {
            Target& target = set_.targets[index];
            if (const auto now = clock_.SteadyNow(); now - lastDrain > options_.drainInterval) {
                progress.DrainMessages();
                lastDrain = now;
            }
            if (target.left) continue;
            const int folder = FolderOf(target);
            if (!Unchanged(folder, target.name, target)) {
                set_.Leave(target, LeftReason::Changed);
                continue;
            }
            // A file still held open, or pinned, has its blocks freed by the
            // release pool, alongside other files; any other, by the deletion.
            UniqueFd held = target.fd.valid() ? std::move(target.fd) : std::move(target.pin);
            if (!held.valid()) (void)fs_.HoldForRemoval(folder, target.name, held);
            SysError error = fs_.RenameNoReplace(folder, target.name, kScratchName);
            if (error == 0) {
                changedFolders[target.folder] = true;
                if (!Unchanged(folder, kScratchName, target)) {
                    // Someone else's file took the scratch name in between:
                    // give it back, and leave the target where it is.
                    GiveNameBack(target);
                    set_.Leave(target, LeftReason::Changed);
                    continue;
                }
                error = fs_.Unlink(folder, kScratchName);
                // Left-alone targets keep their own names.
                if (error != 0) GiveNameBack(target);
            } else {
                error = fs_.Unlink(folder, target.name);
            }
            if (error != 0) {
                LogFailure("delete", set_.PathOf(target), error);
                set_.Leave(target, LeftReason::CouldNotDelete, error);
                continue;
            }
            changedFolders[target.folder] = true;
            // Other chosen names of the same file go too, while they hold it.
            const OtherNames* others = set_.OtherNamesOf(&target - set_.targets.data());
            for (const auto& [otherFolder, otherName] : others ? *others : OtherNames{}) {
                const int other = set_.folders[otherFolder].get();
                if (Unchanged(other, otherName, target) && fs_.Unlink(other, otherName) == 0) {
                    changedFolders[otherFolder] = true;
                    otherFolders[index].push_back(otherFolder);
                }
            }
            deleted.push_back(index);
            if (held.valid()) release.Release(std::move(held));
        }
        // So that the names' changes reach the disk too. Where that fails,
        // the names may come back: those files are not said to be destroyed.
        std::vector<SysError> uncommitted(set_.folders.size(), 0);  // why a folder's commit failed
        for (std::size_t i = 0; i < set_.folders.size(); ++i)
            if (changedFolders[i])
                if (const SysError e = fs_.SyncFolder(set_.folders[i].get())) {
                    LogFailure("commit", set_.FolderPath(i), e);
                    uncommitted[i] = e;
                }
        for (const std::size_t index : deleted) {
            Target& target = set_.targets[index];
            SysError failed = uncommitted[target.folder];
            if (const auto others = otherFolders.find(index); failed == 0 && others != otherFolders.end())
                for (const std::size_t f : others->second)
                    if ((failed = uncommitted[f]) != 0) break;
            if (failed != 0) set_.Leave(target, LeftReason::NotCommitted, failed);
            else ++report_.filesDestroyed;
        }
        // The job ends when the files' blocks are free.
        release.Finish();
    }

    // Renames the scratch name back to the target's own. Where that fails,
    // the target is known, and named, by the name it really has.
    void GiveNameBack(Target& target) {
        const SysError e = fs_.RenameNoReplace(FolderOf(target), kScratchName, target.name);
        if (e == 0) return;
        LogFailure("rename back", set_.folderPrefixes[target.folder] + kScratchName, e);
        target.name = kScratchName;
    }

    // Whether `name` of `folder` still holds the target, as its last pass left it.
    bool Unchanged(int folder, const std::string& name, const Target& target) {
        FileStatus status;
        return fs_.StatAt(folder, name, status) == 0 && IsTheTarget(status, target) &&
               status.length == target.lengthLeft && status.modified == target.modifiedLeft;
    }

    // Whether what a name shows is the target: its file, by device and inode
    // or, where inode numbers do not last and no pin kept them, by its state.
    static bool IsTheTarget(const FileStatus& status, const Target& target) {
        if (status.kind != FileKind::Regular || status.mountRoot) return false;
        if (status.id == target.id) return true;
        return target.knownByState && status.id.device == target.id.device && status.length == target.lengthLeft &&
               status.modified == target.modifiedLeft;
    }

    JobHost& host_;
    FileSystem& fs_;
    ConfirmedSet set_;
    JobPosition position_;                       // as the progress window last showed it
    std::vector<std::size_t> openForTheCommit_;  // targets open until the group's commit
    // The path of the file shown last, made again for each file in the same
    // room; the window reads it until the job ends.
    std::string shownFile_;
    std::size_t releaseRoom_ = 64;                     // descriptors the removal's pool may keep open
    bool lastPass_ = false;                            // the pass under way is the last
    JobProgress* progress_ = nullptr;                  // while the passes run
    std::chrono::steady_clock::time_point lastDrain_;  // when the windows were last served
    bool stopConfirmed_ = false;                       // Yes to the stop question
    const JobOptions& options_;
    const Clock& clock_;
    JobReport report_;
};

// Runs a count; one that runs out of memory gives a set that says so, and
// the job ends there.
template <typename Count>
ConfirmedSet CountWithinMemory(Count count) {
    try {
        return count();
    } catch (const std::bad_alloc&) {
        ConfirmedSet set;
        set.countFailure = CountFailure::OutOfMemory;
        return set;
    }
}

}  // namespace

JobReport ShredFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths, std::uint32_t passes,
                        const JobOptions& options) {
    ConfirmedSet set;
    {
        WaitCursor wait(host);
        std::set<std::string> folders;
        for (const std::string& path : paths) folders.insert(FolderOf(path));
        set = CountWithinMemory([&] { return ConfirmedSetOfFileList(fs, paths, PinRoom(folders.size(), options)); });
    }
    return ShredJob(host, fs, std::move(set), passes, options).Run();
}

JobReport ShredFolder(JobHost& host, FileSystem& fs, const std::string& folderPath, std::uint32_t passes,
                      const JobOptions& options) {
    // Targets are shown as the folder's path, one "/", and their names.
    const std::string folderPrefix = folderPath + "/";
    UniqueFd folder;
    std::vector<FolderEntry> entries;
    ConfirmedSet set;
    SysError error = 0;
    {
        WaitCursor wait(host);
        set = CountWithinMemory([&] {
            error = fs.OpenFolder(folderPath, folder);
            if (error == 0) error = fs.ListFolder(folder.get(), entries);
            return error == 0 ? ConfirmedSetOfFolder(fs, std::move(folder), folderPrefix, std::move(entries),
                                                     PinRoom(1, options))
                              : ConfirmedSet{};
        });
    }
    if (error != 0) {
        // A folder that cannot be read is said so, not taken as empty; OK
        // goes on with what could be read, if anything.
        JobReport unread;
        unread.passes = std::max(passes, kMinimumPasses);
        if (!GoOnWithout(host, "list", folderPath, error)) unread.ending = JobReport::Ending::Cancelled;
        if (unread.ending == JobReport::Ending::Cancelled || !folder.valid()) {
            host.TellEnd(unread);
            return unread;
        }
        WaitCursor wait(host);
        set = CountWithinMemory([&] {
            return ConfirmedSetOfFolder(fs, std::move(folder), folderPrefix, std::move(entries), PinRoom(1, options));
        });
    }
    return ShredJob(host, fs, std::move(set), passes, options).Run();
}

}  // namespace purgix
