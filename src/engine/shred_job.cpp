#include "engine/shred_job.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "engine/failure_log.h"
#include "engine/overwrite_pass.h"
#include "engine/pass_writers.h"
#include "engine/release_pool.h"
#include "engine/stopwatch.h"
#include "engine/storage_warning.h"
#include "res/catalogue.h"

namespace purgix {
namespace {

using Ending = JobReport::Ending;

// At most this many left-alone files are named in the box after the summary.
constexpr std::size_t kLeftAloneShown = 20;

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
    void ShowLines(const std::string&, const std::string&) override {}
    void StepBar() override {}
    bool TakeStopRequest() override { return false; }
    void DrainMessages() override {}
};

// The progress window's file line, made for every file of every pass: the
// catalogue's text is looked up once, and a text with one "%s" and no other
// conversion is filled in place, into a line that keeps its room.
class FileLine {
public:
    FileLine() : format_(LoadString(IDS_STATUS_FILE)), at_(format_.find("%s")) {
        if (std::count(format_.begin(), format_.end(), '%') != 1) at_ = std::string::npos;
    }
    const std::string& Of(const std::string& prefix, const std::string& name) {
        if (at_ == std::string::npos) return line_ = FormatText(format_, {prefix + name});
        line_.assign(format_, 0, at_).append(prefix).append(name).append(format_, at_ + 2);
        return line_;
    }
    const std::string& last() const { return line_; }

private:
    std::string format_;
    std::size_t at_;
    std::string line_;  // keeps the last file of the pass before
};

unsigned ReasonText(LeftReason reason) {
    switch (reason) {
        case LeftReason::CouldNotOpen: return IDS_REASON_OPEN;
        case LeftReason::WriteFailed: return IDS_REASON_WRITE;
        case LeftReason::CouldNotDelete: return IDS_REASON_DELETE;
        case LeftReason::Changed: return IDS_REASON_CHANGED;
        case LeftReason::NotRegular: return IDS_REASON_NOT_REGULAR;
    }
    return IDS_REASON_OPEN;
}

std::string LeftAloneText(const std::vector<LeftAlone>& left) {
    std::string lines;
    for (std::size_t i = 0; i < left.size() && i < kLeftAloneShown; ++i) {
        if (i > 0) lines += '\n';
        lines += Format(IDS_LEFT_LINE, {left[i].path, LoadString(ReasonText(left[i].reason))});
    }
    if (left.size() > kLeftAloneShown)
        lines += '\n' + Format(IDS_LEFT_MORE, {static_cast<std::uint64_t>(left.size() - kLeftAloneShown)});
    return Format(IDS_LEFT_ALONE, {lines});
}

class ShredJob {
public:
    ShredJob(JobHost& host, FileSystem& fs, ConfirmedSet set, const JobOptions& options)
        : host_(host), fs_(fs), set_(std::move(set)), options_(options), clock_(*options.clock) {}

