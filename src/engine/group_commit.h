// Commits many small overwritten files together.
//
// Committing each small file on its own (fdatasync) costs one device flush
// per file per pass; one syncfs for all the files of a pass costs one. The
// group keeps the files it took open until it commits them, because only a
// descriptor opened before a write-back failure hears of that failure: when
// the group commit fails, each file is committed on its own to find the ones
// it failed for, and those are reported with their paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_system.h"
#include "engine/job_host.h"

namespace purgix {

struct GroupCommitLimits {
    // Files of fewer written bytes than this go to the group; larger ones
    // are committed on their own, where the flush costs little beside the data.
    std::uint64_t fileBytesBelow = std::uint64_t{1} << 20;
    // Bounds on what waits for the commit: open descriptors (further capped
    // to half of what the process may open), and bytes written but not yet
    // committed. 2,000 files of 4 KiB commit 13% faster in one group than in
    // groups of 256.
    std::size_t maxFiles = 4096;
    std::uint64_t maxBytes = std::uint64_t{64} << 20;
};

class GroupCommit {
public:
    GroupCommit(JobHost& host, FileSystem& fs, GroupCommitLimits limits = {});
    // Closes what is still pending without committing it: the job commits
    // explicitly, so that failures are reported while the job runs.
    ~GroupCommit() = default;
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Whether a file that took `written` bytes belongs in the group.
    bool Takes(std::uint64_t written) const { return written < limits_.fileBytesBelow; }
    // Takes over an overwritten file whose data is not committed yet. Commits
    // the group first when it is full.
    void Add(UniqueFd fd, std::string path, std::uint64_t written, std::uint64_t device);
    // Commits every file taken so far. Files whose commit failed are reported
    // (IDS_WRITE_FAILED with the path).
    void Commit();
    // Characters of the files whose commit failed since the last call: they
    // were counted as written and must be taken off the job's total.
    std::uint64_t TakeFailedCharacters();

    std::size_t pending() const { return files_.size(); }

private:
    struct PendingFile {
        UniqueFd fd;
        std::string path;
        std::uint64_t written;
        std::uint64_t device;
    };

    JobHost& host_;
    FileSystem& fs_;
    GroupCommitLimits limits_;
    std::vector<PendingFile> files_;
    std::uint64_t pendingBytes_ = 0;
    std::uint64_t failedCharacters_ = 0;
};

}  // namespace purgix
