#include "engine/story/leftovers_job.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>

#include "engine/story/job_entry.h"
#include "engine/util/failure_log.h"
#include "engine/beyond/leftover_names.h"

namespace purgix {
namespace {

// Stands between the job over the leftovers and the person: it asks
// nothing (the person confirmed the files, and with them what they left),
// shows no window of its own and keeps the main window's served.
class QuietHost final : public JobHost {
public:
    explicit QuietHost(JobHost& host) : host_(host) {}

    bool ConfirmStorage(const StorageSummary&) override { return true; }
    bool WantsFlashWarnings() override { return false; }
    void TellNotTargets(const std::vector<LeftAlone>&, bool) override {}
    void TellProtectedFolder(const std::string&) override {}
    bool ConfirmCount(const TargetsToConfirm&) override { return true; }
    // The job the leftovers belong to asks about the journals, once.
    bool ConfirmJournalErase(const std::vector<JournalPlace>&) override { return false; }
    // One that cannot be opened is named with the files left.
    bool GoOnWithout(const std::string&) override { return true; }
    bool ConfirmStop() override { return false; }
    void TellCountFailure(CountFailure) override {}
    void TellWriteFailure(const std::string&) override {}
    void TellEnd(const JobReport&) override {}
    void BeginWaitCursor() override { host_.BeginWaitCursor(); }
    void EndWaitCursor() override { host_.EndWaitCursor(); }
    std::unique_ptr<JobProgress> CreateProgress() override { return nullptr; }

private:
    JobHost& host_;
};

}  // namespace

std::vector<std::string> DestroyLeftovers(JobHost& host, FileSystem& fs, const CountedSet& set, std::uint32_t passes,
                                          const JobOptions& options, const JobHooks& hooks, FreedRanges& freedInto,
                                          JobReport& report) {
    std::vector<std::string> changed;
    if (options.leftovers == nullptr) return changed;
    const std::string list = options.leftovers->dataHome + "/recently-used.xbel";
    LeftoverFinder finder(fs, *options.leftovers, list);
    std::vector<Leftover> found;
    // Each destroyed file by its paths, one at a time: a folder may have held a million.
    std::vector<std::string> heldPaths(set.folders.size());
    std::vector<bool> looked(set.folders.size(), false);
    DestroyedFile file;
    bool anyDestroyed = false;
    for (const Target& target : set.targets) {
        if (!target.IsDestroyed()) continue;
        anyDestroyed = true;
        if (!looked[target.folder]) heldPaths[target.folder] = HeldFolderPath(set.folders[target.folder].get());
        looked[target.folder] = true;
        file.folderPath = heldPaths[target.folder];
        file.name = target.name;
        file.chosenPath = set.PathOf(target);
        if (!IsPlainAbsolute(file.chosenPath)) file.chosenPath = AbsolutePath(file.chosenPath);
        file.heldPath.clear();
        if (!file.folderPath.empty())
            file.heldPath.append(file.folderPath).append(file.folderPath == "/" ? "" : "/").append(target.name);
        finder.Find(file, found);
    }
    // Each leftover once: two destroyed names of one file find the same.
    std::vector<std::string> paths;
    std::vector<Leftover> unique;
    std::unordered_set<std::string> seen;
    for (Leftover& leftover : found)
        if (seen.insert(leftover.path).second) {
            paths.push_back(leftover.path);
            unique.push_back(std::move(leftover));
        }
    if (!paths.empty()) {
        JobOptions quiet = options;
        quiet.leftovers = nullptr;
        quiet.storageWarning = false;
        QuietHost quietHost(host);
        const JobReport done = ShredInsideAJob(quietHost, fs, paths, passes, quiet, hooks, freedInto);
        std::unordered_set<std::string> notDestroyed;
        for (const LeftAlone& left : done.notTargets) notDestroyed.insert(left.path);
        for (const LeftAlone& left : done.leftAlone) {
            notDestroyed.insert(left.path);
            report.leftAlone.push_back(left);
        }
        if (done.ending != JobReport::Ending::Completed)
            for (const std::string& path : paths) notDestroyed.insert(path);
        for (const Leftover& leftover : unique) {
            if (notDestroyed.count(leftover.path) > 0) continue;
            const std::string folder = FolderOf(leftover.path);
            if (std::find(changed.begin(), changed.end(), folder) == changed.end()) changed.push_back(folder);
            switch (leftover.kind) {
                case LeftoverKind::Thumbnail: ++report.elsewhere.thumbnails; break;
                case LeftoverKind::RecentEntry: ++report.elsewhere.recentEntries; break;
                case LeftoverKind::TrashInfo: ++report.elsewhere.trashInfos; break;
            }
        }
    }
    // GTK's list of recent files, once for the whole job.
    if (!finder.RecentListHits().empty()) {
        const RecentListEdit edit = RemoveRecentEntries(fs, list, finder.RecentListHits());
        report.elsewhere.recentEntries += edit.removed;
        if (edit.left) {
            LogFailure(edit.left->reason == LeftReason::CouldNotRead ? "read" : "rewrite", list, edit.left->error);
            report.leftAlone.push_back(*edit.left);
        }
    }
    // The places left as they were (links, a list that cannot be edited),
    // once a job has destroyed something whose leftovers they might hold.
    for (const LeftAlone& place : finder.PlacesLeft())
        if (anyDestroyed && std::none_of(report.leftAlone.begin(), report.leftAlone.end(),
                                         [&](const LeftAlone& left) { return left.path == place.path; }))
            report.leftAlone.push_back(place);
    return changed;
}

}  // namespace purgix