    JobReport Run(std::uint32_t& passes) {
        report_.targetCount = set_.targets.size();
        const std::string confirmation = Format(IDS_CONFIRM_COUNT, {report_.targetCount});
        // Raised before the boxes are shown, so that it holds also when the
        // user declines.
        if (passes < kMinimumPasses) passes = kMinimumPasses;
        if (set_.countFailure != 0) {
            // The count could not take every chosen file in: nothing is asked or touched.
            host_.ShowMessage(LoadString(set_.countFailure == EMFILE ? IDS_TOO_MANY_FOLDERS : IDS_TOO_MANY_FILES),
                              MessageButtons::Ok);
            return report_;
        }
        // Where overwriting cannot reach the old data, the person hears of it
        // first; Cancel ends the job as a declined confirmation does.
        if (WarnAboutStorage(host_, CheckStorage()) != MessageAnswer::Ok) return report_;
        if (host_.ShowMessage(confirmation, MessageButtons::OkCancel) != MessageAnswer::Ok) return report_;

        std::unique_ptr<JobProgress> window = host_.CreateProgress();
        NoProgress noWindow;
        JobProgress& progress = window ? *window : noWindow;
        progress.SetBarRange(0, static_cast<std::int64_t>(report_.targetCount * passes));
        progress.SetBarStep(1);
        const std::string stopPrompt = LoadString(IDS_CONFIRM_STOP);

        CStopwatch stopwatch(clock_);
        report_.ending = RunPasses(progress, passes, stopPrompt);
        if (report_.ending == Ending::Completed) RemoveTargets(progress);
        stopwatch.Stop();
        report_.seconds = stopwatch.ElapsedSeconds();

        host_.ShowMessage(
            Format(IDS_SUMMARY, {report_.filesDestroyed, report_.charactersWritten, report_.seconds}),
            MessageButtons::Ok);
        if (report_.ending == Ending::Completed) {
            report_.leftAlone = std::move(set_.leftAlone);  // the job ends here
            if (!report_.leftAlone.empty()) host_.ShowMessage(LeftAloneText(report_.leftAlone), MessageButtons::Ok);
        }
        return report_;  // the progress window closes here, after the boxes
    }

private:
    int FolderOf(const Target& target) const { return set_.folders[target.folder].get(); }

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
            // Names chosen with it go with it; only the others remain.
            const OtherNames* others = set_.OtherNamesOf(&target - set_.targets.data());
            const std::uint64_t chosen = 1 + (others ? others->size() : 0);
            summary.AddTarget(findings[target.folder], target.links > chosen ? target.links - chosen + 1 : 1);
        }
        return summary;
    }

    // Opens a target for this pass, unless it is held open already. A name
    // that cannot be opened, or that holds another file now, is asked about
    // once (OK goes on without it, Cancel ends the job) and left alone.
    // False when the target is not to be written this pass.
    bool OpenTarget(Target& target, bool& cancelled) {
        if (target.fd.valid()) return true;
        const int folder = FolderOf(target);
        UniqueFd fd;
        FileStatus status;
        SysError error = fs_.OpenRegularForUpdate(folder, target.name, fd, status);
        LeftReason reason = LeftReason::CouldNotOpen;
        if (error == ELOOP || error == EINVAL || (error == 0 && !(status.id == target.id))) {
            reason = LeftReason::Changed;
            if (error == 0) error = ESTALE;
        }
        if (error == 0) {
            target.fd = std::move(fd);
            target.length = status.length;
            return true;
        }
        const std::string path = set_.PathOf(target);
        LogFailure("open", path, error);
        if (host_.ShowMessage(Format(IDS_OPEN_FAILED, {path}), MessageButtons::OkCancel) !=
            MessageAnswer::Ok) {
            host_.RequestEnd();
            cancelled = true;
        }
        set_.Leave(target, reason);
        return false;
    }

    // A target whose pass did not wholly reach the device: its characters of
    // this pass are taken back, and it is left alone from now on.
    void WriteFailed(Target& target, std::uint64_t written) {
        report_.charactersWritten -= written;
        set_.Leave(target, LeftReason::WriteFailed);
    }

    // A target whose writing failed part way (already reported): what was
    // written counts and is committed as far as it goes; the part not written
    // keeps the file from being removed.
    void WritingFailed(Target& target) {
        (void)fs_.SyncData(target.fd.get());
        set_.Leave(target, LeftReason::WriteFailed);
    }

    // Takes in the small files the writer threads have written: their
    // characters are counted, a failed write is reported and leaves its
    // target alone, and the others wait for the group commit.
    void CollectWrites(GroupCommit& group) {
        for (const PassWriters::Done& done : writers_->Collect()) {
            Target& target = set_.targets[done.target];
            report_.charactersWritten += done.result.written;
            target.length = std::max(target.length, done.result.written);
            if (done.result.error != 0) {
                LogFailure("write", set_.PathOf(target), done.result.error);
                overwriter_->ReportWriteFailure(set_.PathOf(target));
                WritingFailed(target);
                continue;
            }
            group.Add({target.fd.get(), done.target, done.result.written, target.id.device, false});
        }
    }

    // Commits the files waiting in the group, the ones still being written
    // first; those the commit failed for are reported with their paths.
    // Targets that are not held across passes are closed once committed.
    void CommitGroup(GroupCommit& group) {
        CollectWrites(group);
        for (const GroupCommit::Pending& failed : group.Commit()) {
            Target& target = set_.targets[failed.target];
            LogFailure("commit", set_.PathOf(target), EIO);
            host_.ShowMessage(Format(IDS_WRITE_FAILED, {set_.PathOf(target)}), MessageButtons::Ok);
            WriteFailed(target, failed.written);
        }
        // Files opened for this pass only are closed once committed.
        for (const std::size_t index : openForTheCommit_) set_.targets[index].fd.Reset();
        openForTheCommit_.clear();
    }

    Ending RunPasses(JobProgress& progress, std::uint32_t passes, const std::string& stopPrompt) {
        // Held targets and folders take a descriptor each from their first
        // pass to the end. When not every target fits, an eighth of what is
        // free is kept for the others, opened again at every pass and
        // waiting for a commit on descriptors of their own, and the rest of
        // the targets are held.
        const std::size_t budget = DescriptorBudget();
        const std::size_t free = budget > set_.folders.size() ? budget - set_.folders.size() : 0;
        const bool allFit = set_.targets.size() < free;
        const std::size_t reopenSlots = std::max<std::size_t>(1, std::min(free / 8, options_.groupCommitLimits.maxFiles));
        const std::size_t heldCount = !options_.holdTargetsOpen ? 0
                                      : allFit                  ? set_.targets.size()
                                                                : free - std::min(free, reopenSlots);
        for (std::size_t i = 0; i < heldCount; ++i) set_.targets[i].heldOpen = true;
        GroupCommitLimits limits = options_.groupCommitLimits;
        limits.maxFiles = std::max<std::size_t>(1, std::min(limits.maxFiles, free - std::min(free, heldCount)));
        GroupCommit group(fs_, limits);
        FileOverwriter overwriter(host_, fs_, clock_);
        PassWriters writers(fs_, heldCount > 0 && options_.groupCommit ? options_.writerThreads : 0);
        writers_ = &writers;
        overwriter_ = &overwriter;
        auto lastDrain = clock_.SteadyNow();
        overwriter.SetBetweenBlocks([&] {
            const auto now = clock_.SteadyNow();
            if (now - lastDrain < options_.drainInterval) return;
            progress.DrainMessages();
            lastDrain = now;
        });

        std::string passLine;
        FileLine fileLine;
        for (std::uint64_t pass = 1; pass <= passes; ++pass) {
            passLine = Format(IDS_STATUS_PASS, {pass});
            progress.ShowLines(passLine, fileLine.last());
            for (std::size_t i = 0; i < set_.targets.size(); ++i) {
                Target& target = set_.targets[i];
                if (progress.TakeStopRequest() &&
                    host_.ShowMessage(stopPrompt, MessageButtons::YesNo) == MessageAnswer::Yes) {
                    // What was written is on the device before the summary.
                    CommitGroup(group);
                    return Ending::Stopped;
                }
                // Made writable before it is shown and opened; a failure
                // shows at the open.
                if (!target.left && !target.fd.valid() && !target.ownerWritable)
                    (void)fs_.ClearReadOnly(FolderOf(target), target.name, target.id);
                progress.ShowLines(passLine, fileLine.Of(set_.folderPrefixes[target.folder], target.name));
                progress.StepBar();
                lastDrain = clock_.SteadyNow();
                if (target.left) continue;
                bool cancelled = false;
                if (!OpenTarget(target, cancelled)) {
                    if (!cancelled) continue;
                    CommitGroup(group);
                    return Ending::Cancelled;
                }
                OverwritePass(overwriter, group, i);
            }
            // The pass is on the device before the next one begins and before
            // any name changes.
            CommitGroup(group);
        }
        return Ending::Completed;
    }

    // One pass over one open target: length + 1 letters written over it, and
    // the data committed, on its own or with the group. The length is the
    // file's at this pass: measured at the open, grown by each pass's writes.
    void OverwritePass(FileOverwriter& overwriter, GroupCommit& group, std::size_t index) {
        Target& target = set_.targets[index];
        if (target.length == 0) {  // nothing to cover; the generator is not even seeded
            if (!target.heldOpen) target.fd.Reset();
            return;
        }
        const std::uint64_t letters = target.length + 1;
        const bool grouped = options_.groupCommit && group.Takes(letters);
        if (grouped && group.Full(writers_->pendingBytes() + letters)) CommitGroup(group);
        if (grouped && target.heldOpen && writers_->threaded()) {
            // The seed is the calendar second of the file's turn, as when
            // written here; the writers hand the files over side by side.
            writers_->Submit({target.fd.get(), index, target.length,
                              static_cast<std::uint32_t>(clock_.CalendarSeconds())});
            return;
        }
        const OverwriteResult result = overwriter.WriteLetters(target.fd.get(), target.length, set_.PathOf(target));
        report_.charactersWritten += result.written;
        target.length = std::max(target.length, result.written);
        if (result.failed) {
            WritingFailed(target);
            return;
        }
        if (grouped) {
            group.Add({target.fd.get(), index, result.written, target.id.device, !target.heldOpen});
            if (!target.heldOpen) openForTheCommit_.push_back(index);
            return;
        }
        if (const SysError e = fs_.SyncData(target.fd.get())) {
            // Nothing of this pass can be said to be on the device.
            LogFailure("commit", set_.PathOf(target), e);
            overwriter.ReportWriteFailure(set_.PathOf(target));
            WriteFailed(target, result.written);
            return;
        }
        if (!target.heldOpen) target.fd.Reset();
    }

    // Renames every wholly overwritten target to the scratch name in its own
    // folder, never replacing anything there, and deletes it; a target that
    // cannot be renamed is deleted under its own name. Each step first
    // checks the name still holds the target. No stop requests are taken;
    // the window is served all the same, which a million files take seconds.
    void RemoveTargets(JobProgress& progress) {
        WaitCursor wait(host_);
        std::vector<bool> changedFolders(set_.folders.size(), false);
        ReleasePool release;
        auto lastDrain = clock_.SteadyNow();
        for (Target& target : set_.targets) {
            if (const auto now = clock_.SteadyNow(); now - lastDrain > options_.drainInterval) {
                progress.DrainMessages();
                lastDrain = now;
            }
            if (target.left) continue;
            const int folder = FolderOf(target);
            if (!HoldsTarget(folder, target.name, target)) {
                set_.Leave(target, LeftReason::Changed);
                continue;
            }
            // Held, the file's blocks are freed by the pool, side by side
            // with other files'; unheld, by the deletion itself.
            UniqueFd held = std::move(target.fd);
            if (!held.valid()) (void)fs_.HoldForRemoval(folder, target.name, held);
            SysError error = fs_.RenameNoReplace(folder, target.name, kScratchName);
            if (error == 0) {
                changedFolders[target.folder] = true;
                if (!HoldsTarget(folder, kScratchName, target)) {
                    // Someone else's file took the scratch name in between:
                    // give it back, and leave the target where it is.
                    (void)fs_.RenameNoReplace(folder, kScratchName, target.name);
                    set_.Leave(target, LeftReason::Changed);
                    continue;
                }
                error = fs_.Unlink(folder, kScratchName);
                // Left-alone targets keep their own names.
                if (error != 0) (void)fs_.RenameNoReplace(folder, kScratchName, target.name);
            } else {
                error = fs_.Unlink(folder, target.name);
            }
            if (error != 0) {
                LogFailure("delete", set_.PathOf(target), error);
                set_.Leave(target, LeftReason::CouldNotDelete);
                continue;
            }
            changedFolders[target.folder] = true;
            // Other chosen names of the same file go too, while they hold it.
            if (const OtherNames* others = set_.OtherNamesOf(&target - set_.targets.data()))
                for (const auto& [otherFolder, otherName] : *others) {
                    const int other = set_.folders[otherFolder].get();
                    if (HoldsTarget(other, otherName, target) && fs_.Unlink(other, otherName) == 0)
                        changedFolders[otherFolder] = true;
                }
            ++report_.filesDestroyed;
            if (held.valid()) release.Release(std::move(held));
        }
        // So that the names' changes reach the disk too.
        for (std::size_t i = 0; i < set_.folders.size(); ++i)
            if (changedFolders[i])
                if (const SysError e = fs_.SyncFolder(set_.folders[i].get())) LogFailure("commit", set_.FolderPath(i), e);
        // The job ends when the files' blocks are free.
        release.Finish();
    }

    bool HoldsTarget(int folder, const std::string& name, const Target& target) {
        FileStatus status;
        return fs_.StatAt(folder, name, status) == 0 && status.kind == FileKind::Regular && status.id == target.id;
    }

    JobHost& host_;
    FileSystem& fs_;
    ConfirmedSet set_;
    PassWriters* writers_ = nullptr;        // while the passes run
    std::vector<std::size_t> openForTheCommit_;  // targets open until the group's commit
    FileOverwriter* overwriter_ = nullptr;  // while the passes run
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
        set.countFailure = ENOMEM;
        return set;
    }
}

}  // namespace

