// One overwrite of one open file: the file's bytes from position 0 to one
// past its end are replaced by the letter stream, seeded once from the
// calendar time. Committing them is the job's (see group_commit.h).
//
// A write that fails inside the file's length reaches the person through the
// job's host, as a write failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/file_system.h"
#include "engine/job_host.h"

namespace purgix {

// Letters are generated into one buffer of this size and written from it.
inline constexpr std::size_t kOverwriteBlockSize = std::size_t{1} << 20;

struct OverwriteResult {
    // Characters written by this call and accepted by the system. 0 when the
    // file was skipped or empty.
    std::uint64_t written = 0;
    // The seed of the letters written.
    std::uint32_t seed = 0;
    // A write inside the file's length failed (already told): part of the
    // file may hold its old data. 0 when none did.
    SysError error = 0;
};

// What writing the letter stream over one open file gave.
struct LetterStreamResult {
    std::uint64_t written = 0;  // what the system accepted
    SysError error = 0;         // a write that failed inside the file's length
};

// Writes `length` + 1 letters of the stream seeded with `seed` over the
// open file from position 0, in blocks of `buffer` (sized here), without
// committing them. Refused space for the letters past the old end is no
// failure. Calls `betweenBlocks`, if any, between two blocks. Touches
// nothing but `fd` and `buffer`, so that several threads may write files
// side by side, each with a buffer of its own.
LetterStreamResult WriteLetterStream(FileSystem& fs, int fd, std::uint64_t length, std::uint32_t seed,
                                     std::vector<char>& buffer, const std::function<void()>& betweenBlocks = {});

class FileOverwriter {
public:
    FileOverwriter(JobHost& host, FileSystem& fs, const Clock& clock = SystemClock());

    // Called between two blocks of one file (never before the first or after
    // the last), so that a long file need not freeze the windows.
    void SetBetweenBlocks(std::function<void()> callback) { betweenBlocks_ = std::move(callback); }
    // Writes `length` + 1 letters over the open file from position 0, seeded
    // from the calendar second, without committing them. A write failing
    // inside the length is told as a write failure of `path`; `written`
    // counts what the system accepted.
    OverwriteResult WriteLetters(int fd, std::uint64_t length, const std::string& path);

private:
    JobHost& host_;
    FileSystem& fs_;
    const Clock& clock_;
    std::function<void()> betweenBlocks_;
    std::vector<char> buffer_;  // one block, reused by every call
};

}  // namespace purgix
