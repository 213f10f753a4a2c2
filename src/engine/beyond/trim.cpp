#include "engine/beyond/trim.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "engine/beyond/helper_start.h"
#include "engine/sys/mount_entry.h"
#include "engine/util/failure_log.h"
#include "engine/util/served_wait.h"
#include "posix/helper_protocol.h"

namespace purgix {
namespace {

JournalPlace PlaceOf(FileSystem& fs, int folder) {
    JournalPlace place;
    if (MountEntry mount; fs.MountOf(folder, mount) == 0) place = {mount.source, mount.point, mount.type};
    return place;
}

TrimOutcome OutcomeOfHelper(int status) {
    switch (static_cast<HelperExit>(status)) {
        case HelperExit::Done: return TrimOutcome::Told;
        case HelperExit::AuthorisationDismissed: return TrimOutcome::Dismissed;
        case HelperExit::NotAuthorised: return TrimOutcome::NotAuthorised;
        case HelperExit::Unsupported: return TrimOutcome::Unsupported;
        case HelperExit::BadOperation:
        case HelperExit::NotAFolder:
        case HelperExit::WrongFileSystem:
        case HelperExit::NoJournal:
        case HelperExit::BadRanges:
        case HelperExit::Failed: return TrimOutcome::Failed;
    }
    return TrimOutcome::Failed;
}

// FITRIM over each range, in this process.
std::optional<TrimOutcome> TrimHere(FileSystem& fs, int folder, const std::vector<ByteRange>& ranges) {
    for (const ByteRange& range : ranges) {
        const SysError error = fs.TrimRange(folder, range);
        if (error == 0) continue;
        if (error == EPERM) return std::nullopt;  // for the helper
        return error == EOPNOTSUPP || error == ENOTTY ? TrimOutcome::Unsupported : TrimOutcome::Failed;
    }
    return TrimOutcome::Told;
}

TrimOutcome TrimThroughHelper(FileSystem& fs, int folder, const std::vector<ByteRange>& ranges, const JobHooks& hooks) {
    switch (ReachOfHelper(fs, hooks)) {
        case HelperReach::Reachable: break;
        case HelperReach::NoElevator: return TrimOutcome::NoPkexec;
        case HelperReach::ElevatorNotSetuid:
        case HelperReach::NoHelper: return TrimOutcome::NoHelper;
    }
    std::vector<std::string> arguments{kHelperTrim};
    for (const ByteRange& range : ranges)
        arguments.push_back(std::to_string(range.begin) + "+" + std::to_string(range.size()));
    return OutcomeOfHelper(RunHelper(folder, arguments, hooks));
}

}  // namespace

void TrimFreedRanges(FileSystem& fs, FreedRanges& freed, const JobOptions& options, const JobHooks& hooks,
                     const std::function<void()>& serve, JobReport& report) {
    // One authorisation for the whole job: where the journal's, or an
    // earlier trim's, was not given, the helper is not started again; and
    // where the person answered No to the journals' question, no
    // administrator is asked for the trim either.
    std::optional<TrimOutcome> refused;
    for (const JournalLeft& left : report.journalsLeft)
        if (left.outcome == JournalOutcome::Kept) refused = TrimOutcome::Kept;
        else if (left.outcome == JournalOutcome::Dismissed) refused = TrimOutcome::Dismissed;
        else if (left.outcome == JournalOutcome::NotAuthorised) refused = TrimOutcome::NotAuthorised;
        else if (left.outcome == JournalOutcome::NoPkexec) refused = TrimOutcome::NoPkexec;
        else if (left.outcome == JournalOutcome::PkexecNotSetuid || left.outcome == JournalOutcome::NoHelper ||
                 left.outcome == JournalOutcome::PkexecFailed)
            refused = TrimOutcome::NoHelper;
    for (FreedRanges::OnFileSystem& fileSystem : freed.FileSystems()) {
        if ((fileSystem.ranges.empty() && fileSystem.unmappedCount == 0) || !fileSystem.folder.valid()) continue;
        const int folder = fileSystem.folder.get();
        if (fileSystem.ranges.empty()) {
            report.trims.push_back(
                {PlaceOf(fs, folder), TrimOutcome::NothingMapped, fileSystem.unmapped, fileSystem.unmappedCount});
            continue;
        }
        const std::vector<ByteRange> ranges = MergedRanges(std::move(fileSystem.ranges), kMaxTrimRanges);
        TrimOutcome outcome = TrimOutcome::Failed;
        WaitServing(
            [&] {
                // The blocks the deletions freed are free to the file system
                // once its transaction is committed.
                (void)fs.SyncFileSystem(folder);
                std::optional<TrimOutcome> here;
                if (options.trimHere) here = TrimHere(fs, folder, ranges);
                if (here) outcome = *here;
                else if (refused) outcome = *refused;
                else outcome = TrimThroughHelper(fs, folder, ranges, hooks);
            },
            serve, options.drainInterval);
        if (outcome == TrimOutcome::Dismissed || outcome == TrimOutcome::NotAuthorised ||
            outcome == TrimOutcome::NoPkexec || outcome == TrimOutcome::NoHelper)
            refused = outcome;
        const JournalPlace place = PlaceOf(fs, folder);
        if (outcome == TrimOutcome::Failed) LogFailure("tell the device of", place.mountPoint, "failed");
        report.trims.push_back({place, outcome, fileSystem.unmapped, fileSystem.unmappedCount});
    }
}

}  // namespace purgix
