#include "engine/read_back.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/block_reader.h"
#include "engine/overwrite_pass.h"

namespace purgix {
namespace {

using Outcome = ReadBackResult::Outcome;

constexpr std::uint64_t RoundUp(std::uint64_t n) {
    return (n + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
}

ReadBackResult Failed(SysError error) { return {Outcome::Failed, 0, error}; }
ReadBackResult Differs(std::uint64_t offset) { return {Outcome::Differs, offset, 0}; }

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

}  // namespace

void ReadBackBuffers::Free::operator()(char* p) const { std::free(p); }

char* ReadBackBuffers::Block(std::size_t which, std::size_t size) {
    Aligned& block = blocks_[which];
    if (size > block.size) {
        block.data.reset(static_cast<char*>(std::aligned_alloc(kDirectAlignment, RoundUp(size))));
        block.size = block.data ? RoundUp(size) : 0;
    }
    return block.data.get();
}

ReadBackResult ReadBackLetters(FileSystem& fs, int fd, const WrittenLetters& pass, ReadBackBuffers& buffers,
                               const std::function<bool()>& betweenBlocks) {
    if (pass.count == 0) return {};
    // Direct from now on: the descriptor is only read back, then closed.
    const bool direct = fs.SetDirectReads(fd, true) == 0;
    if (!direct)
        if (const SysError e = fs.DropCachedPages(fd)) return Failed(e);
    const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBackBlockSize, RoundUp(pass.count)));
    const bool ahead = pass.count > block;
    char* data[kBlocksHeld] = {};
    for (std::size_t i = 0; i < (ahead ? kBlocksHeld : 1); ++i)
        if ((data[i] = buffers.Block(i, block)) == nullptr) return Failed(ENOMEM);

    ReadBackResult result;
    LetterGenerator letters(pass.seed);
    BlockReader reader(fs, fd, pass.count, block, direct, data, ahead);
    std::uint64_t checked = 0;
    while (checked < pass.count) {
        const BlockReader::Block read = reader.Next();
        if (read.error != 0) {
            result = Failed(read.error);
            break;
        }
        const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(block, pass.count - checked));
        const std::size_t compared = std::min(read.filled, expected);
        if (const auto at = FirstDifference(letters, read.data, compared, buffers.letters())) {
            result = Differs(checked + *at);
            break;
        }
        checked += compared;
        if (compared < expected) {  // the file ends before the pass did
            result = Differs(checked);
            break;
        }
        if (checked < pass.count && betweenBlocks && !betweenBlocks()) {
            result.outcome = Outcome::Abandoned;
            break;
        }
    }
    return result;
}

}  // namespace purgix