JobReport ShredFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths,
                        std::uint32_t& passes, const JobOptions& options) {
    ConfirmedSet set;
    {
        WaitCursor wait(host);
        set = CountWithinMemory([&] { return CountFileListTargets(fs, paths); });
    }
    return ShredJob(host, fs, std::move(set), options).Run(passes);
}

JobReport ShredFolder(JobHost& host, FileSystem& fs, const std::string& folderPrefix, std::uint32_t& passes,
                      const JobOptions& options) {
    const std::string folderPath =
        folderPrefix.size() > 1 && folderPrefix.back() == '/' ? folderPrefix.substr(0, folderPrefix.size() - 1)
                                                              : folderPrefix;
    UniqueFd folder;
    std::vector<FolderEntry> entries;
    ConfirmedSet set;
    SysError error = 0;
    {
        WaitCursor wait(host);
        set = CountWithinMemory([&] {
            error = fs.OpenFolder(folderPath, folder);
            if (error == 0) error = fs.ListFolder(folder.get(), entries);
            return error == 0 ? CountFolderTargets(fs, std::move(folder), folderPrefix, std::move(entries))
                              : ConfirmedSet{};
        });
    }
    if (error != 0) {
        // A folder that cannot be read is said so, not taken as empty.
        LogFailure("list", folderPath, error);
        if (host.ShowMessage(Format(IDS_OPEN_FAILED, {folderPath}), MessageButtons::OkCancel) != MessageAnswer::Ok) {
            host.RequestEnd();
            return {};
        }
        // OK goes on with what could be read, if anything.
        if (!folder.valid()) return {};
        WaitCursor wait(host);
        set = CountWithinMemory(
            [&] { return CountFolderTargets(fs, std::move(folder), folderPrefix, std::move(entries)); });
    }
    return ShredJob(host, fs, std::move(set), options).Run(passes);
}

std::string FolderPrefix(const std::string& folderPath) { return folderPath + "/"; }

}  // namespace purgix
