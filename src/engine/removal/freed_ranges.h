// A device that discards keeps the bytes of freed blocks (the last pass's
// letters, and on flash whatever remapping left behind) until they are
// written again, unless it is told they are free. Where the file system does
// not tell it itself (mounted without `discard`), the job records where each
// target lies before its removal (its extents, FIEMAP), and once the
// deletions are committed asks the file system to tell the device so
// (FITRIM over each recorded range, never the whole file system): directly
// when the job may (CAP_SYS_ADMIN), otherwise through the helper.
//
// Only ext4 and xfs: their extent maps give bytes of the device, which is
// the space FITRIM takes. btrfs maps its own logical space in both, but its
// FITRIM also discards all of every device's unallocated space, whatever the
// range, and a copy-on-write file's old blocks are not the ones it holds at
// the end; vfat's FITRIM counts clusters, not the device's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sys/byte_range.h"
#include "engine/sys/file_system.h"

namespace purgix {

// The extents of open file `file` that lie wholly on the device at known
// places (unknown, delayed, encoded, inline and shared ones are left out),
// in the file system's own addresses, in the order of the file. Where the
// map cannot be read, `error` (if given) says why.
std::vector<ByteRange> DeviceExtentsOf(FileSystem& fs, int file, SysError* error = nullptr);

// `ranges` sorted and merged where they touch or overlap; where more than
// `most` remain, the nearest are joined across their gaps (FITRIM discards
// only the free blocks of a range, so a gap joined costs time, never data).
std::vector<ByteRange> MergedRanges(std::vector<ByteRange> ranges, std::size_t most);

// Whether the file system holding open folder `folder` wants its freed
// blocks told: ext4 or xfs, not mounted with `discard`, on a device that
// discards.
bool TrimIsDue(FileSystem& fs, int folder);

// The ranges a job's destroyed targets freed, by file system.
class FreedRanges {
public:
    // Records the extents of target `index`, open as `file` in open folder
    // `folder`, where a trim is due on that file system (one look per folder);
    // where `fs` cannot map them, that the target's blocks are not known.
    void Note(FileSystem& fs, std::size_t index, int folder, int file);
    // Target `index`, at `path`, was destroyed: its recorded extents are
    // free, or its path is kept as one whose blocks the device is not told of.
    void Freed(std::size_t index, const std::string& path);
    // A removal ended: what it noted of targets not destroyed is dropped, and
    // its folders forgotten (the next job's are others, whatever their numbers).
    void EndOfRemoval();
    // Takes in the ranges `other` holds (another job's, whose removal ended).
    void Take(FreedRanges& other);
    // The free space of a whole file system, held as `folder`: `range`
    // covers it (the free-space job's).
    void Cover(UniqueFd folder, const ByteRange& range) { fileSystems_.push_back({std::move(folder), {range}, {}, 0}); }

    // A file system with freed ranges, and a folder on it held open.
    // The destroyed files on it whose extents could not be mapped: the
    // first kUnmappedNamed of them, and how many.
    struct OnFileSystem {
        UniqueFd folder;
        std::vector<ByteRange> ranges;
        std::vector<std::string> unmapped;
        std::uint64_t unmappedCount = 0;
    };
    static constexpr std::size_t kUnmappedNamed = 20;
    std::vector<OnFileSystem>& FileSystems() { return fileSystems_; }

private:
    std::unordered_map<int, int> fileSystemOfFolder_;  // -1: no trim due there
    std::unordered_map<std::uint64_t, int> fileSystemOfDevice_;
    std::vector<OnFileSystem> fileSystems_;
    struct Noted {
        int fileSystem;
        std::vector<ByteRange> extents;
        bool unmapped = false;  // the map could not be read
    };
    std::unordered_map<std::size_t, Noted> noted_;
};

}  // namespace purgix
