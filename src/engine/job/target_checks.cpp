#include "engine/job/target_checks.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace purgix {

bool IsTheTarget(const FileStatus& status, const Target& target) {
    if (status.kind != FileKind::Regular || status.mountRoot) return false;
    if (status.id == target.id) return true;
    return target.IsKnownByState() && status.id.device == target.id.device && status.length == target.expectedLength &&
           status.modified == target.expectedModified;
}

bool StillAsExpected(FileSystem& fs, int folder, const std::string& name, const Target& target, ChangeTime changeTime) {
    FileStatus status;
    if (fs.StatAt(folder, name, status) != 0 || !IsTheTarget(status, target) ||
        status.length != target.expectedLength || status.modified != target.expectedModified)
        return false;
    const bool compared = changeTime == ChangeTime::Compared && ChangeTimeCompared(target);
    return !compared || status.changed == target.expectedChanged;
}

bool ChangeTimeCompared(const Target& target) { return target.expectedChanged != 0 && !target.IsKnownByState(); }

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// FAT keeps a modification time in steps of two seconds.
constexpr std::int64_t kFatStep = 2 * kSecond;

}  // namespace

bool StillAsExpectedAfterOwnRename(FileSystem& fs, int folder, const std::string& name, const Target& target,
                                   const Clock& clock, SysError& lookError) {
    FileStatus status;
    lookError = fs.StatAt(folder, name, status);
    if (lookError != 0 || !(status.kind == FileKind::Regular && !status.mountRoot) ||
        status.length != target.expectedLength)
        return false;
    if (status.modified == target.expectedModified) return IsTheTarget(status, target);
    // A time another program set is rarely a whole step, and never one so
    // near the rename without the watch hearing it.
    if (target.IsKnownByState() || status.id != target.id || status.modified % kFatStep != 0) return false;
    // The rename came before this reading, after the last look: its time,
    // cut to the step, lies within a step and the second the clock cuts off.
    const std::int64_t now = clock.CalendarSeconds() * kSecond;
    return status.modified >= now - kFatStep - kSecond && status.modified <= now + kSecond;
}

void ExpectAfterPass(Target& target, std::uint64_t written, std::int64_t modified, std::int64_t changed) {
    target.length = std::max(target.length, written);
    target.expectedLength = target.length;
    target.expectedModified = modified;
    target.expectedChanged = changed;
}

ReopenedTarget OpenAgain(FileSystem& fs, int folder, const Target& target, OpenFor purpose) {
    ReopenedTarget reopened;
    reopened.error = purpose == OpenFor::Reading
                         ? fs.OpenRegularForReading(folder, target.name, reopened.fd, reopened.status)
                         : fs.OpenRegularForUpdate(folder, target.name, reopened.fd, reopened.status);
    // A link or another kind of file now has the name: the open refuses it.
    const bool refusedKind = reopened.error == ELOOP || reopened.error == EINVAL;
    if (refusedKind || (reopened.error == 0 && !IsTheTarget(reopened.status, target))) {
        reopened.outcome = ReopenedTarget::Outcome::Changed;
        reopened.fd.Reset();
    } else {
        reopened.outcome = reopened.error == 0 ? ReopenedTarget::Outcome::Opened : ReopenedTarget::Outcome::Failed;
    }
    return reopened;
}

}  // namespace purgix
