// Reads a file's blocks ahead, on a thread of its own.
//
// Reading a large file back one block after another, and comparing each
// before the next read starts, leaves the device idle while the letters are
// made and compared. ReadAhead reads into buffers of its own instead: while
// the caller compares one block, the device fills the next, so the whole
// check takes about as long as the read alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/sys/file_system.h"

namespace purgix {

// The buffers of one reader: the block the caller holds, and the one read
// ahead meanwhile. Comparing a block takes about half as long as reading
// it, so a third buffer kept the device no busier (1 GiB read back in the
// same 0.20-0.22 s with two as with three here), and took 4 MiB more.
inline constexpr std::size_t kBlocksHeld = 2;

// Fills `data` with up to `size` bytes of `fd` from `offset`; `filled` falls
// short only at the end of the file. A direct read that ends off the
// alignment has reached the end too.
SysError ReadBlock(FileSystem& fs, int fd, char* data, std::size_t size, std::uint64_t offset, bool direct,
                   std::size_t& filled);

class ReadAhead {
public:
    struct Block {
        const char* data = nullptr;
        std::uint64_t offset = 0;
        std::size_t wanted = 0;  // the bytes asked for
        std::size_t filled = 0;  // short only at the end of the file
        SysError error = 0;      // the read failed; no block follows
    };
    // The size of the next block, the last of `wanted` bytes having taken
    // `took` to read (see NextPacedBlock); empty for blocks of one size.
    using Pacing = std::size_t (*)(std::size_t wanted, std::chrono::steady_clock::duration took, std::size_t largest);

    // Starts reading bytes `from` (on the alignment) to `to` of `fd` into
    // `buffers`, each of `largest` bytes (a multiple of kDirectAlignment),
    // aligned for direct reads (only the first without `ahead`): in blocks
    // of `largest`, or, with `pacing`, of `firstBlock` and then as it says.
    // `direct` says whether `fd` reads directly: a direct read refused at the
    // start goes through the cache instead, its pages dropped first. Without
    // `ahead` (one block, where a thread would cost more than it saves), or
    // with no thread to be had, each block is read by Next, on the caller's
    // thread.
    ReadAhead(FileSystem& fs, int fd, std::uint64_t from, std::uint64_t to, std::size_t largest, bool direct,
              char* const buffers[kBlocksHeld], bool ahead = true, Pacing pacing = nullptr, std::size_t firstBlock = 0);
    // Waits for the read under way, if any; reads no further.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block, once read; its buffer is the caller's until the next
    // call. Only after a block that ended the range, or failed, nothing more
    // is to be taken.
    Block Next();
    // The same; while the thread's block is awaited, `whileWaiting` is
    // called on this thread about every `interval` (so a caller may serve
    // its windows without starting a thread of its own for each block).
    Block Next(const std::function<void()>& whileWaiting, std::chrono::milliseconds interval);
    // Whether the blocks are read on a thread of their own.
    bool threaded() const { return thread_.joinable(); }
    // Whether the reads are direct: false once a refused direct read went
    // through the cache. Known once the first block was taken.
    bool direct() const { return direct_; }

private:
    bool ReadInto(std::size_t slot);
    void Run();

    FileSystem& fs_;
    const int fd_;
    const std::uint64_t from_;
    const std::uint64_t to_;
    const std::size_t largest_;
    const Pacing pacing_;
    bool direct_;
    char* const buffers_[kBlocksHeld];
    // The reading side's own (the thread's, or the caller's without one).
    std::uint64_t nextOffset_;
    std::size_t nextSize_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Block read_[kBlocksHeld];  // what each buffer holds, once `ready_`
    bool ready_[kBlocksHeld] = {};
    std::size_t taken_ = 0;      // blocks the caller has taken
    std::size_t released_ = 0;   // blocks the caller is done with
    std::size_t readAhead_ = 0;  // blocks the thread has read
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace purgix
