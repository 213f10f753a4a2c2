// Commits many small overwritten files together.
//
// Committing each small file on its own (fdatasync) costs one device flush
// per file per pass; one syncfs for all the files of a pass costs one. The
// files stay open until they are committed, because only a descriptor opened
// before a write-back failure hears of that failure: when the group commit
// fails, each file is committed on its own to find the ones it failed for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/file_system.h"

namespace purgix {

struct GroupCommitLimits {
    // Files of fewer written bytes than this go to the group; larger ones
    // are committed on their own, where the flush costs little beside the data.
    std::uint64_t fileBytesBelow = std::uint64_t{1} << 20;
    // Bounds on what waits for the commit: files kept open for it alone
    // (each takes a descriptor while it waits; the job keeps this within the
    // descriptors it may hold), and bytes written but not yet committed.
    // 2,000 files of 4 KiB commit 13% faster in one group than in groups of
    // 256.
    std::size_t maxFiles = 4096;
    std::uint64_t maxBytes = std::uint64_t{64} << 20;
};

class GroupCommit {
public:
    // One overwritten file waiting for its commit; `fd` stays the caller's.
    struct Pending {
        int fd;
        std::size_t target;  // the caller's index of the file
        std::uint64_t written;
        std::uint64_t device;
        // Open for this wait only (not held across passes): counts towards
        // the bound on waiting files.
        bool openForTheCommit = true;
        SysError error = 0;  // why its commit failed, as the system said
    };

    GroupCommit(FileSystem& fs, GroupCommitLimits limits = {});

    // Whether a file that took `written` bytes belongs in the group.
    bool Takes(std::uint64_t written) const { return written < limits_.fileBytesBelow; }
    // Whether adding `written` more bytes would pass a bound: commit first.
    bool Full(std::uint64_t written) const;
    void Add(const Pending& file);
    // Commits every file added so far; returns those whose commit failed,
    // each with its own error.
    std::vector<Pending> Commit();

    std::size_t pending() const { return files_.size(); }

private:
    FileSystem& fs_;
    GroupCommitLimits limits_;
    std::vector<Pending> files_;
    std::size_t openForTheCommit_ = 0;
    std::uint64_t pendingBytes_ = 0;
};

}  // namespace purgix
