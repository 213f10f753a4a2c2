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

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/read_back/read_ahead.h"
#include "engine/util/letter_generator.h"

namespace purgix {

// Large files are read in blocks of at most this size (aligned for direct
// reads), the next blocks read while the last is compared: 4 MiB read as
// fast as 8 MiB once the reads follow each other, and keep the read-ahead
// buffers (kBlocksHeld of them) within 8 MiB.
inline constexpr std::size_t kReadBackBlockSize = std::size_t{4} << 20;
// The size of a huge page on x86-64 and arm64 (4 KiB pages), which the
// read back's larger buffers are aligned to and advised to use; elsewhere
// the advice is taken for what it is.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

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

// One reader's memory: the blocks it reads into, aligned for direct reads
// (one compared while the next are read). Grows to what the largest file
// needs.
class ReadBackBuffers {
public:
    // Block `which` (below kBlocksHeld), of at least `size` bytes; null when
    // it cannot be had.
    char* Block(std::size_t which, std::size_t size);

private:
    struct Free {
        void operator()(char* p) const;
    };
    struct Aligned {
        std::unique_ptr<char[], Free> data;
        std::size_t size = 0;
    };
    Aligned blocks_[kBlocksHeld];
};

// Runs `read`, the wait for one block (its read, or the read ahead under
// way), and returns once it has: on another thread while the caller serves
// its windows, so that a slow device keeps nobody waiting for an answer. A
// read under way cannot be cancelled.
using BlockReader = std::function<void(const std::function<void()>& read)>;

// The first block a BlockReader reads, before the device's speed is known,
// and the time each later block is sized to take at the speed measured so
// far (within the smallest block and kReadBackBlockSize): a stop confirmed
// while a block is read takes effect within about that time.
inline constexpr std::size_t kFirstPacedBlock = std::size_t{1} << 20;
inline constexpr std::size_t kSmallestPacedBlock = std::size_t{256} << 10;
inline constexpr std::chrono::milliseconds kPacedBlockTime{250};

// The size of the next block, `previous` bytes having been read in
// `took`: a multiple of kDirectAlignment within the bounds above, and never
// more than `largest` (a multiple of it, what the buffer holds).
std::size_t NextPacedBlock(std::size_t previous, std::chrono::steady_clock::duration took, std::size_t largest);

// Reads the first `pass.count` bytes of the open file `fd` from the device
// and compares them with the stream of `pass.seed`. Calls `betweenBlocks`,
// if any, between two blocks with the bytes compared so far; false from it
// abandons the reading. A range
// of more than one block is read ahead (see ReadAhead). With `readBlock`,
// each wait for a block is run by it, in blocks sized by the device's
// speed; with `whileWaiting` too, a block read ahead on the reading thread
// is waited for here instead, `whileWaiting` called about every `interval`
// meanwhile, as `readBlock` would (no thread started for each block).
// Leaves `fd` reading directly where the file system allows it (the job
// reads a target back last, then only closes it), and touches nothing but
// `fd` and `buffers`, so that several threads may read files side by side.
ReadBackResult ReadBackLetters(FileSystem& fs, int fd, const WrittenLetters& pass, ReadBackBuffers& buffers,
                               const std::function<bool(std::uint64_t done)>& betweenBlocks = {},
                               const BlockReader& readBlock = {}, const std::function<void()>& whileWaiting = {},
                               std::chrono::milliseconds interval = std::chrono::milliseconds(50));

}  // namespace purgix
