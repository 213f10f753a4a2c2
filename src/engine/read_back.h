// Reads the last pass over a file back from the device and compares it with
// the letters that pass wrote, made again from its seed.
//
// The pass was committed, so the device should hold it; but the page cache
// holds the letters whatever the device did, so the read goes past it:
// O_DIRECT where the file system takes it, otherwise the file's committed
// pages are dropped and read again. What this shows is the device's answer
// for the file's own blocks; a device that keeps old copies elsewhere
// (flash, copy-on-write) answers just the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/block_reader.h"
#include "engine/file_system.h"
#include "engine/letter_generator.h"

namespace purgix {

// Large files are read in blocks of this size (aligned for direct reads),
// the next block read while the last is compared. A read under way cannot
// be stopped: 4 MiB takes 0.4 s on a slow flash stick of 10 MB/s, and reads
// as fast as larger blocks on a disk once the reads follow each other.
inline constexpr std::size_t kReadBackBlockSize = std::size_t{4} << 20;

struct ReadBackResult {
    enum class Outcome {
        Matches,    // the device gave back every letter
        Differs,    // it gave other bytes from `offset` on, or the file ends there
        Failed,     // a call failed: `error`
        Abandoned,  // the caller's betweenBlocks said to stop
    };
    Outcome outcome = Outcome::Matches;
    std::uint64_t offset = 0;
    SysError error = 0;
};

// One reader's memory: the blocks of its BlockReader, aligned for direct
// reads (one compared while the next are read), and the letters they are
// compared with. Grows to what the largest file needs.
class ReadBackBuffers {
public:
    // Block `which` (below kBlocksHeld), of at least `size` bytes; null when
    // it cannot be had.
    char* Block(std::size_t which, std::size_t size);
    std::vector<char>& letters() { return letters_; }

private:
    struct Free {
        void operator()(char* p) const;
    };
    struct Aligned {
        std::unique_ptr<char[], Free> data;
        std::size_t size = 0;
    };
    Aligned blocks_[kBlocksHeld];
    std::vector<char> letters_;
};

// Reads the first `pass.count` bytes of the open file `fd` from the device
// and compares them with the stream of `pass.seed`. Calls `betweenBlocks`,
// if any, between two blocks; false from it abandons the reading. Leaves
// `fd` reading directly where the file system allows it (the job reads a
// target back last, then only closes it), and touches nothing but `fd` and
// `buffers`, so that several threads may read files side by side.
ReadBackResult ReadBackLetters(FileSystem& fs, int fd, const WrittenLetters& pass, ReadBackBuffers& buffers,
                               const std::function<bool()>& betweenBlocks = {});

}  // namespace purgix
