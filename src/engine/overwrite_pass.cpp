#include "engine/overwrite_pass.h"

#include <algorithm>
#include <cerrno>

#include "engine/group_commit.h"
#include "engine/letter_generator.h"
#include "res/catalogue.h"

namespace purgix {
namespace {

// The letter past the old end needs new space; when there is none, the file
// is still wholly overwritten, so that refusal is no failure.
bool IsLackOfSpace(SysError error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

FileOverwriter::FileOverwriter(JobHost& host, FileSystem& fs, const Clock& clock)
    : host_(host), fs_(fs), clock_(clock) {}

OverwriteResult FileOverwriter::OverwriteFile(const std::string& path) {
    OverwriteResult result;
    UniqueFd fd;
    FileStatus status;
    if (fs_.OpenRegularForUpdate(path, fd, status) != 0) {
        if (host_.ShowMessage(Format(IDS_OPEN_FAILED, {path}), MessageButtons::OkCancel) != MessageAnswer::Ok) {
            host_.RequestEnd();
            result.cancelled = true;
        }
        return result;
    }
    const std::uint64_t length = status.length;
    if (length == 0) return result;  // nothing to cover; the generator is not even seeded

    std::uint64_t written = 0;
    if (!WriteLetters(path, fd.get(), length, written)) {
        // What was written is counted; try to get it to the device as well.
        fs_.SyncData(fd.get());
        result.written = written;
        return result;
    }
    if (group_ != nullptr && group_->Takes(written)) {
        result.written = written;
        group_->Add(std::move(fd), path, written, status.device);
        return result;
    }
    if (fs_.SyncData(fd.get()) != 0) {
        // Nothing of this pass can be said to be on the device.
        ReportWriteFailure(path);
        return result;
    }
    result.written = written;
    return result;
}

bool FileOverwriter::WriteLetters(const std::string& path, int fd, std::uint64_t length, std::uint64_t& written) {
    LetterGenerator letters(static_cast<std::uint32_t>(clock_.CalendarSeconds()));
    const std::uint64_t total = length + 1;
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(total, kOverwriteBlockSize)));
    written = 0;
    while (written < total) {
        const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(total - written, buffer_.size()));
        letters.Fill(buffer_.data(), block);
        std::size_t done = 0;
        SysError error = 0;
        while (done < block && error == 0) {
            std::size_t accepted = 0;
            error = fs_.WriteAt(fd, buffer_.data() + done, block - done, written + done, accepted);
            if (error == 0 && accepted == 0) error = EIO;  // no progress: never spin
            done += accepted;
        }
        written += done;
        if (error != 0) {
            if (written >= length && IsLackOfSpace(error)) return true;
            ReportWriteFailure(path);
            return false;
        }
        if (written < total && betweenBlocks_) betweenBlocks_();
    }
    return true;
}

void FileOverwriter::ReportWriteFailure(const std::string& path) {
    host_.ShowMessage(Format(IDS_WRITE_FAILED, {path}), MessageButtons::Ok);
}

}  // namespace purgix
