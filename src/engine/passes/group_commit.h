// Commits many small overwritten files together.
//
// Committing each small file on its own, one after another, costs one
// device flush per file per pass. A group's files are committed side by
// side instead: their write-back is started for all of them first, then a
// few threads commit one file each at a time, so the flushes overlap. One
// syncfs for the whole file system is cheaper still when nothing else is
// waiting to be written there, but it also waits for every other program's
// unwritten data: it is taken only when the system's count of unwritten
// pages shows little beside the group's own, and only on the file systems
// whose syncfs carries the data to the device (commit_scope.h): on FUSE and
// network file systems each file is committed on its own, every pass.
//
// The files stay open until they are committed, because only a descriptor
// opened before a write-back failure hears of that failure: each file's
// commit reports on that file, with its own error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/commit_limits.h"
#include "engine/sys/file_system.h"
#include "engine/util/job_threads.h"

namespace purgix {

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

    // Its helpers are the job's `threads` when given.
    GroupCommit(FileSystem& fs, GroupCommitLimits limits = {}, JobThreads* threads = nullptr);

    // Whether a file that took `written` bytes belongs in the group.
    bool Takes(std::uint64_t written) const { return written < limits_.fileBytesBelow; }
    // Whether adding `written` more bytes would pass a bound: commit first.
    bool Full(std::uint64_t written) const;
    void Add(const Pending& file);
    // Commits every file added so far; returns those whose commit failed,
    // each with its own error. May be called on another thread than Add,
    // never at the same time.
    std::vector<Pending> Commit();

    std::size_t pending() const { return files_.size(); }

private:
    bool WholeFileSystemPays() const;
    // What a commit of the file system `file` lies on carries; asked once a file system.
    CommitScope ScopeOf(const Pending& file);
    // Commits the files at `which` side by side; sets the error of each.
    void CommitEach(const std::vector<std::size_t>& which);

    FileSystem& fs_;
    GroupCommitLimits limits_;
    ThreadsFor threads_;
    std::vector<Pending> files_;
    std::size_t openForTheCommit_ = 0;
    std::uint64_t pendingBytes_ = 0;
    std::uint64_t pendingPages_ = 0;                             // the pages the group's writes made dirty
    std::vector<std::pair<std::uint64_t, CommitScope>> scopes_;  // by device, as asked
};

// Bytes written by programs and not yet on their devices, from the text of
// /proc/meminfo (Dirty and Writeback); nothing when it holds neither.
std::optional<std::uint64_t> UnwrittenBytesOf(const std::string& meminfo);
// Whether one commit of the whole file system costs less than committing
// `files` files one by one: what the others left unwritten (the system's
// `unwritten` bytes less the group's `own`) must be about what the
// file-by-file commits would cost, at the device's speed.
bool WholeFileSystemCommitPays(std::uint64_t unwritten, std::uint64_t own, std::size_t files);

}  // namespace purgix
