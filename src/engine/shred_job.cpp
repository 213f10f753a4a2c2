#include "engine/shred_job.h"

#include <algorithm>
#include <memory>

#include "engine/overwrite_pass.h"
#include "engine/release_pool.h"
#include "engine/stopwatch.h"
#include "engine/target_walk.h"
#include "res/catalogue.h"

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
    void ShowLines(const std::string&, const std::string&) override {}
    void StepBar() override {}
    bool TakeStopRequest() override { return false; }
    void DrainMessages() override {}
};

class ShredJob {
public:
    ShredJob(JobHost& host, FileSystem& fs, TargetWalk& targets, const JobOptions& options)
        : host_(host), fs_(fs), targets_(targets), options_(options), clock_(*options.clock) {}

    JobReport Run(std::uint32_t& passes) {
        report_.targetCount = CountTargets();
        const std::string confirmation = Format(IDS_CONFIRM_COUNT, {report_.targetCount});
        // Raised before the box is shown, so that it holds also when the
        // user declines.
        if (passes < kMinimumPasses) passes = kMinimumPasses;
        if (host_.ShowMessage(confirmation, MessageButtons::OkCancel) != MessageAnswer::Ok) return report_;

        std::unique_ptr<JobProgress> window = host_.CreateProgress();
        NoProgress noWindow;
        JobProgress& progress = window ? *window : noWindow;
        progress.SetBarRange(0, static_cast<std::int64_t>(report_.targetCount * passes));
        progress.SetBarStep(1);
        const std::string stopPrompt = LoadString(IDS_CONFIRM_STOP);

        CStopwatch stopwatch(clock_);
        report_.ending = RunPasses(progress, passes, stopPrompt);
        if (report_.ending == Ending::Completed) RemoveTargets();
        stopwatch.Stop();
        report_.seconds = stopwatch.ElapsedSeconds();

        host_.ShowMessage(
            Format(IDS_SUMMARY, {report_.filesDestroyed, report_.charactersWritten, report_.seconds}),
            MessageButtons::Ok);
        return report_;  // the progress window closes here, after the summary
    }

private:
    std::uint64_t CountTargets() {
        WaitCursor wait(host_);
        const std::vector<WalkItem> items = targets_.Walk();
        return static_cast<std::uint64_t>(
            std::count_if(items.begin(), items.end(), [](const WalkItem& item) { return !item.isDirectory; }));
    }

    Ending RunPasses(JobProgress& progress, std::uint32_t passes, const std::string& stopPrompt) {
        GroupCommit group(host_, fs_, options_.groupCommitLimits);
        FileOverwriter overwriter(host_, fs_, clock_);
        if (options_.groupCommit) overwriter.SetGroupCommit(&group);
        auto lastDrain = clock_.SteadyNow();
        overwriter.SetBetweenBlocks([&] {
            const auto now = clock_.SteadyNow();
            if (now - lastDrain < options_.drainInterval) return;
            progress.DrainMessages();
            lastDrain = now;
        });

        std::string passLine;
        std::string fileLine;  // keeps the last file of the pass before
        Ending ending = Ending::Completed;
        for (std::uint64_t pass = 1; pass <= passes && ending == Ending::Completed; ++pass) {
            passLine = Format(IDS_STATUS_PASS, {pass});
            progress.ShowLines(passLine, fileLine);
            for (const WalkItem& item : targets_.Walk()) {
                // Asked before every item, folders of a folder job included.
                if (progress.TakeStopRequest() &&
                    host_.ShowMessage(stopPrompt, MessageButtons::YesNo) == MessageAnswer::Yes) {
                    ending = Ending::Stopped;
                    break;
                }
                if (item.isDirectory) continue;
                // A failure shows at the open, which asks the user.
                fs_.ClearReadOnly(item.path);
                fileLine = Format(IDS_STATUS_FILE, {item.path});
                progress.ShowLines(passLine, fileLine);
                progress.StepBar();
                lastDrain = clock_.SteadyNow();
                const OverwriteResult result = overwriter.OverwriteFile(item.path);
                report_.charactersWritten += result.written;
                if (result.cancelled) {
                    ending = Ending::Cancelled;
                    break;
                }
            }
            // The pass is on the device before the next one begins, before any
            // name changes, and before a stopped job reports its characters.
            group.Commit();
            report_.charactersWritten -= group.TakeFailedCharacters();
        }
        return ending;
    }

    // Renames every target to the scratch name in its own folder, never
    // replacing anything there, and deletes it; a target that cannot be
    // renamed is deleted under its own name. No stop requests are taken.
    void RemoveTargets() {
        WaitCursor wait(host_);
        std::vector<std::string> folders;
        ReleasePool release;
        for (const WalkItem& item : targets_.Walk()) {
            if (item.isDirectory) continue;
            const std::string folder = FolderOf(item.path);
            const std::string scratch = folder + kScratchName;
            // Held, the file's blocks are freed by the pool, side by side
            // with other files'; unheld, by the deletion itself.
            UniqueFd held;
            fs_.HoldForRemoval(item.path, held);
            // A deletion that fails leaves the overwritten file behind; the
            // job goes on, as it does for every failure here.
            if (fs_.RenameNoReplace(item.path, scratch) == 0) fs_.Unlink(scratch);
            else fs_.Unlink(item.path);
            if (held.valid()) release.Release(std::move(held));
            ++report_.filesDestroyed;
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
        // So that the names' changes reach the disk too. Nothing is left to
        // do about a folder that cannot be committed.
        for (const std::string& folder : folders) fs_.SyncFolder(folder.empty() ? "." : folder);
        // The job ends when the files' blocks are free.
        release.Finish();
    }

    JobHost& host_;
    FileSystem& fs_;
    TargetWalk& targets_;
    const JobOptions& options_;
    const Clock& clock_;
    JobReport report_;
};

}  // namespace

JobReport ShredFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths,
                        std::uint32_t& passes, const JobOptions& options) {
    FileListWalk targets(paths);
    return ShredJob(host, fs, targets, options).Run(passes);
}

JobReport ShredFolder(JobHost& host, FileSystem& fs, const std::string& folderPrefix, std::uint32_t& passes,
                      const JobOptions& options) {
    FolderWalk targets(fs, folderPrefix);
    return ShredJob(host, fs, targets, options).Run(passes);
}

std::string FolderPrefix(const std::string& folderPath) { return folderPath + "/"; }

}  // namespace purgix
