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

#include <cstdint>
#include <vector>

#include "engine/file_system.h"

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

}  // namespace purgix
