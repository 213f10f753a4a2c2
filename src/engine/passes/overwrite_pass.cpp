#include "engine/passes/overwrite_pass.h"

#include <algorithm>
#include <cerrno>

#include "engine/util/failure_log.h"
#include "engine/util/lcg_jump.h"
#include "engine/util/letter_generator.h"
#include "engine/job/pass_ranges.h"

namespace purgix {

bool IsLackOfSpace(SysError error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

FileOverwriter::FileOverwriter(JobHost& host, FileSystem& fs, const Clock& clock)
    : host_(host), fs_(fs), clock_(clock) {}

LetterStreamResult WriteLetterStream(FileSystem& fs, int fd, std::uint64_t length, std::uint32_t seed,
                                     std::vector<char>& buffer, const BetweenBlocks& betweenBlocks) {
    const ByteRange whole{0, length + 1};
    return WriteLetterRanges(fs, fd, std::span(&whole, 1), length, seed, buffer, betweenBlocks);
}

LetterStreamResult WriteLetterRanges(FileSystem& fs, int fd, std::span<const ByteRange> ranges, std::uint64_t length,
                                     std::uint32_t seed, std::vector<char>& buffer,
                                     const BetweenBlocks& betweenBlocks) {
    LetterStreamResult result;
    std::uint64_t left = 0;
    for (const ByteRange& range : ranges) left += range.size();
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, kOverwriteBlockSize)));
    for (const ByteRange& range : ranges) {
        // The stream jumps over what lies before the range.
        LetterGenerator letters(LcgJump(range.begin).Apply(seed));
        std::uint64_t at = range.begin;
        while (at < range.end) {
            const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(range.end - at, buffer.size()));
            letters.Fill(buffer.data(), block);
            std::size_t done = 0;
            SysError error = 0;
            while (done < block && error == 0) {
                std::size_t accepted = 0;
                error = fs.WriteAt(fd, buffer.data() + done, block - done, at + done, accepted);
                if (error == 0 && accepted == 0) error = EIO;  // no progress: never spin
                done += accepted;
            }
            at += done;
            left -= done;
            result.written += done;
            if (done > 0) result.end = at;
            if (error != 0) {
                // The letter past the old end needs new space; when there is
                // none, the file is still wholly overwritten: no failure.
                if (!(at >= length && IsLackOfSpace(error))) result.error = error;
                return result;
            }
            if (left > 0 && betweenBlocks && !betweenBlocks(result.written)) {
                result.stopped = true;
                return result;
            }
        }
    }
    return result;
}

OverwriteResult FileOverwriter::WriteLetters(int fd, std::uint64_t length, const std::string& path) {
    FileStatus whole;
    whole.length = length;
    whole.allocated = length;
    return WriteLetters(fd, whole, path);
}

OverwriteResult FileOverwriter::WriteLetters(int fd, const FileStatus& now, const std::string& path) {
    OverwriteResult result;
    result.seed = static_cast<std::uint32_t>(clock_.CalendarSeconds());
    LetterStreamResult stream;
    if (MayHaveHoles(now)) {
        result.ranges = PassRanges(fs_, fd, now);
        stream = WriteLetterRanges(fs_, fd, result.ranges, now.length, result.seed, buffer_, betweenBlocks_);
    } else {
        stream = WriteLetterStream(fs_, fd, now.length, result.seed, buffer_, betweenBlocks_);
    }
    result.written = stream.written;
    result.stopped = stream.stopped;
    result.end = stream.end;
    if (stream.error != 0) {
        LogFailure("write", path, stream.error);
        host_.TellWriteFailure(path);
        result.error = stream.error;
    }
    return result;
}

}  // namespace purgix
