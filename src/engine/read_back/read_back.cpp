#include "engine/read_back/read_back.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>

#include "engine/util/lcg_jump.h"
#include "engine/read_back/read_ahead.h"
#include "engine/passes/overwrite_pass.h"

namespace purgix {
namespace {

using Outcome = ReadBackResult::Outcome;

constexpr std::uint64_t RoundUp(std::uint64_t n) {
    return (n + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
}
constexpr std::uint64_t AlignDown(std::uint64_t n) { return n / kDirectAlignment * kDirectAlignment; }

ReadBackResult Failed(SysError error) { return {Outcome::Failed, 0, error}; }
ReadBackResult Differs(std::uint64_t offset) { return {Outcome::Differs, offset, 0}; }

// Where the next `size` letters of `letters` first differ from `data`, if
// they do: one pass over the data, the letters made and compared in
// registers.
std::optional<std::size_t> FirstDifference(LetterGenerator& letters, const char* data, std::size_t size) {
    const std::size_t differs = letters.Match(data, size);
    if (differs == size) return std::nullopt;
    return differs;
}

}  // namespace

void ReadBackBuffers::Free::operator()(char* p) const { std::free(p); }

char* ReadBackBuffers::Block(std::size_t which, std::size_t size) {
    Aligned& block = blocks_[which];
    if (size > block.size) {
        // A block of a huge page or more is kept in huge pages where the
        // system gives them: a direct read pins every page of its buffer, and
        // here 256 MiB read directly in 4 MiB blocks took 0.17 s into small
        // pages against 0.05-0.07 s into huge ones.
        const bool huge = size >= kHugePage;
        const std::size_t bytes = huge ? (size + kHugePage - 1) / kHugePage * kHugePage : RoundUp(size);
        block.data.reset(static_cast<char*>(std::aligned_alloc(huge ? kHugePage : kDirectAlignment, bytes)));
        if (block.data && huge) (void)::madvise(block.data.get(), bytes, MADV_HUGEPAGE);
        block.size = block.data ? bytes : 0;
    }
    return block.data.get();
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
                               const std::function<bool(std::uint64_t done)>& betweenBlocks,
                               const BlockReader& readBlock, const std::function<void()>& whileWaiting,
                               std::chrono::milliseconds interval) {
    if (pass.count == 0) return {};
    // What the pass wrote, not what the file system reports now: its own
    // byte past the end, and pages cached or dropped, move the data ranges.
    const ByteRange whole{0, pass.count};
    const std::span<const ByteRange> ranges = pass.ranges ? std::span(*pass.ranges) : std::span(&whole, 1);
    // Direct from now on: the descriptor is only read back, then closed.
    bool direct = fs.SetDirectReads(fd, true) == 0;
    if (!direct)
        if (const SysError e = fs.DropCachedPages(fd)) return Failed(e);
    std::uint64_t widest = 0;
    for (const ByteRange& range : ranges) widest = std::max(widest, range.end - AlignDown(range.begin));
    const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBackBlockSize, RoundUp(widest)));
    // A file of no more than the smallest paced block is read here: even a
    // slow device gives it within a moment, and a thread to serve the
    // windows meanwhile would cost more than the read (a thread for each of
    // a million small files opened again). Larger ones are waited for by
    // `readBlock`, their blocks paced by the device's speed.
    const BlockReader& serve = RoundUp(widest) > kSmallestPacedBlock ? readBlock : BlockReader{};
    const ReadAhead::Pacing pacing = serve ? &NextPacedBlock : nullptr;
    const bool ahead = widest > (pacing ? std::min(block, kFirstPacedBlock) : block);
    char* data[kBlocksHeld] = {};
    for (std::size_t i = 0; i < (ahead ? kBlocksHeld : 1); ++i)
        if ((data[i] = buffers.Block(i, block)) == nullptr) return Failed(ENOMEM);

    ReadBackResult result;
    std::uint64_t left = pass.count;  // letters not compared yet
    for (const ByteRange& range : ranges) {
        if (left == 0 || result.outcome != Outcome::Matches) break;
        const std::uint64_t end = std::min(range.end, range.begin + left);
        LetterGenerator letters(LcgJump(range.begin).Apply(pass.seed));
        // Reads start on the alignment; the bytes before the range are skipped.
        const std::uint64_t from = AlignDown(range.begin);
        ReadAhead reader(fs, fd, from, end, block, direct, data, ahead, pacing, kFirstPacedBlock);
        std::uint64_t checked = range.begin;
        while (checked < end) {
            ReadAhead::Block read;
            if (serve && whileWaiting && reader.threaded()) read = reader.Next(whileWaiting, interval);
            else if (serve) serve([&] { read = reader.Next(); });
            else read = reader.Next();
            direct = reader.direct();  // a refused direct read goes through the cache from then on
            if (read.error != 0) {
                result = Failed(read.error);
                break;
            }
            const auto skip = static_cast<std::size_t>(checked - read.offset);
            const auto expected =
                static_cast<std::size_t>(std::min<std::uint64_t>(read.wanted, end - read.offset)) - skip;
            const std::size_t compared = read.filled > skip ? std::min(read.filled - skip, expected) : 0;
            if (const auto differs = FirstDifference(letters, read.data + skip, compared)) {
                result = Differs(checked + *differs);
                break;
            }
            checked += compared;
            left -= compared;
            if (compared < expected) {  // the file ends before the pass did
                result = Differs(checked);
                break;
            }
            if (left > 0 && betweenBlocks && !betweenBlocks(pass.count - left)) {
                result.outcome = Outcome::Abandoned;
                break;
            }
        }
    }
    return result;
}

}  // namespace purgix
