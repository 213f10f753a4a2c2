// How the small files of a pass are committed together: the way, and the
// bounds on what waits for the commit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace purgix {

enum class CommitWay {
    // Where one syncfs carries the data to the device: the whole file
    // system when little else waits there, else each file. Nothing in memory.
    Measured,
    WholeFileSystem,  // one syncfs per file system where it carries the data; each file when that fails
    EachFile,         // every file on its own, side by side
};

struct GroupCommitLimits {
    // Files of fewer written bytes than this go to the group; larger ones
    // are committed on their own, where the flush costs little beside the data.
    std::uint64_t fileBytesBelow = std::uint64_t{1} << 20;
    // Bounds on what waits for the commit: files kept open for it alone
    // (each takes a descriptor while it waits; the job keeps this within the
    // descriptors it may hold), and bytes written but not yet committed.
    // 2,000 files of 4 KiB commit 13% faster in one group than in groups of
    // 256.
    std::size_t maxFiles = 4096;
    std::uint64_t maxBytes = std::uint64_t{64} << 20;
    CommitWay way = CommitWay::Measured;
    // Threads committing files side by side; 2,000 files of 4 KiB commit
    // about as fast on 16 as on 64, and twice as fast as on 4.
    std::size_t commitThreads = 16;
};

}  // namespace purgix
