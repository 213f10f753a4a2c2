// The looks every phase of a job takes before it touches a target: that a
// name still holds the target, as its last pass left it, and the open of a
// target that is not held across passes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/api/clock.h"
#include "engine/job/counted_set.h"
#include "engine/sys/file_system.h"

namespace purgix {

// Whether what a name shows is the target: its file, by device and inode
// or, where inode numbers do not last and no pin kept them, by its state.
bool IsTheTarget(const FileStatus& status, const Target& target);

// Whether the change time is compared too: up to the job's own rename,
// which changes it.
enum class ChangeTime { Compared, NotCompared };

// Whether a look at the target compares its change time: where the last
// pass looked at it, and the file is known by its inode (on a file known by
// its state the system may make it again from the modification time).
bool ChangeTimeCompared(const Target& target);

// Whether `name` of `folder` still holds the target, as its last pass left
// it. The change time is compared where it was looked at and lasts: on a
// file known by its state (not held, on a file system that numbers files
// anew) the system may make it again from the modification time.
bool StillAsExpected(FileSystem& fs, int folder, const std::string& name, const Target& target,
                     ChangeTime changeTime = ChangeTime::Compared);

// The same just after the job's own rename of the target to `name`, the
// job's clock at hand: on FAT through FUSE (fusefat) a rename sets the
// file's modification time to its own moment, in FAT's 2 s step. A time
// changed so, within that step of the clock read just after the look, is
// the job's own where the file is known by its held inode and its length
// is as left; what another program does to it through the mount is heard
// by the watch, which the caller asks. Where the look itself fails,
// `lookError` says why.
bool StillAsExpectedAfterOwnRename(FileSystem& fs, int folder, const std::string& name, const Target& target,
                                   const Clock& clock, SysError& lookError);

// What a pass left of a target, written `written` characters over it, last
// modified at `modified` and changed at `changed` (0 where it could not be
// looked at): the file must still be so when it is read back and removed.
void ExpectAfterPass(Target& target, std::uint64_t written, std::int64_t modified, std::int64_t changed = 0);

// A target's name opened again, for a target not held open.
struct ReopenedTarget {
    enum class Outcome {
        Opened,   // `fd` holds the target, as `status` shows it
        Failed,   // the open failed: `error` says why
        Changed,  // the name holds another file now, or no regular file (`error` may say so)
    };
    Outcome outcome = Outcome::Failed;
    UniqueFd fd;
    FileStatus status;
    SysError error = 0;  // the system's reason, when the open failed
};

// Why a name that holds another file now was not opened, for standard error.
inline constexpr char kNameHoldsAnotherFile[] = "the name holds another file now";

// What a target is opened again for: the read back opens it for reading
// only, so that closing it makes no sign of a write.
enum class OpenFor { Writing, Reading };

// Opens `target` again by its name in `folder`, checking that the name
// still holds it.
ReopenedTarget OpenAgain(FileSystem& fs, int folder, const Target& target, OpenFor purpose = OpenFor::Writing);

}  // namespace purgix
