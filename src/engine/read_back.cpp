#include "engine/read_back.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "engine/lcg_jump.h"
#include "engine/overwrite_pass.h"

namespace purgix {
namespace {

using Outcome = ReadBackResult::Outcome;

constexpr std::uint64_t RoundUp(std::uint64_t n) {
    return (n + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
}
constexpr std::uint64_t AlignDown(std::uint64_t n) { return n / kDirectAlignment * kDirectAlignment; }

ReadBackResult Failed(SysError error) { return {Outcome::Failed, 0, error}; }
ReadBackResult Differs(std::uint64_t offset) { return {Outcome::Differs, offset, 0}; }

// Fills `data` with up to `size` bytes from `offset`; `filled` falls short
// only at the end of the file. A direct read that ends off the alignment has
// reached the end too.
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

// Where the next `size` letters of `letters` first differ from `data`, if
// they do; `scratch` holds the letters a slice at a time.
std::optional<std::size_t> FirstDifference(LetterGenerator& letters, const char* data, std::size_t size,
                                           std::vector<char>& scratch) {
    scratch.resize(std::min(size, kOverwriteBlockSize));
    for (std::size_t done = 0; done < size;) {
        const std::size_t slice = std::min(size - done, scratch.size());
        letters.Fill(scratch.data(), slice);
        if (std::memcmp(scratch.data(), data + done, slice) != 0)
            return done +
                   static_cast<std::size_t>(std::mismatch(scratch.data(), scratch.data() + slice, data + done).first -
                                            scratch.data());
        done += slice;
    }
    return std::nullopt;
}

// Reads through the page cache again, with the file's pages dropped first.
SysError ReadThroughDroppedCache(FileSystem& fs, int fd) {
    (void)fs.SetDirectReads(fd, false);
    return fs.DropCachedPages(fd);
}

}  // namespace

void ReadBackBuffers::Free::operator()(char* p) const { std::free(p); }

char* ReadBackBuffers::Block(std::size_t size) {
    if (size > blockSize_) {
        block_.reset(static_cast<char*>(std::aligned_alloc(kDirectAlignment, RoundUp(size))));
        blockSize_ = block_ ? RoundUp(size) : 0;
    }
    return block_.get();
}

std::size_t NextPacedBlock(std::size_t previous, std::chrono::steady_clock::duration took, std::size_t largest) {
    const double seconds = std::chrono::duration<double>(took).count();
    const double fitting =
        seconds > 0 ? static_cast<double>(previous) / seconds * std::chrono::duration<double>(kPacedBlockTime).count()
                    : static_cast<double>(largest);
    const double bounded =
        std::clamp(fitting, static_cast<double>(std::min(largest, kSmallestPacedBlock)), static_cast<double>(largest));
    return std::max(kDirectAlignment, static_cast<std::size_t>(bounded) / kDirectAlignment * kDirectAlignment);
}

ReadBackResult ReadBackLetters(FileSystem& fs, int fd, const WrittenLetters& pass, ReadBackBuffers& buffers,
                               const std::function<bool()>& betweenBlocks, const BlockReader& readBlock) {
    if (pass.count == 0) return {};
    // What the pass wrote, not what the file system reports now: its own
    // byte past the end, and pages cached or dropped, move the data ranges.
    const ByteRange whole{0, pass.count};
    const std::span<const ByteRange> ranges = pass.ranges ? std::span(*pass.ranges) : std::span(&whole, 1);
    bool direct = fs.SetDirectReads(fd, true) == 0;
    if (!direct)
        if (const SysError e = fs.DropCachedPages(fd)) return Failed(e);
    std::uint64_t widest = 0;
    for (const ByteRange& range : ranges) widest = std::max(widest, range.end - AlignDown(range.begin));
    const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBackBlockSize, RoundUp(widest)));
    char* data = buffers.Block(block);
    if (data == nullptr) return Failed(ENOMEM);

    ReadBackResult result;
    // Read by `readBlock`, blocks are paced by the device's speed.
    std::size_t paced = std::min(block, kFirstPacedBlock);
    const auto readOneBlock = [&](std::size_t want, std::uint64_t at, std::size_t& filled) {
        if (!readBlock) return ReadBlock(fs, fd, data, want, at, direct, filled);
        SysError error = 0;
        const auto started = std::chrono::steady_clock::now();
        readBlock([&] { error = ReadBlock(fs, fd, data, want, at, direct, filled); });
        paced = NextPacedBlock(want, std::chrono::steady_clock::now() - started, block);
        return error;
    };
    bool firstRead = true;
    std::uint64_t left = pass.count;  // letters not compared yet
    for (const ByteRange& range : ranges) {
        if (left == 0 || result.outcome != Outcome::Matches) break;
        const std::uint64_t end = std::min(range.end, range.begin + left);
        LetterGenerator letters(LcgJump(range.begin).Apply(pass.seed));
        // Reads start on the alignment; the bytes before the range are skipped.
        std::uint64_t at = AlignDown(range.begin);
        std::uint64_t checked = range.begin;
        while (checked < end) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(readBlock ? paced : block, RoundUp(end - at)));
            std::size_t filled = 0;
            SysError error = readOneBlock(want, at, filled);
            if (error == EINVAL && direct && firstRead) {
                // The file system took the flag but refuses the read (a device
                // with larger blocks than our alignment): through the cache.
                direct = false;
                error = ReadThroughDroppedCache(fs, fd);
                if (error == 0) error = readOneBlock(want, at, filled);
            }
            firstRead = false;
            if (error != 0) {
                result = Failed(error);
                break;
            }
            const auto skip = static_cast<std::size_t>(checked - at);
            const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(want, end - at)) - skip;
            const std::size_t compared = filled > skip ? std::min(filled - skip, expected) : 0;
            if (const auto differs = FirstDifference(letters, data + skip, compared, buffers.letters())) {
                result = Differs(checked + *differs);
                break;
            }
            checked += compared;
            left -= compared;
            if (compared < expected) {  // the file ends before the pass did
                result = Differs(checked);
                break;
            }
            at = checked;  // the next block starts where this one ended: on the alignment
            if (left > 0 && betweenBlocks && !betweenBlocks()) {
                result.outcome = Outcome::Abandoned;
                break;
            }
        }
    }
    if (direct) (void)fs.SetDirectReads(fd, false);
    return result;
}

}  // namespace purgix
