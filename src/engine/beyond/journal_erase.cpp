#include "engine/beyond/journal_erase.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "engine/util/failure_log.h"
#include "engine/beyond/helper_start.h"
#include "engine/sys/file_system_kinds.h"
#include "engine/sys/mount_entry.h"
#include "engine/util/served_wait.h"
#include "posix/helper_protocol.h"

namespace purgix {
namespace {

// The device and mount point of the mount `folder` lies on.
JournalPlace PlaceOf(FileSystem& fs, int folder, const std::string& type) {
    JournalPlace place;
    place.type = type;
    if (MountEntry mount; fs.MountOf(folder, mount) == 0) {
        place.device = mount.source;
        place.mountPoint = mount.point;
        if (!mount.type.empty()) place.type = mount.type;
    }
    return place;
}

// `text` without the blanks and line ends around it, its lines joined by blanks.
std::string Trimmed(const std::string& text) {
    std::string joined;
    for (const char c : text) joined += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    const std::size_t begin = joined.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return joined.substr(begin, joined.find_last_not_of(' ') - begin + 1);
}

// The outcome of a journal the helper could not be started for.
JournalOutcome OutcomeOfReach(HelperReach reach) {
    switch (reach) {
        case HelperReach::Reachable: return JournalOutcome::Erased;
        case HelperReach::NoElevator: return JournalOutcome::NoPkexec;
        case HelperReach::ElevatorNotSetuid: return JournalOutcome::PkexecNotSetuid;
        case HelperReach::NoHelper: return JournalOutcome::NoHelper;
    }
    return JournalOutcome::NoHelper;
}

JournalOutcome OutcomeOfErrno(int error) {
    switch (error) {
        case 0: return JournalOutcome::Erased;
        case ENOTTY:
        case EINVAL:
        case EOPNOTSUPP: return JournalOutcome::Unsupported;
        default: return JournalOutcome::Failed;
    }
}

// Notes a journal kept, and what it holds besides the names.
void Left(const ChangedJournal& journal, JournalLeft left, JobReport& report) {
    report.journalsLeft.push_back(std::move(left));
    switch (journal.holds) {
        case ChangedJournal::Holds::Names: break;
        case ChangedJournal::Holds::SmallFiles: report.journalContents.push_back({journal.place, false}); break;
        case ChangedJournal::Holds::EveryFile: report.journalContents.push_back({journal.place, true}); break;
    }
}

}  // namespace

std::vector<ChangedJournal> ChangedJournals(FileSystem& fs, const std::vector<int>& folders,
                                            const std::vector<int>& inlineFolders) {
    std::vector<ChangedJournal> journals;
    std::vector<std::uint64_t> seen;
    std::vector<std::uint64_t> inlineDevices;
    for (const int folder : inlineFolders)
        if (FileSystemIdentity identity; fs.IdentifyFileSystem(folder, identity) == 0)
            inlineDevices.push_back(identity.device);
    for (const int folder : folders) {
        FileSystemIdentity fileSystem;
        if (fs.IdentifyFileSystem(folder, fileSystem) != 0) continue;
        if (std::find(seen.begin(), seen.end(), fileSystem.device) != seen.end()) continue;
        seen.push_back(fileSystem.device);
        const FileSystemKind* kind = FileSystemKindOf(fileSystem);
        if (kind == nullptr) continue;
        bool ext4 = false;
        JournalOutcome unerasable = JournalOutcome::NoOnlineErase;
        switch (kind->journal) {
            case JournalErase::None: continue;
            case JournalErase::WhereJournaled:
                if (!RunsJournal(fileSystem.device)) continue;
                ext4 = true;
                break;
            case JournalErase::NotOnline: break;
            case JournalErase::TreeBlocks: unerasable = JournalOutcome::TreeBlocks; break;
        }
        UniqueFd held;
        if (fs.Duplicate(folder, held) != 0) continue;
        ChangedJournal::Holds holds = ChangedJournal::Holds::Names;
        if (ext4) {
            if (MountEntry mount; fs.MountOf(folder, mount) == 0 && mount.HasOption("data=journal"))
                holds = ChangedJournal::Holds::EveryFile;
            else if (std::find(inlineDevices.begin(), inlineDevices.end(), fileSystem.device) != inlineDevices.end())
                holds = ChangedJournal::Holds::SmallFiles;
        }
        journals.push_back(
            {PlaceOf(fs, folder, ext4 ? "ext4" : std::string(kind->name)), std::move(held), ext4, unerasable, holds});
    }
    return journals;
}

JournalOutcome EraseJournal(FileSystem& fs, int folder, const JobOptions& options, const JobHooks& hooks,
                            std::string* said) {
    if (options.journalEraseHere) {
        const SysError error = fs.EraseJournal(folder);
        if (error == 0) return JournalOutcome::Erased;
        if (error != EPERM) return OutcomeOfErrno(error);
    }
    if (ElevatorMissing(fs, hooks)) return JournalOutcome::NoPkexec;
    std::string errors;
    const int status = RunHelper(folder, {kHelperEraseJournal}, hooks, &errors);
    switch (static_cast<HelperExit>(status)) {
        case HelperExit::Done: return JournalOutcome::Erased;
        case HelperExit::AuthorisationDismissed: return JournalOutcome::Dismissed;
        case HelperExit::NotAuthorised:
            // pkexec answers so for a refusal and when it could not ask
            // anyone (no authentication agent): only its words tell them apart.
            if (hooks.elevator.empty() || errors.find("Not authorized") != std::string::npos)
                return JournalOutcome::NotAuthorised;
            if (said != nullptr) *said = Trimmed(errors);
            return JournalOutcome::PkexecFailed;
        case HelperExit::Unsupported: return JournalOutcome::Unsupported;
        case HelperExit::BadOperation:
        case HelperExit::NotAFolder:
        case HelperExit::WrongFileSystem:
        case HelperExit::NoJournal:
        case HelperExit::BadRanges:
        case HelperExit::Failed: return JournalOutcome::Failed;
    }
    return JournalOutcome::Failed;
}

void EraseJournals(const JournalQuestion& confirm, FileSystem& fs, std::vector<ChangedJournal> journals,
                   const JobOptions& options, const JobHooks& hooks, const std::function<void()>& serve,
                   JobReport& report) {
    std::vector<JournalPlace> erasable;
    for (const ChangedJournal& journal : journals)
        if (journal.erasable) erasable.push_back(journal.place);
        else report.journalsLeft.push_back({journal.place, journal.unerasable});
    if (erasable.empty()) return;
    // Where the job cannot erase a journal itself and the helper cannot be
    // started, nothing is asked: each journal is left, the reason said once.
    const bool here = options.journalEraseHere && fs.RunsPrivileged();
    if (const HelperReach reach = here ? HelperReach::Reachable : ReachOfHelper(fs, hooks);
        reach != HelperReach::Reachable) {
        for (const ChangedJournal& journal : journals)
            if (journal.erasable) Left(journal, {journal.place, OutcomeOfReach(reach)}, report);
        return;
    }
    // One answer, and one authorisation, for the whole job: where it was not
    // given, the other journals are not asked for again.
    JournalOutcome refused = confirm(erasable) ? JournalOutcome::Erased : JournalOutcome::Kept;
    std::string refusedSaid;  // what pkexec said, where it failed so
    for (const ChangedJournal& journal : journals) {
        if (!journal.erasable) continue;
        JournalOutcome outcome = refused;
        std::string said = refusedSaid;
        if (refused == JournalOutcome::Erased)
            WaitServing([&] { outcome = EraseJournal(fs, journal.folder.get(), options, hooks, &said); }, serve,
                        options.drainInterval);
        if (outcome == JournalOutcome::PkexecFailed && refused == JournalOutcome::Erased)
            LogFailure("start the helper for", journal.place.mountPoint, said);
        if (outcome == JournalOutcome::Dismissed || outcome == JournalOutcome::NotAuthorised ||
            outcome == JournalOutcome::NoPkexec || outcome == JournalOutcome::PkexecFailed) {
            refused = outcome;
            refusedSaid = said;
        }
        if (outcome == JournalOutcome::Erased) ++report.journalsErased;
        else Left(journal, {journal.place, outcome, said}, report);
        if (outcome == JournalOutcome::Failed) LogFailure("erase the journal of", journal.place.mountPoint, "failed");
    }
}

}  // namespace purgix
