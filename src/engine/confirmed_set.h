// What the person confirms: the targets of a job, found once by the count.
//
// The chosen folder (or each file-list target's folder) is opened once and
// held until the job ends; every later look, open, rename and deletion is
// relative to that descriptor, so nothing that happens to the paths can
// redirect the job. A target is a regular file found by the count and known
// by its device and inode: a name that later holds another file is not that
// target, and files that appear later are no targets at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/file_system.h"

namespace purgix {

// Why a target, or a chosen path, was left on the disk.
enum class LeftReason {
    CouldNotOpen,    // the name could not be looked at or opened
    WriteFailed,     // a write or a commit of a pass failed
    CouldNotDelete,  // renaming and deleting were refused
    Changed,         // the name came to hold another file during the job
    NotRegular,      // a link, folder, pipe, socket or device
};

// What keeps a count from taking in every chosen file.
enum class CountFailure {
    None,
    TooManyFolders,  // the chosen files lie in more folders than descriptors are left for
    OutOfMemory,
};

struct LeftAlone {
    std::string path;
    LeftReason reason;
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
    std::uint32_t folder = 0;   // index into ConfirmedSet::folders
    UniqueFd fd;                // open while it is written; across passes when `heldOpen`
    bool ownerWritable = true;  // at the count; a read-only file is made writable first
    bool heldOpen = false;      // kept open from its first pass to its removal
    bool left = false;          // left alone from now on; its reason is in `leftAlone`
};

// Other names of one file that were chosen too (a file list that names one
// file twice, under two hard-linked names): removed with it.
using OtherNames = std::vector<std::pair<std::uint32_t, std::string>>;

struct ConfirmedSet {
    std::vector<UniqueFd> folders;
    // What goes before a target's name in its shown path, per folder: the
    // chosen folder and a "/", or a chosen file's path up to its name.
    std::vector<std::string> folderPrefixes;
    std::vector<Target> targets;
    // By target index, for the few targets that have other chosen names.
    std::unordered_map<std::size_t, OtherNames> otherChosenNames;
    // Chosen paths that are no targets (file lists only), and targets left
    // during the job, in the order it happened.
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

    void Leave(Target& target, LeftReason reason) {
        if (target.left) return;
        target.left = true;
        target.fd.Reset();
        leftAlone.push_back({PathOf(target), reason});
    }
};

// The regular files directly in the folder held as `folder` (opened from
// `folderPrefix`, the chosen path followed by "/"), in listing order, each
// looked at once; their names are taken from `entries`. Entries of any
// other kind are neither targets nor reported.
ConfirmedSet CountFolderTargets(FileSystem& fs, UniqueFd folder, const std::string& folderPrefix,
                                std::vector<FolderEntry> entries);

// The chosen files, in the order given, each looked at once and each folder
// opened once. A path that names no regular file, or the same file as an
// earlier path, is no target; the first kind is reported as left alone.
ConfirmedSet CountFileListTargets(FileSystem& fs, const std::vector<std::string>& paths);

}  // namespace purgix
