#include "engine/beyond/journal_erase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "engine/util/failure_log.h"
#include "engine/beyond/helper_start.h"
#include "engine/sys/mount_entry.h"
#include "engine/util/served_wait.h"
#include "posix/helper_protocol.h"

namespace purgix {
namespace {

// The device and mount point of the mount `folder` lies on.
JournalPlace PlaceOf(int folder, const std::string& type) {
    JournalPlace place;
    place.type = type;
    if (const std::optional<MountEntry> mount = MountOf(folder)) {
        place.device = mount->source;
        place.mountPoint = mount->point;
        if (!mount->type.empty()) place.type = mount->type;
    }
    return place;
}

// Whether jbd2 journals the block device `device`: it lists each journal
// it runs as /proc/fs/jbd2/NAME-INODE.
bool HasJournal(dev_t device) {
    char target[4096];
    const std::string link = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    const std::string path(target, static_cast<std::size_t>(length));
    const std::string name = path.substr(path.rfind('/') + 1) + "-";
    DIR* journals = ::opendir("/proc/fs/jbd2");
    if (journals == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(journals))
        if (std::string(entry->d_name).starts_with(name)) found = true;
    ::closedir(journals);
    return found;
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

}  // namespace

std::vector<ChangedJournal> ChangedJournals(const std::vector<int>& folders) {
    std::vector<ChangedJournal> journals;
    std::vector<dev_t> seen;
    for (const int folder : folders) {
        struct stat status {};
        struct statfs fileSystem {};
        if (::fstat(folder, &status) != 0 || ::fstatfs(folder, &fileSystem) != 0) continue;
        if (std::find(seen.begin(), seen.end(), status.st_dev) != seen.end()) continue;
        seen.push_back(status.st_dev);
        const bool ext4 = fileSystem.f_type == kExt4Magic && HasJournal(status.st_dev);
        if (!ext4 && fileSystem.f_type != kXfsMagic) continue;
        UniqueFd held(::fcntl(folder, F_DUPFD_CLOEXEC, 3));
        if (!held.valid()) continue;
        journals.push_back({PlaceOf(folder, ext4 ? "ext4" : "xfs"), std::move(held), ext4});
    }
    return journals;
}

JournalOutcome EraseJournal(int folder, const JobOptions& options, const JobHooks& hooks) {
    if (options.journalEraseHere) {
        __u32 flags = kExt4CheckpointZeroOut;
        if (::ioctl(folder, kExt4IocCheckpoint, &flags) == 0) return JournalOutcome::Erased;
        if (errno != EPERM) return OutcomeOfErrno(errno);
    }
    if (ElevatorMissing(hooks)) return JournalOutcome::NoPkexec;
    switch (static_cast<HelperExit>(RunHelper(folder, {kHelperEraseJournal}, hooks))) {
        case HelperExit::Done: return JournalOutcome::Erased;
        case HelperExit::AuthorisationDismissed: return JournalOutcome::Dismissed;
        case HelperExit::NotAuthorised: return JournalOutcome::NotAuthorised;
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

void EraseJournals(JobHost& host, std::vector<ChangedJournal> journals, const JobOptions& options,
                   const JobHooks& hooks, const std::function<void()>& serve, JobReport& report) {
    std::vector<JournalPlace> erasable;
    for (const ChangedJournal& journal : journals)
        if (journal.erasable) erasable.push_back(journal.place);
        else report.journalsLeft.push_back({journal.place, JournalOutcome::NoOnlineErase});
    if (erasable.empty()) return;
    // One answer, and one authorisation, for the whole job: where it was not
    // given, the other journals are not asked for again.
    JournalOutcome refused = host.ConfirmJournalErase(erasable) ? JournalOutcome::Erased : JournalOutcome::Kept;
    for (const ChangedJournal& journal : journals) {
        if (!journal.erasable) continue;
        JournalOutcome outcome = refused;
        if (refused == JournalOutcome::Erased)
            WaitServing([&] { outcome = EraseJournal(journal.folder.get(), options, hooks); }, serve,
                        options.drainInterval);
        if (outcome == JournalOutcome::Dismissed || outcome == JournalOutcome::NotAuthorised ||
            outcome == JournalOutcome::NoPkexec)
            refused = outcome;
        if (outcome == JournalOutcome::Erased) ++report.journalsErased;
        else report.journalsLeft.push_back({journal.place, outcome});
        if (outcome == JournalOutcome::Failed) LogFailure("erase the journal of", journal.place.mountPoint, "failed");
    }
}

}  // namespace purgix
