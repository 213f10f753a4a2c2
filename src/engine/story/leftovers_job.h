// What the destroyed files left elsewhere goes too. Their thumbnails, KDE
// recent-document entries and trash info files are destroyed as the files
// were (the same passes, read back, rename and delete), by a job of their
// own that asks nothing; GTK's recent-file list loses their entries. That
// happens a batch at a time during the removal, as soon as the targets are
// gone (the removal tells them), and at its end for the rest. What this did
// is told apart from the job's own counts; what could not be destroyed is
// named with the files left.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/api/job_host.h"
#include "engine/api/job_report.h"
#include "engine/api/job_options.h"
#include "engine/beyond/leftovers.h"
#include "engine/job/counted_set.h"
#include "engine/job/job_hooks.h"
#include "engine/removal/freed_ranges.h"
#include "engine/removal/gone_targets.h"
#include "engine/sys/file_system.h"
#include "engine/util/job_threads.h"

namespace purgix {

// The last path segments of the targets of `set` as GTK's list may name
// them (each one's name, and that of its chosen path): what the list is
// read for. Empty for a job of more targets than a few, whose list is
// parsed whole: ruling each name out costs a search of the whole list.
std::vector<std::string> RecentListNames(const CountedSet& set);

// GTK's list of recent files of the places in `options`, read on one of
// the job's threads while the passes run, so that a long list is parsed
// beside them, not on the job's way to the removal. A list whose bytes name
// none of the targets of `set` is not parsed.
class RecentListAhead {
public:
    // Nothing to read without places; without a thread, nothing read ahead.
    RecentListAhead(FileSystem& fs, const JobOptions& options, const CountedSet& set, JobThreads& threads);

    // What was read, once it is; nullopt when nothing was read ahead. What
    // the reading threw (running out of memory) is thrown here.
    std::optional<RecentListRead> Take();

private:
    std::optional<RecentListRead> read_;
    JobThreads::Task reading_;  // joined before `read_` goes
};

class LeftoversJob final : public GoneTargets {
public:
    // Looks the places over for every target of `set`, before its removal;
    // with no places in `options`, it finds nothing. GTK's list is taken
    // from `recentList`, if any, while its name still holds what was read,
    // and read again otherwise. The leftovers go by jobs run
    // inside the running one, whose freed ranges go into `freed` (the
    // running job's) at the end.
    LeftoversJob(JobHost& host, FileSystem& fs, const CountedSet& set, std::uint32_t passes, const JobOptions& options,
                 const JobHooks& hooks, FreedRanges& freed, RecentListAhead* recentList = nullptr);

    bool LeftSomething(std::size_t index) override { return found_.count(index) > 0; }
    void Gone(const std::vector<std::size_t>& indices) override;

    // After the removal: what the destroyed targets not told yet left goes
    // too, and what all of it did goes into `report`. Returns the folders
    // whose entries it removed.
    std::vector<std::string> Finish(JobReport& report);

private:
    // What one target left: the files, and its paths GTK's list names.
    struct Found {
        std::vector<Leftover> files;
        std::vector<std::string> recentHits;
        bool told = false;  // the entry stays: the removal's threads look it up meanwhile
    };

    JobHost& host_;
    FileSystem& fs_;
    const CountedSet& set_;
    const std::uint32_t passes_;
    const JobOptions& options_;
    const JobHooks& hooks_;
    FreedRanges& freed_;
    FreedRanges leftoversFreed_;  // of the leftovers' own jobs, handed to `freed_` at the end
    std::string list_;            // GTK's list
    std::unique_ptr<LeftoverFinder> finder_;
    std::unordered_map<std::size_t, Found> found_;  // by target, those that left something
    std::unordered_set<std::string> seen_;          // each leftover once
    std::vector<std::string> changed_;
    JobReport::Elsewhere elsewhere_;
    std::vector<LeftAlone> leftAlone_;
};

}  // namespace purgix
