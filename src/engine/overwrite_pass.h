// One overwrite of one file: the file's bytes from position 0 to one past its
// end are replaced by the letter stream, seeded once from the calendar time,
// and committed to the device before the call returns.
//
// Failures reach the user through the job's host: a file that cannot be
// opened asks whether to go on (IDS_OPEN_FAILED, OK / Cancel); a write or
// commit that fails inside the file's length is reported (IDS_WRITE_FAILED).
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

class GroupCommit;

// Letters are generated into one buffer of this size and written from it.
inline constexpr std::size_t kOverwriteBlockSize = std::size_t{1} << 20;

struct OverwriteResult {
    // Characters written by this call and accepted by the system. 0 when the
    // file was skipped or empty.
    std::uint64_t written = 0;
    // The user answered Cancel to the open-failure prompt: the job is to end
    // at once. The main window has already been asked to end.
    bool cancelled = false;
};

class FileOverwriter {
public:
    FileOverwriter(JobHost& host, FileSystem& fs, const Clock& clock = SystemClock());

    // Called between two blocks of one file (never before the first or after
    // the last), so that a long file need not freeze the windows.
    void SetBetweenBlocks(std::function<void()> callback) { betweenBlocks_ = std::move(callback); }
    // With a group, files the group takes are not committed one by one: the
    // group keeps them open and commits them together (see group_commit.h).
    void SetGroupCommit(GroupCommit* group) { group_ = group; }

    // Overwrites the file at `path` once.
    OverwriteResult OverwriteFile(const std::string& path);

private:
    // Writes `length` + 1 letters from position 0; false when a write inside
    // the original length failed (already reported). `written` counts what
    // the system accepted.
    bool WriteLetters(const std::string& path, int fd, std::uint64_t length, std::uint64_t& written);
    void ReportWriteFailure(const std::string& path);

    JobHost& host_;
    FileSystem& fs_;
    const Clock& clock_;
    std::function<void()> betweenBlocks_;
    GroupCommit* group_ = nullptr;
    std::vector<char> buffer_;  // one block, reused by every call
};

}  // namespace purgix
