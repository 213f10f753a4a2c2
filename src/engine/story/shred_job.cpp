#include "engine/api/shred_job.h"

#include "engine/confirm/protected_folders.h"
#include "engine/sys/open_file_limit.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "engine/job/counted_set.h"
#include "engine/passes/descriptor_share.h"
#include "engine/util/failure_log.h"
#include "engine/beyond/fat_entries.h"
#include "engine/removal/freed_ranges.h"
#include "engine/beyond/trim.h"
#include "engine/confirm/job_before_confirmation.h"
#include "engine/job/job_context.h"
#include "engine/passes/job_passes.h"
#include "engine/read_back/job_read_back.h"
#include "engine/removal/job_removal.h"
#include "engine/job/window_pacing.h"
#include "engine/beyond/journal_erase.h"
#include "engine/story/job_entry.h"
#include "engine/story/leftovers_job.h"
#include "engine/util/job_threads.h"
#include "engine/util/stopwatch.h"
#include "engine/confirm/storage_warning.h"
#include "engine/job/target_watch.h"

namespace purgix {
namespace {

using Ending = JobReport::Ending;

// One job: it counts, asks, runs the passes and the read back, removes
// what they wholly overwrote, and tells the end, at one place, while the
// progress window still shows.
class ShredJob {
public:
    // `freedInto`: the running job's record of freed ranges, for a job run
    // inside it (null for any other).
    ShredJob(JobHost& host, FileSystem& fs, std::uint32_t passes, const JobOptions& options, const JobHooks& hooks,
             FreedRanges* freedInto = nullptr)
        : freedInto_(freedInto), job_{host, fs, set_, options, hooks, report_, &freed_, &threads_} {
        report_.passes = std::max(passes, kMinimumPasses);
        if (!options.tellFreedBlocks) job_.freed = nullptr;
        else if (freedInto_ != nullptr) job_.freed = freedInto_;
    }
    ShredJob(const ShredJob&) = delete;
    ShredJob& operator=(const ShredJob&) = delete;

    // `count` fills the set, or returns false where the job ends before
    // there is one (having said why, the report saying how it ended), on
    // the job's `threads` where it takes any.
    using Count = std::function<bool(CountedSet& set, JobReport& report, JobThreads& threads)>;

    // The one end of every job: told once, whichever way it went.
    JobReport Run(const Count& count) {
        if (count(set_, report_, threads_)) RunOnTheSet();
        job_.host.TellEnd(report_);
        window_.reset();  // the progress window closes here, after the boxes
        return report_;
    }

private:
    // What is told before the confirmation, the confirmation, then the
    // phases and what goes beyond the files; it returns wherever the job
    // ends.
    void RunOnTheSet() {
        JobHost& host = job_.host;
        report_.targetCount = set_.targets.size();
        if (set_.countFailure != CountFailure::None) {
            // The count could not take every chosen file in: nothing is asked or touched.
            host.TellCountFailure(set_.countFailure);
            return;
        }
        report_.notTargets = set_.notTargets;
        // Chosen paths that will be left alone are told first; with nothing
        // left to destroy, that is all.
        if (!report_.notTargets.empty()) {
            host.TellNotTargets(report_.notTargets, report_.targetCount > 0);
            if (report_.targetCount == 0) return;
        }
        // Where overwriting cannot reach the old data, the person hears of it
        // before the count; Cancel ends the job as a declined confirmation does.
        if (!WarnAboutStorage(host, CheckTargetsStorage(job_, set_))) return;
        const TargetsToConfirm confirmation = ConfirmationOf(job_, set_);
        if (!host.ConfirmCount(confirmation)) return;
        report_.started = true;

        WindowPacing& window = window_.emplace(host, job_.options, threads_);
        window.SetBarSteps(static_cast<std::int64_t>(report_.targetCount * report_.passes));
        window.SetJobSize(report_.passes, report_.targetCount, LettersOfThePasses(confirmation), job_.options.readBack);
        Stopwatch stopwatch(*job_.options.clock);
        try {
            report_.ending = RunPhases(window);
        } catch (const std::bad_alloc&) {
            // Out of memory, on this thread or on a worker's: the job ends
            // here as after any failure, what is still on the disk named.
            LeaveEveryTarget(ENOMEM);
            report_.ending = Ending::Completed;
        }
        stopwatch.Stop();
        report_.seconds = stopwatch.ElapsedSeconds();
        if (report_.ending == Ending::Completed) report_.leftAlone = std::move(set_.leftAlone);  // the job ends here
        if (report_.ending == Ending::Stopped || report_.ending == Ending::Cancelled) report_.stopStates = StopStates();
        if (report_.ending == Ending::Completed) {
            const std::vector<std::string> others =
                leftovers_ ? leftovers_->Finish(report_) : std::vector<std::string>{};
            if (job_.options.journals)
                EraseJournals(
                    [&host](const std::vector<JournalPlace>& places) { return host.ConfirmJournalErase(places); },
                    job_.fs, ChangedJournals(job_.fs, ChangedFolders(others), inlineFolders_), job_.options, job_.hooks,
                    [&window] { window.ServeWhileRemoving(); }, report_);
            if (freedInto_ == nullptr)
                TrimFreedRanges(
                    job_.fs, freed_, job_.options, job_.hooks, [&window] { window.ServeWhileRemoving(); }, report_);
            WriteOverFatNames(
                job_.fs, set_, job_.options, [&window] { window.ServeWhileRemoving(); }, report_);
        }
    }

