#include "engine/block_reader.h"

#include <algorithm>
#include <cerrno>

namespace purgix {
namespace {

constexpr std::uint64_t RoundUp(std::uint64_t n) {
    return (n + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
}

// Whether `block` is the last there is to read.
bool Ends(const BlockReader::Block& block, std::size_t wanted, std::uint64_t to) {
    return block.error != 0 || block.filled < wanted || block.offset + block.filled >= to;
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

BlockReader::BlockReader(FileSystem& fs, int fd, std::uint64_t from, std::uint64_t to, std::size_t blockSize,
                         bool direct, char* const buffers[kBlocksHeld], bool ahead)
    : fs_(fs),
      fd_(fd),
      from_(from),
      to_(to),
      blockSize_(blockSize),
      direct_(direct),
      buffers_{buffers[0], buffers[1], buffers[2]} {
    if (!ahead) return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        // No thread: Next reads each block itself.
    }
}

BlockReader::~BlockReader() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Reads block `offset` into buffer `slot`; false when it is the last.
bool BlockReader::ReadInto(std::size_t slot, std::uint64_t offset) {
    Block& block = read_[slot];
    block = {buffers_[slot], offset, 0, 0};
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize_, RoundUp(to_ - offset)));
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
    return !Ends(block, want, to_);
}

void BlockReader::Run() {
    std::unique_lock lock(mutex_);
    for (std::uint64_t offset = from_;; offset += blockSize_) {
        // Block i goes where block i - kBlocksHeld was, once the caller is
        // done with it.
        const std::size_t i = readAhead_;
        changed_.wait(lock, [&] { return stopping_ || i < kBlocksHeld || released_ > i - kBlocksHeld; });
        if (stopping_) return;
        lock.unlock();
        const bool more = ReadInto(i % kBlocksHeld, offset);
        lock.lock();
        ready_[i % kBlocksHeld] = true;
        ++readAhead_;
        changed_.notify_all();
        if (!more) return;
    }
}

BlockReader::Block BlockReader::Next() {
    const std::size_t slot = taken_ % kBlocksHeld;
    if (!thread_.joinable()) {
        (void)ReadInto(slot, from_ + std::uint64_t{taken_} * blockSize_);
        ++taken_;
        return read_[slot];
    }
    std::unique_lock lock(mutex_);
    // The caller is done with the block before: its buffer may be read into
    // now, while this one waits, not only once this one is taken.
    released_ = taken_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return ready_[slot]; });
    ready_[slot] = false;
    ++taken_;
    return read_[slot];
}

}  // namespace purgix
