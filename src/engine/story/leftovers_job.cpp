#include "engine/story/leftovers_job.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <string>
#include <unordered_set>
#include <utility>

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

// GTK's list of recent files.
std::string RecentListPath(const LeftoverPlaces& places) { return places.dataHome + "/recently-used.xbel"; }

// How many names a list is searched for, at most, before it is parsed.
constexpr std::size_t kNamesSearched = 16;

// The list as read for the targets' `names`; parsed whole without any.
RecentListRead ReadRecentListFor(FileSystem& fs, const std::string& path, const std::vector<std::string>& names) {
    return ReadRecentListFile(fs, path, names.empty() ? nullptr : &names);
}

}  // namespace

std::vector<std::string> RecentListNames(const CountedSet& set) {
    std::vector<std::string> names;
    for (const Target& target : set.targets) {
        if (target.IsLeftAlone()) continue;
        if (names.size() > kNamesSearched) return {};
        std::string chosen = set.PathOf(target);
        if (!IsPlainAbsolute(chosen)) chosen = AbsolutePath(chosen);
        for (std::string name : {target.name, chosen.substr(chosen.rfind('/') + 1)})
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

RecentListAhead::RecentListAhead(FileSystem& fs, const JobOptions& options, const CountedSet& set,
                                 JobThreads& threads) {
    if (options.leftovers == nullptr) return;
    try {
        reading_ = threads.Start([this, &fs, path = RecentListPath(*options.leftovers), names = RecentListNames(set)] {
            read_ = ReadRecentListFor(fs, path, names);
        });
    } catch (const std::system_error&) {
        // No thread: the list is read when the removal comes.
    }
}

std::optional<RecentListRead> RecentListAhead::Take() {
    if (reading_.joinable()) reading_.join();
    return std::exchange(read_, std::nullopt);
}

LeftoversJob::LeftoversJob(JobHost& host, FileSystem& fs, const CountedSet& set, std::uint32_t passes,
                           const JobOptions& options, const JobHooks& hooks, FreedRanges& freed,
                           RecentListAhead* recentList)
    : host_(host), fs_(fs), set_(set), passes_(passes), options_(options), hooks_(hooks), freed_(freed) {
    if (options.leftovers == nullptr) return;
    list_ = RecentListPath(*options.leftovers);
    std::optional<RecentListRead> ahead = recentList != nullptr ? recentList->Take() : std::nullopt;
    RecentListRead list = ahead && RecentListUnchanged(fs, list_, *ahead)
                              ? std::move(*ahead)
                              : ReadRecentListFor(fs, list_, RecentListNames(set));
    std::size_t files = 0;
    for (const Target& target : set.targets) files += !target.IsLeftAlone();
    finder_ = std::make_unique<LeftoverFinder>(fs, *options.leftovers, list, files);
    // Each target by its paths, one at a time: a folder may have held a million.
    std::vector<std::string> heldPaths(set.folders.size());
    std::vector<bool> looked(set.folders.size(), false);
    DestroyedFile file;
    for (std::size_t index = 0; index < set.targets.size(); ++index) {
        const Target& target = set.targets[index];
        if (target.IsLeftAlone()) continue;
        if (!looked[target.folder]) heldPaths[target.folder] = HeldFolderPath(fs, set.folders[target.folder].get());
        looked[target.folder] = true;
        file.folderPath = heldPaths[target.folder];
        file.name = target.name;
        file.chosenPath = set.PathOf(target);
        if (!IsPlainAbsolute(file.chosenPath)) file.chosenPath = AbsolutePath(file.chosenPath);
        file.heldPath.clear();
        if (!file.folderPath.empty())
            file.heldPath.append(file.folderPath).append(file.folderPath == "/" ? "" : "/").append(target.name);
        Found found;
        finder_->Find(file, found.files, found.recentHits);
        if (!found.files.empty() || !found.recentHits.empty()) found_.emplace(index, std::move(found));
    }
}

void LeftoversJob::Gone(const std::vector<std::size_t>& indices) {
    // Each leftover once: two destroyed names of one file find the same.
    std::vector<std::string> paths;
    std::vector<Leftover> unique;
    std::set<std::string> recentHits;
    for (const std::size_t index : indices) {
        const auto found = found_.find(index);
        if (found == found_.end() || found->second.told) continue;
        found->second.told = true;
        for (Leftover& leftover : found->second.files)
            if (seen_.insert(leftover.path).second) {
                paths.push_back(leftover.path);
                unique.push_back(std::move(leftover));
            }
        recentHits.insert(found->second.recentHits.begin(), found->second.recentHits.end());
    }
    if (!paths.empty()) {
        JobOptions quiet = options_;
        quiet.leftovers = nullptr;
        quiet.storageWarning = false;
        QuietHost quietHost(host_);
        const JobReport done = ShredInsideAJob(quietHost, fs_, paths, passes_, quiet, hooks_, leftoversFreed_);
        std::unordered_set<std::string> notDestroyed;
        for (const LeftAlone& left : done.notTargets) notDestroyed.insert(left.path);
        for (const LeftAlone& left : done.leftAlone) {
            notDestroyed.insert(left.path);
            leftAlone_.push_back(left);
        }
        if (done.ending != JobReport::Ending::Completed)
            for (const std::string& path : paths) notDestroyed.insert(path);
        for (const Leftover& leftover : unique) {
            if (notDestroyed.count(leftover.path) > 0) continue;
            const std::string folder = FolderOf(leftover.path);
            if (std::find(changed_.begin(), changed_.end(), folder) == changed_.end()) changed_.push_back(folder);
            switch (leftover.kind) {
                case LeftoverKind::Thumbnail: ++elsewhere_.thumbnails; break;
                case LeftoverKind::RecentEntry: ++elsewhere_.recentEntries; break;
                case LeftoverKind::TrashInfo: ++elsewhere_.trashInfos; break;
            }
        }
    }
    if (!recentHits.empty()) {
        const RecentListEdit edit = RemoveRecentEntries(fs_, list_, recentHits);
        elsewhere_.recentEntries += edit.removed;
        if (edit.left) {
            LogFailure(edit.left->reason == LeftReason::CouldNotRead ? "read" : "rewrite", list_, edit.left->error);
            leftAlone_.push_back(*edit.left);
        }
    }
}

std::vector<std::string> LeftoversJob::Finish(JobReport& report) {
    if (finder_ == nullptr) return {};
    bool anyDestroyed = false;
    std::vector<std::size_t> rest;
    for (std::size_t index = 0; index < set_.targets.size(); ++index) {
        if (!set_.targets[index].IsDestroyed()) continue;
        anyDestroyed = true;
        if (const auto found = found_.find(index); found != found_.end() && !found->second.told) rest.push_back(index);
    }
    if (!rest.empty()) Gone(rest);
    freed_.Take(leftoversFreed_);
    report.elsewhere.thumbnails += elsewhere_.thumbnails;
    report.elsewhere.recentEntries += elsewhere_.recentEntries;
    report.elsewhere.trashInfos += elsewhere_.trashInfos;
    report.leftAlone.insert(report.leftAlone.end(), leftAlone_.begin(), leftAlone_.end());
    // The places left as they were (links, a list that cannot be edited),
    // once a job has destroyed something whose leftovers they might hold.
    for (const LeftAlone& place : finder_->PlacesLeft())
        if (anyDestroyed && std::none_of(report.leftAlone.begin(), report.leftAlone.end(),
                                         [&](const LeftAlone& left) { return left.path == place.path; }))
            report.leftAlone.push_back(place);
    return changed_;
}

}  // namespace purgix