    // The letters the passes write: each file's data at every pass, and as
    // every pass writes one letter past the end the last one left, the file
    // grows by one at each (1 + 2 + ... + passes) where it is not empty.
    std::uint64_t LettersOfThePasses(const TargetsToConfirm& confirmation) const {
        std::uint64_t nonEmpty = 0;
        for (const Target& target : set_.targets) nonEmpty += target.expectedLength > 0 ? 1 : 0;
        const std::uint64_t passes = report_.passes;
        return passes * confirmation.total.data + nonEmpty * (passes * (passes + 1) / 2);
    }

    // The folders whose entries the job removed: those of the destroyed
    // targets, and `others` (opened here, held until the next call).
    std::vector<int> ChangedFolders(const std::vector<std::string>& others) {
        std::vector<int> folders;
        std::vector<bool> changed(set_.folders.size(), false);
        for (const Target& target : set_.targets)
            if (target.IsDestroyed() && !changed[target.folder]) {
                changed[target.folder] = true;
                folders.push_back(set_.folders[target.folder].get());
            }
        otherFolders_.clear();
        for (const std::string& path : others) {
            UniqueFd folder;
            if (job_.fs.OpenFolder(path, folder) == 0) {
                folders.push_back(folder.get());
                otherFolders_.push_back(std::move(folder));
            }
        }
        return folders;
    }

    // What a stop left of each target still on the disk (those left alone
    // were told when it happened): a target the first pass had not reached
    // holds its old data; the one it was writing, part of it; the others
    // were overwritten once or more (after the passes, as the read back
    // stops, all of them).
    JobReport::StopStates StopStates() const {
        JobReport::StopStates states;
        for (std::size_t i = 0; i < set_.targets.size(); ++i) {
            const Target& target = set_.targets[i];
            if (target.IsLeftAlone()) continue;
            using State = JobReport::StopStates::State;
            State state = reached_.pass > 1 || i < reached_.next ? State::Overwritten : State::NotReached;
            if (reached_.pass == 1 && i == reached_.partly) state = State::PartlyWritten;
            states.Add(state, set_.PathOf(target));
        }
        return states;
    }

    // The passes, the read back and the removal, each while the one before
    // completed.
    Ending RunPhases(WindowPacing& window) {
        const JobDescriptors descriptors =
            PlanDescriptors(set_, job_.options.holdTargetsOpen, job_.options.groupCommitLimits);
        // Before the writer threads start.
        GrowDescriptorTable(descriptors.atOnce());
        // GTK's list, which may hold thousands of entries, is read and
        // parsed on one of the job's threads while the passes run (only
        // read: nothing touches it before the removal).
        recentList_ = std::make_unique<RecentListAhead>(job_.fs, job_.options, set_, threads_);
        Ending ending = Ending::Completed;
        {
            // Its threads go back to the job's as the passes end, for the
            // read back and the removal to take.
            JobPasses passes(job_, window, descriptors);
            ending = passes.Run();
            reached_ = passes.WhereTheyEnded();
        }
        if (ending != Ending::Completed) return ending;
        // From here on, what another program does to a target is heard.
        TargetWatch watch(job_.fs, WatchedFolders());
        for (std::size_t i = 0; i < set_.folders.size(); ++i)
            if (const SysError e = watch.WatchFailure(i)) LogFailure("watch", set_.FolderPath(i), e);
        if (job_.options.readBack) {
            const Clock& clock = *job_.options.clock;
            const auto start = clock.SteadyNow();
            ending = JobReadBack(job_, window, watch).Run();
            report_.readBackSeconds = std::chrono::duration<double>(clock.SteadyNow() - start).count();
        }
        if (ending == Ending::Completed) {
            // What the targets left elsewhere goes as they go; its freed
            // blocks are told with the targets'.
            leftovers_.emplace(job_.host, job_.fs, set_, report_.passes, job_.options, job_.hooks,
                               freedInto_ != nullptr ? *freedInto_ : freed_, recentList_.get());
            JobRemoval removal(job_, window, descriptors.releaseRoom, watch, &*leftovers_);
            removal.Run();
            for (std::size_t i = 0; i < set_.folders.size(); ++i)
                if (removal.InlineFolders()[i] != 0) inlineFolders_.push_back(set_.folders[i].get());
        }
        report_.changesUnheard = watch.LostEvents();
        return ending;
    }

    // Every target not ended yet is left alone, with the system's `error`:
    // deleted ones whose folders were not committed are named too, as their
    // names may come back.
    void LeaveEveryTarget(SysError error) {
        for (Target& target : set_.targets) set_.Leave(target, LeftReason::WriteFailed, error);
    }

