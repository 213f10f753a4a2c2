// The targets of a job, found once by the count: what the person confirms.
//
// The chosen folder (or each file-list target's folder) is opened once and
// held until the job ends; every later look, open, rename and deletion is
// relative to that descriptor, so nothing that happens to the paths can
// redirect the job. A target is a regular file found by the count and known
// by its device and inode: a name that later holds another file is not that
// target, and files that appear later are no targets at all. Where inode
// numbers do not last (FAT, exFAT, FUSE), the count pins each target with a
// descriptor while the descriptor budget allows; a target it could not pin is
// known there by its name in the held folder, its length and its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/util/job_threads.h"
#include "engine/api/job_report.h"
#include "engine/util/letter_generator.h"

namespace purgix {

// Where a target stands: how the job knows it is the file the count found,
// and how the job ended for it. Each change is one of the set's
// transitions, below (Hold, Leave, Destroy); the count gives the first.
enum class TargetState : std::uint8_t {
    ByNumber,   // known by device and inode, which last on its file system
    Pinned,     // where they do not last: `pin` keeps its inode, and its number
    ByState,    // there without a pin: the file whose expected length and time are its
    Held,       // `fd` is held from its first pass to its removal, keeping its inode
    LeftAlone,  // left alone from now on, its descriptors closed; its reason is in `leftAlone`
    Destroyed,  // deleted, its folders committed: counted in the report
};

// One target: kept small, for a folder may hold a million of them. Its
// shown path is made from its folder's prefix and its name when shown.
struct Target {
    std::string name;  // its name in its folder
    FileId id;
    std::uint64_t links = 1;  // names the file had at the count
    // Its length while `fd` is held: measured at the open, then grown by the
    // job's own writes, so a held file needs no look per pass.
    std::uint64_t length = 0;
    // The length and modification time the file is expected to have: as the
    // count saw it, then as each pass left it. A file that is not so any more
    // when it is to be removed was changed by someone else, and is left alone.
    std::uint64_t expectedLength = 0;
    std::int64_t expectedModified = 0;
    // The change time expected, as the last pass left it (0: not looked at),
    // which shows a write whose modification time was put back.
    std::int64_t expectedChanged = 0;
    std::uint32_t folder = 0;  // index into CountedSet::folders
    // Beside the state: open while the target is written, and from its first
    // pass to its removal when Held; the pin while Pinned. The removal takes
    // them over.
    UniqueFd fd;
    UniqueFd pin;
    TargetState state = TargetState::ByNumber;
    // What the count saw, which no phase changes: a read-only file is made
    // writable before it is opened; one with holes has its data written, not
    // its holes.
    bool ownerWritable = true;
    bool hadHoles = false;    // its blocks held less than its length
    WrittenLetters lastPass;  // what its latest pass wrote, for the read back

    bool IsLeftAlone() const { return state == TargetState::LeftAlone; }
    bool IsDestroyed() const { return state == TargetState::Destroyed; }
    bool IsKnownByState() const { return state == TargetState::ByState; }
};

// Other names of one file that were chosen too (a file list that names one
// file twice, under two hard-linked names): removed with it.
using OtherNames = std::vector<std::pair<std::uint32_t, std::string>>;

struct CountedSet {
    std::vector<UniqueFd> folders;
    // What goes before a target's name in its shown path, per folder: the
    // chosen folder and a "/", or a chosen file's path up to its name.
    std::vector<std::string> folderPrefixes;
    std::vector<Target> targets;
    // By target index, for the few targets that have other chosen names.
    std::unordered_map<std::size_t, OtherNames> otherChosenNames;
    // Chosen paths that are no targets (file lists only), in the order given.
    std::vector<LeftAlone> notTargets;
    // Targets left alone during the job, in the order it happened.
    std::vector<LeftAlone> leftAlone;
    // Why the count could not take every chosen file in: the job cannot go
    // on then, and says so before the confirmation.
    CountFailure countFailure = CountFailure::None;

    std::string PathOf(const Target& target) const { return folderPrefixes[target.folder] + target.name; }
    // The folder's path as chosen, for messages.
    std::string FolderPath(std::size_t folder) const;
    const OtherNames* OtherNamesOf(std::size_t target) const {
        const auto found = otherChosenNames.find(target);
        return found == otherChosenNames.end() ? nullptr : &found->second;
    }

    // The transitions of a target's state, each after the count.
    // Held from its first open on, `fd` now keeping the file; its pin, if
    // any, closed.
    static void Hold(Target& target) {
        target.state = TargetState::Held;
        target.pin.Reset();
    }
    // Left alone from now on, for `reason`: its descriptors closed, and
    // named in `leftAlone`. A target ends once: one left alone or destroyed
    // already stays so.
    void Leave(Target& target, LeftReason reason, SysError error = 0) {
        if (target.IsLeftAlone() || target.IsDestroyed()) return;
        target.state = TargetState::LeftAlone;
        target.fd.Reset();
        target.pin.Reset();
        leftAlone.push_back({PathOf(target), reason, error});
    }
    // Deleted, and its folders committed (the removal holds its descriptors
    // no more).
    static void Destroy(Target& target) { target.state = TargetState::Destroyed; }
};

// The regular files directly in the folder held as `folder` (opened from
// `folderPrefix`, the chosen path followed by "/"), in listing order, each
// looked at once; their names are taken from `entries`. Entries of any
// other kind, and mount points, are neither targets nor reported; a file
// that cannot be looked at (but is there) is kept in `notTargets`. At most
// `pinRoom` targets are pinned. A large folder's entries are looked at on
// the job's `threads` too.
CountedSet CountedSetOfFolder(FileSystem& fs, UniqueFd folder, const std::string& folderPrefix,
                              std::vector<FolderEntry> entries, std::size_t pinRoom = 0, JobThreads* threads = nullptr);

// The chosen files, in the order given, each looked at once and each folder
// opened once. A path
// that names no regular file, or the same file as an earlier path, is no
// target; the first kind, as a mount point, is kept in `notTargets`.
// At most `pinRoom` targets are pinned.
CountedSet CountedSetOfFileList(FileSystem& fs, const std::vector<std::string>& paths, std::size_t pinRoom = 0);

}  // namespace purgix
