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

#include "engine/file_system.h"
#include "engine/letter_generator.h"

namespace purgix {

// Large files are read in blocks of this size (aligned for direct reads).
inline constexpr std::size_t kReadBackBlockSize = std::size_t{8} << 20;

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

// One reader's memory: the block read, aligned for direct reads, and the
// letters it is compared with. Grows to what the largest file needs.
class ReadBackBuffers {
public:
    char* Block(std::size_t size);
    std::vector<char>& letters() { return letters_; }

private:
    struct Free {
        void operator()(char* p) const;
    };
    std::unique_ptr<char[], Free> block_;
    std::size_t blockSize_ = 0;
    std::vector<char> letters_;
};

// Reads the first `pass.count` bytes of the open file `fd` from the device
// and compares them with the stream of `pass.seed`. Calls `betweenBlocks`,
// if any, between two blocks; false from it abandons the reading. Leaves
// `fd` reading through the cache, and touches nothing but `fd` and
// `buffers`, so that several threads may read files side by side.
ReadBackResult ReadBackLetters(FileSystem& fs, int fd, const WrittenLetters& pass, ReadBackBuffers& buffers,
                               const std::function<bool()>& betweenBlocks = {});

}  // namespace purgix