    // The targets' folders, for the watch.
    std::vector<int> WatchedFolders() const {
        std::vector<int> folders;
        for (const UniqueFd& folder : set_.folders) folders.push_back(folder.get());
        return folders;
    }

    FreedRanges* const freedInto_;
    // First, so that its threads end after every phase that used them.
    JobThreads threads_;
    CountedSet set_;
    std::vector<UniqueFd> otherFolders_;  // see ChangedFolders
    std::vector<int> inlineFolders_;      // held folders where a destroyed file had its data in its inode
    std::optional<WindowPacing> window_;  // from the confirmation to the end
    JobReport report_;
    FreedRanges freed_;                            // see TrimFreedRanges
    JobContext job_;                               // refers to the three above
    JobPasses::Reached reached_;                   // how far the passes went
    std::optional<LeftoversJob> leftovers_;        // from the removal on
    std::unique_ptr<RecentListAhead> recentList_;  // read from the start, taken by the leftovers
};

// Runs a count; one that runs out of memory gives a set that says so, and
// the job ends there.
template <typename Count>
CountedSet CountWithinMemory(Count count) {
    try {
        return count();
    } catch (const std::bad_alloc&) {
        CountedSet set;
        set.countFailure = CountFailure::OutOfMemory;
        return set;
    }
}

// The count of a file-list job: each chosen file looked at, its folder held.
ShredJob::Count CountOfFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths,
                                const JobOptions& options) {
    return [&host, &fs, &paths, &options](CountedSet& set, JobReport&, JobThreads&) {
        WaitCursor wait(host);
        std::set<std::string> folders;
        for (const std::string& path : paths) folders.insert(FolderOf(path));
        set = CountWithinMemory(
            [&] { return CountedSetOfFileList(fs, paths, PinRoom(folders.size(), options.groupCommitLimits)); });
        return true;
    };
}

}  // namespace

JobReport ShredFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths, std::uint32_t passes,
                        const JobOptions& options) {
    return ShredFileList(host, fs, paths, passes, options, JobHooks{});
}

JobReport ShredFolder(JobHost& host, FileSystem& fs, const std::string& folderPath, std::uint32_t passes,
                      const JobOptions& options) {
    return ShredFolder(host, fs, folderPath, passes, options, JobHooks{});
}

JobReport ShredFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths, std::uint32_t passes,
                        const JobOptions& options, const JobHooks& hooks) {
    return ShredJob(host, fs, passes, options, hooks).Run(CountOfFileList(host, fs, paths, options));
}

JobReport ShredInsideAJob(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths, std::uint32_t passes,
                          const JobOptions& options, const JobHooks& hooks, FreedRanges& freedInto) {
    return ShredJob(host, fs, passes, options, hooks, &freedInto).Run(CountOfFileList(host, fs, paths, options));
}

JobReport ShredFolder(JobHost& host, FileSystem& fs, const std::string& folderPath, std::uint32_t passes,
                      const JobOptions& options, const JobHooks& hooks) {
    return ShredJob(host, fs, passes, options, hooks).Run([&](CountedSet& set, JobReport& report, JobThreads& threads) {
        // Targets are shown as the folder's path, one "/", and their names.
        const std::string folderPrefix = folderPath + "/";
        UniqueFd folder;
        std::vector<FolderEntry> entries;
        // The folders no one shreds whole are refused before anything is
        // opened (a protected folder the person may not read is refused, not
        // reported unreadable), and again once held, in case its path
        // changed meanwhile.
        std::optional<ProtectedFolders> ofThisSystem;
        const ProtectedFolders* protectedFolders = nullptr;
        if (options.preserveRoot)
            protectedFolders = options.protectedFolders != nullptr
                                   ? options.protectedFolders
                                   : &ofThisSystem.emplace(ProtectedFolders::OfThisSystem(fs));
        bool isProtected = protectedFolders != nullptr && protectedFolders->ProtectsPath(folderPath);
        SysError error = 0;
        if (!isProtected) {
            error = fs.OpenFolder(folderPath, folder);
            isProtected = error == 0 && protectedFolders != nullptr && protectedFolders->Protects(folder.get());
        }
        if (isProtected) {
            host.TellProtectedFolder(folderPath);
            return false;
        }
        {
            WaitCursor wait(host);
            set = CountWithinMemory([&] {
                if (error == 0) error = fs.ListFolder(folder.get(), entries);
                return error == 0 ? CountedSetOfFolder(fs, std::move(folder), folderPrefix, std::move(entries),
                                                       PinRoom(1, options.groupCommitLimits), &threads)
                                  : CountedSet{};
            });
        }
        if (error == 0) return true;
        // A folder that cannot be read is said so, not taken as empty; OK
        // goes on with what could be read, if anything.
        if (!GoOnWithout(host, "list", folderPath, error)) {
            report.ending = JobReport::Ending::Cancelled;
            return false;
        }
        if (!folder.valid()) return false;
        WaitCursor wait(host);
        set = CountWithinMemory([&] {
            return CountedSetOfFolder(fs, std::move(folder), folderPrefix, std::move(entries),
                                      PinRoom(1, options.groupCommitLimits), &threads);
        });
        return true;
    });
}

}  // namespace purgix
