// Where one pass writes over a file: every byte of its length that holds
// data, and the byte past its end.
//
// A hole holds no data: nothing of the file is there to destroy, and filling
// it takes room the file never had (a disk image of 1 TiB that holds 2 GiB
// would fill the disk at its first pass). So where a file's blocks hold less
// than its length, the pass asks the file system where its data lies and
// writes there only, each byte the letter a pass over the whole length gives
// it. A file without holes is written from position 0, as one range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/sys/file_system.h"

namespace purgix {

// Whether a file looked at as `status` may have holes: its blocks hold less
// than its length. Only then is the file system asked where its data lies.
constexpr bool MayHaveHoles(const FileStatus& status) { return status.allocated < status.length; }

// The ranges one pass writes over the open file `fd`, looked at as `status`:
// its data ranges, in order, then the byte past its end (joined to a range
// that ends there). A file without holes, or one whose file system cannot be
// asked, is one range from position 0.
std::vector<ByteRange> PassRanges(FileSystem& fs, int fd, const FileStatus& status);

// The parts of [0, `length`) outside `data` (ranges in order): its holes.
std::vector<ByteRange> HolesBetween(const std::vector<ByteRange>& data, std::uint64_t length);

// The bytes the ranges hold together.
std::uint64_t BytesIn(const std::vector<ByteRange>& ranges);

// What each target of a job held when the job found it: its length at its
// first pass and, for one with holes, where its data lay. What the job
// allocated in a file is all the rest.
class FoundLayouts {
public:
    explicit FoundLayouts(std::size_t targets) : firstLength_(targets, kNotWritten) {}

    // Notes the first pass over target `index`, of a file `length` long
    // written over `ranges` (empty: from position 0); later passes change
    // nothing.
    void NoteFirstPass(std::size_t index, std::uint64_t length, const std::vector<ByteRange>& ranges);
    // After a pass failed for want of room: gives back what the job
    // allocated in target `index`, open as `fd`, by punching holes where it
    // had holes when found and past its length then. The first error of
    // that, or 0.
    SysError GiveBack(FileSystem& fs, std::size_t index, int fd) const;

private:
    static constexpr std::uint64_t kNotWritten = UINT64_MAX;
    std::vector<std::uint64_t> firstLength_;
    std::unordered_map<std::size_t, std::vector<ByteRange>> firstData_;  // only of files with holes
};

}  // namespace purgix
