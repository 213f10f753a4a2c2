// The free-space job: what files deleted without Purgix left in a file
// system's free space is overwritten too. The job fills the free space of the
// file system that holds a folder with one pass of the job's letters, in
// files that have no name where the file system has them (else in one folder
// of the program's own), commits the fill as the file system's commits reach
// its device, reads it back past the cache and only then gives it back. It
// keeps a reserve free while it writes (the disk is never left full but for
// the last stretch), then tells a discarding device that the space is free and
// may erase the journal, which holds the deleted files' names.
//
// The main window calls WipeFreeSpace from its menu or from the command line;
// everything the person sees goes through the FreeSpaceHost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"

namespace purgix {

class FileSystem;

// Why a free-space job does not start: nothing was written.
enum class FreeSpaceRefusal {
    NotAFolder,   // the path is missing, or no folder
    InMemory,     // tmpfs or ramfs: freed pages go back to the memory, a fill reaches nothing
    ReadOnly,     // the file system is mounted read-only
    TooLittle,    // less is free than the reserve the job must leave: nothing can be wiped
    NotWritable,  // this user may not write in the folder
};

// What the person is asked to confirm before anything is written.
struct FreeSpaceToConfirm {
    std::string folder;                // as chosen
    JournalPlace place;                // the file system: device, mount point, type
    std::uint64_t freeBytes = 0;       // what the fill will write: free to this user now
    std::uint64_t bytesPerSecond = 0;  // the device's write speed when known beforehand, else 0
    // What the fill cannot reach, and why.
    std::uint64_t reservedForRoot = 0;  // blocks kept for root, the job running as another user
    // Bytes ext4 keeps for its own metadata, which no program's data may take
    // (up to 2 % of it, at most 4096 blocks): the fill leaves them, whoever
    // runs it; 0 elsewhere.
    std::uint64_t fileSystemReserve = 0;
    bool snapshots = false;          // btrfs: snapshots may still hold old blocks
    bool flash = false;              // the device's spare blocks are beyond every write
    bool namesStayInFolders = true;  // a name deleted plainly stays in its folder's blocks
    bool namedFill = false;          // no files without a name here: the fill is named, in one folder
    // Fill files a job that was killed left on this file system, removed
    // before this one begins (FAT, exFAT, NTFS).
    std::uint64_t leftoverFillFiles = 0;
};

struct FreeSpaceReport {
    enum class Ending {
        Refused,    // told why; nothing written
        Declined,   // not confirmed: nothing written
        Completed,  // the free space was filled, checked and given back
        Stopped,    // stopped by the person: every byte of the fill given back
        Failed,     // a write, commit or read back failed: the fill given back, the failure told
    };
    Ending ending = Ending::Declined;
    FreeSpaceRefusal refusal = FreeSpaceRefusal::NotAFolder;  // when Refused
    FreeSpaceToConfirm confirmed;                             // what was confirmed
    std::uint64_t bytesWritten = 0;                           // letters that reached the device
    std::uint64_t bytesChecked = 0;                           // of those, read back from the device as written
    std::uint64_t bytesNotReached =
        0;            // free at the start, not written (the reserve kept at the end, what others wrote)
    int failure = 0;  // the errno of what failed (Failed)
    // Where not all of the fill could be given back: the errno, whatever the
    // ending. The named fill's files that stay take the free space until the
    // next job on that file system removes them; `fillFolder` is where they are.
    int giveBackFailure = 0;
    std::string fillFolder;  // the named fill's folder, when there was one
    std::uint64_t leftoverFillFilesRemoved = 0;
    std::vector<TrimDone> trims;            // telling the device
    std::vector<JournalLeft> journalsLeft;  // journals not erased, and why
    double seconds = 0;
};

// What the free-space job needs of the windows. The calls shared with the
// shred job have its signatures (a window that hosts both has one of each).
class FreeSpaceHost {
public:
    virtual ~FreeSpaceHost() = default;

    virtual void TellFreeSpaceRefused(const std::string& folder, FreeSpaceRefusal why) = 0;
    // True to go on.
    virtual bool ConfirmFreeSpace(const FreeSpaceToConfirm& what) = 0;
    // After the fill was given back: whether to erase the journal too.
    virtual bool ConfirmJournalErase(const std::vector<JournalPlace>& places) = 0;
    virtual bool ConfirmStop() = 0;
    // Every job ends here, while its progress window still shows.
    virtual void TellFreeSpaceEnd(const FreeSpaceReport& report) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // The progress window: it is shown JobPosition's free-space stages, with
    // the bytes done of the free size.
    virtual std::unique_ptr<JobProgress> CreateProgress() = 0;
};

// The free space of the file system holding `folder`.
FreeSpaceReport WipeFreeSpace(FreeSpaceHost& host, FileSystem& fs, const std::string& folder,
                              const JobOptions& options = {});

}  // namespace purgix
