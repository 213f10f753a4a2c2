#include "engine/job/pass_ranges.h"

#include <utility>

namespace purgix {
namespace {

constexpr std::uint64_t kLargestBlock = 64 * 1024;  // 64 KiB pages, the largest blocks Linux has

}  // namespace

std::vector<ByteRange> PassRanges(FileSystem& fs, int fd, const FileStatus& status) {
    const std::uint64_t length = status.length;
    std::vector<ByteRange> ranges;
    if (!MayHaveHoles(status) || fs.DataRanges(fd, length, ranges) != 0) ranges.assign(1, ByteRange{0, length});
    // The byte past the end, as a pass over the whole length writes it.
    if (!ranges.empty() && ranges.back().end == length) ranges.back().end = length + 1;
    else ranges.push_back({length, length + 1});
    return ranges;
}

std::vector<ByteRange> HolesBetween(const std::vector<ByteRange>& data, std::uint64_t length) {
    std::vector<ByteRange> holes;
    std::uint64_t at = 0;
    for (const ByteRange& range : data) {
        if (range.begin >= length) break;
        if (range.begin > at) holes.push_back({at, range.begin});
        if (range.end > at) at = range.end;
    }
    if (at < length) holes.push_back({at, length});
    return holes;
}

std::uint64_t BytesIn(const std::vector<ByteRange>& ranges) {
    std::uint64_t bytes = 0;
    for (const ByteRange& range : ranges) bytes += range.size();
    return bytes;
}

void FoundLayouts::NoteFirstPass(std::size_t index, std::uint64_t length, const std::vector<ByteRange>& ranges) {
    if (firstLength_[index] != kNotWritten) return;
    firstLength_[index] = length;
    if (ranges.empty()) return;
    std::vector<ByteRange> data = ranges;
    if (data.back().end > length) data.back().end = length;  // the byte past the end was no data
    firstData_.emplace(index, std::move(data));
}

SysError FoundLayouts::GiveBack(FileSystem& fs, std::size_t index, int fd) const {
    if (firstLength_[index] == kNotWritten) return 0;
    FileStatus now;
    if (const SysError e = fs.StatOpen(fd, now)) return e;
    const auto found = firstData_.find(index);
    const std::vector<ByteRange> data =
        found != firstData_.end() ? found->second : std::vector<ByteRange>{{0, firstLength_[index]}};
    for (ByteRange hole : HolesBetween(data, now.length)) {
        // A punch frees only the blocks it covers whole: ext4 under Linux 6.1
        // and 6.12 zeroes a block covered in part and keeps it, as the one
        // of the byte past the end. The hole at the end goes on past it, to
        // the end of the largest block a file system has.
        if (hole.end == now.length) hole.end = (now.length / kLargestBlock + 1) * kLargestBlock;
        if (const SysError e = fs.PunchHole(fd, hole)) return e;
    }
    return 0;
}

}  // namespace purgix
