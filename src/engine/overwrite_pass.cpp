#include "engine/overwrite_pass.h"

#include <algorithm>
#include <cerrno>

#include "engine/failure_log.h"
#include "engine/letter_generator.h"

namespace purgix {
namespace {

// The letter past the old end needs new space; when there is none, the file
// is still wholly overwritten, so that refusal is no failure.
bool IsLackOfSpace(SysError error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

FileOverwriter::FileOverwriter(JobHost& host, FileSystem& fs, const Clock& clock)
    : host_(host), fs_(fs), clock_(clock) {}

LetterStreamResult WriteLetterStream(FileSystem& fs, int fd, std::uint64_t length, std::uint32_t seed,
                                     std::vector<char>& buffer, const std::function<void()>& betweenBlocks) {
    LetterStreamResult result;
    LetterGenerator letters(seed);
    const std::uint64_t total = length + 1;
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(total, kOverwriteBlockSize)));
    std::uint64_t& written = result.written;
    while (written < total) {
        const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(total - written, buffer.size()));
        letters.Fill(buffer.data(), block);
        std::size_t done = 0;
        SysError error = 0;
        while (done < block && error == 0) {
            std::size_t accepted = 0;
            error = fs.WriteAt(fd, buffer.data() + done, block - done, written + done, accepted);
            if (error == 0 && accepted == 0) error = EIO;  // no progress: never spin
            done += accepted;
        }
        written += done;
        if (error != 0) {
            if (!(written >= length && IsLackOfSpace(error))) result.error = error;
            return result;
        }
        if (written < total && betweenBlocks) betweenBlocks();
    }
    return result;
}

OverwriteResult FileOverwriter::WriteLetters(int fd, std::uint64_t length, const std::string& path) {
    OverwriteResult result;
    result.seed = static_cast<std::uint32_t>(clock_.CalendarSeconds());
    const LetterStreamResult stream = WriteLetterStream(fs_, fd, length, result.seed, buffer_, betweenBlocks_);
    result.written = stream.written;
    if (stream.error != 0) {
        LogFailure("write", path, stream.error);
        host_.TellWriteFailure(path);
        result.error = stream.error;
    }
    return result;
}

}  // namespace purgix
