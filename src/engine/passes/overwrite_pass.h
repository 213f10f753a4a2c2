// One overwrite of one open file: the file's bytes from position 0 to one
// past its end are replaced by the letter stream, seeded once from the
// calendar time. Committing them is the job's (see group_commit.h).
//
// A file with holes is written over its data ranges only (see
// pass_ranges.h), each byte the letter the whole stream gives its offset.
//
// A write that fails inside the file's length reaches the person through the
// job's host, as a write failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/api/clock.h"
#include "engine/sys/file_system.h"
#include "engine/api/job_host.h"

namespace purgix {

// A refusal for want of room: no space left, over the quota, or too large.
bool IsLackOfSpace(SysError error);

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
    // Writing stopped between two blocks at the between-blocks callback's
    // word: `written` letters from position 0 are written, the rest is not.
    bool stopped = false;
    // One past the last byte written: the file is at least this long now.
    std::uint64_t end = 0;
    // Where the letters went, for a file with holes; empty when they went
    // from position 0 on.
    std::vector<ByteRange> ranges;
};

// What writing the letter stream over one open file gave.
struct LetterStreamResult {
    std::uint64_t written = 0;  // what the system accepted
    SysError error = 0;         // a write that failed inside the file's length
    bool stopped = false;       // `betweenBlocks` said to stop
    std::uint64_t end = 0;      // one past the last byte written
};

// Called between two blocks with the bytes written (or read back) of the
// file so far; false stops there.
using BetweenBlocks = std::function<bool(std::uint64_t done)>;

// Writes `length` + 1 letters of the stream seeded with `seed` over the
// open file from position 0, in blocks of `buffer` (sized here), without
// committing them. Refused space for the letters past the old end is no
// failure. Calls `betweenBlocks`, if any, between two blocks with the bytes
// written so far, and stops there when it returns false. Touches nothing but `fd` and `buffer`, so
// that several threads may write files side by side, each with a buffer of
// its own.
LetterStreamResult WriteLetterStream(FileSystem& fs, int fd, std::uint64_t length, std::uint32_t seed,
                                     std::vector<char>& buffer, const BetweenBlocks& betweenBlocks = {});

// The same over `ranges` of the file only (in order and apart, the last
// holding the byte past the old end `length`): each byte gets the letter
// WriteLetterStream writes at its offset, the holes between nothing.
// `written` counts the bytes of the ranges the system accepted.
LetterStreamResult WriteLetterRanges(FileSystem& fs, int fd, std::span<const ByteRange> ranges, std::uint64_t length,
                                     std::uint32_t seed, std::vector<char>& buffer,
                                     const BetweenBlocks& betweenBlocks = {});

class FileOverwriter {
public:
    FileOverwriter(JobHost& host, FileSystem& fs, const Clock& clock = SystemClock());

    // Called between two blocks of one file (never before the first or after
    // the last) with the bytes of the file written so far, so that a long
    // file need not freeze the windows and its progress shows; false stops
    // the file there (what was written is still committed).
    void SetBetweenBlocks(BetweenBlocks callback) { betweenBlocks_ = std::move(callback); }
    // Writes `length` + 1 letters over the open file from position 0, seeded
    // from the calendar second, without committing them. A write failing
    // inside the length is told as a write failure of `path`; `written`
    // counts what the system accepted.
    OverwriteResult WriteLetters(int fd, std::uint64_t length, const std::string& path);
    // The same for the file as `now` shows it: one whose blocks hold less
    // than its length is written over its data ranges only.
    OverwriteResult WriteLetters(int fd, const FileStatus& now, const std::string& path);

private:
    JobHost& host_;
    FileSystem& fs_;
    const Clock& clock_;
    BetweenBlocks betweenBlocks_;
    std::vector<char> buffer_;  // one block, reused by every call
};

}  // namespace purgix
