// The names of destroyed files stay in the journal of an ext4 file system
// (its folders' blocks are journaled) until the journal wraps round. Once a
// job's deletions are committed, the journals of the ext4 file systems it
// changed are erased, as the person decides: flushed and zeroed with
// EXT4_IOC_CHECKPOINT, directly when the job may (CAP_SYS_ADMIN), otherwise
// by the privileged helper through pkexec. xfs has no way to do so while
// mounted: its log is named as left.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/job/job_hooks.h"
#include "engine/api/job_report.h"

namespace purgix {

// A file system a job changed whose journal may keep the names.
struct ChangedJournal {
    JournalPlace place;
    UniqueFd folder;  // a folder on it, held open: the helper's standard input
    bool erasable;    // ext4 with a journal; false for xfs's log and btrfs
    // Why it is left where it cannot be erased: xfs's log, or btrfs's tree blocks.
    JournalOutcome unerasable = JournalOutcome::NoOnlineErase;
    // What an ext4 journal holds besides the names: every file's contents
    // (data=journal), or small files' (a destroyed file's data lay inline).
    enum class Holds { Names, SmallFiles, EveryFile };
    Holds holds = Holds::Names;
};

// The file systems that hold `folders` (open folders, one per file system
// is kept) and journal the names of folder entries, or keep them in old
// tree blocks (btrfs). `inlineFolders` are those of `folders` where a
// destroyed file had its data in its inode.
std::vector<ChangedJournal> ChangedJournals(FileSystem& fs, const std::vector<int>& folders,
                                            const std::vector<int>& inlineFolders = {});

// Erases the journal of the file system that holds `folder`; Erased, or why
// not. Where pkexec failed for another reason than a refusal, what it said
// goes to `said`, if given.
JournalOutcome EraseJournal(FileSystem& fs, int folder, const JobOptions& options, const JobHooks& hooks,
                            std::string* said = nullptr);

// Asks the person once about the erasable journals (`confirm`, true to
// erase them), erases them, and puts what was done, and where the names may
// remain, in the report. `serve` keeps the windows served while the helper
// waits for the authorisation.
using JournalQuestion = std::function<bool(const std::vector<JournalPlace>&)>;
void EraseJournals(const JournalQuestion& confirm, FileSystem& fs, std::vector<ChangedJournal> journals,
                   const JobOptions& options, const JobHooks& hooks, const std::function<void()>& serve,
                   JobReport& report);

}  // namespace purgix
