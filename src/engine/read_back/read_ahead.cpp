#include "engine/read_back/read_ahead.h"

#include <algorithm>
#include <cerrno>

namespace purgix {
namespace {

constexpr std::uint64_t RoundUp(std::uint64_t n) {
    return (n + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
}

// Whether `block` is the last there is to read.
bool Ends(const ReadAhead::Block& block, std::uint64_t to) {
    return block.error != 0 || block.filled < block.wanted || block.offset + block.filled >= to;
}

}  // namespace

SysError ReadBlock(FileSystem& fs, int fd, char* data, std::size_t size, std::uint64_t offset, bool direct,
                   std::size_t& filled) {
    filled = 0;
    while (filled < size) {
        std::size_t got = 0;
        if (const SysError e = fs.ReadAt(fd, data + filled, size - filled, offset + filled, got)) return e;
        if (got == 0) break;
        filled += got;
        if (direct && filled % kDirectAlignment != 0) break;
    }
    return 0;
}

ReadAhead::ReadAhead(FileSystem& fs, int fd, std::uint64_t from, std::uint64_t to, std::size_t largest, bool direct,
                     char* const buffers[kBlocksHeld], bool ahead, Pacing pacing, std::size_t firstBlock)
    : fs_(fs),
      fd_(fd),
      from_(from),
      to_(to),
      largest_(largest),
      pacing_(pacing),
      direct_(direct),
      buffers_{buffers[0], buffers[1]},
      nextOffset_(from),
      nextSize_(pacing && firstBlock > 0 ? std::min(firstBlock, largest) : largest) {
    if (!ahead) return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        // No thread: Next reads each block itself.
    }
}

ReadAhead::~ReadAhead() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Reads the next block into buffer `slot`; false when it is the last.
bool ReadAhead::ReadInto(std::size_t slot) {
    Block& block = read_[slot];
    const std::uint64_t offset = nextOffset_;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(nextSize_, RoundUp(to_ - offset)));
    block = {buffers_[slot], offset, want, 0, 0};
    const auto started = std::chrono::steady_clock::now();
    block.error = ReadBlock(fs_, fd_, buffers_[slot], want, offset, direct_, block.filled);
    if (block.error == EINVAL && direct_ && offset == from_) {
        // The file system took the flag but refuses the read (a device with
        // larger blocks than our alignment): through the cache, its pages
        // dropped so that they come from the device.
        direct_ = false;
        block.error = fs_.SetDirectReads(fd_, false);
        if (block.error == 0) block.error = fs_.DropCachedPages(fd_);
        if (block.error == 0) block.error = ReadBlock(fs_, fd_, buffers_[slot], want, offset, false, block.filled);
    }
    if (pacing_) nextSize_ = pacing_(want, std::chrono::steady_clock::now() - started, largest_);
    nextOffset_ = offset + want;
    return !Ends(block, to_);
}

void ReadAhead::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Block i goes where block i - kBlocksHeld was, once the caller is
        // done with it.
        const std::size_t i = readAhead_;
        changed_.wait(lock, [&] { return stopping_ || i < kBlocksHeld || released_ > i - kBlocksHeld; });
        if (stopping_) return;
        lock.unlock();
        const bool more = ReadInto(i % kBlocksHeld);
        lock.lock();
        ready_[i % kBlocksHeld] = true;
        ++readAhead_;
        changed_.notify_all();
        if (!more) return;
    }
}

ReadAhead::Block ReadAhead::Next() { return Next({}, std::chrono::milliseconds(0)); }

ReadAhead::Block ReadAhead::Next(const std::function<void()>& whileWaiting, std::chrono::milliseconds interval) {
    const std::size_t slot = taken_ % kBlocksHeld;
    if (!thread_.joinable()) {
        (void)ReadInto(slot);
        ++taken_;
        return read_[slot];
    }
    std::unique_lock lock(mutex_);
    // The caller is done with the block before: its buffer may be read into
    // now, while this one waits, not only once this one is taken.
    released_ = taken_;
    changed_.notify_all();
    const auto ready = [&] { return ready_[slot]; };
    if (!whileWaiting) {
        changed_.wait(lock, ready);
    } else {
        // Never a busy loop, even when the caller asks to be called at once.
        const auto wait = std::max(interval, std::chrono::milliseconds(1));
        while (!changed_.wait_for(lock, wait, ready)) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    ready_[slot] = false;
    ++taken_;
    return read_[slot];
}

}  // namespace purgix
