// What became of a shred job: how it ended and what it did. The job hands
// it to its host at the end, and returns it to its caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string>
#include <vector>

#include "posix/directory_reader.h"

namespace purgix {

inline constexpr std::uint32_t kMinimumPasses = 10;

// Why a target, or a chosen path, was left on the disk.
enum class LeftReason {
    CouldNotOpen,    // the name could not be looked at or opened
    WriteFailed,     // a write or a commit of a pass failed
    CouldNotDelete,  // renaming and deleting were refused
    Changed,         // the name came to hold another file during the job
    NotRegular,      // a link, folder, pipe, socket or device
    MountPoint,      // another file system, or a file, is mounted on the name
    NotCommitted,    // deleted, but the folder's commit failed: the name may come back
    ReadBack,        // the device did not give the last pass back
    SymbolicLink,    // chosen by name, a link: neither it nor what it leads to is touched
    CouldNotRead,    // a file beside the targets (a recent-file list) could not be read
    NotAValidList,   // a recent-file list that is not well-formed XML of its kind: left untouched
    NotUtf8,         // a recent-file list in another encoding than UTF-8: left untouched
};

// What keeps a count from taking in every chosen file.
enum class CountFailure {
    None,
    TooManyFolders,  // the chosen files lie in more folders than descriptors are left for
    OutOfMemory,     // the count ran out of memory
};

// A chosen path, or a target, left on the disk, and why.
struct LeftAlone {
    std::string path;
    LeftReason reason;
    SysError error = 0;  // the system's reason, when a call failed
};

// A file system whose journal may keep the names of destroyed files.
struct JournalPlace {
    std::string device;      // as mounted ("/dev/sda2")
    std::string mountPoint;  // where ("/home")
    std::string type;        // "ext4", "xfs"
    bool operator==(const JournalPlace&) const = default;
};

// What became of one journal.
enum class JournalOutcome {
    Erased,
    Kept,           // the person chose to keep it
    NoOnlineErase,  // xfs: no way to erase its log while it is mounted
    Dismissed,      // the authorisation was dismissed
    NotAuthorised,  // not given: no authentication agent, or not allowed
    NoPkexec,       // pkexec is not installed
    Unsupported,    // the kernel lacks the call (before Linux 5.14)
    Failed,         // the call, or the helper, failed
    // Not asked: the helper cannot be started, pkexec not being setuid root,
    // or the helper missing (NoPkexec too, where pkexec is missing).
    PkexecNotSetuid,
    NoHelper,
    PkexecFailed,  // for another reason than a refusal: `said` is what it said
    TreeBlocks,    // btrfs: no journal, but its old tree blocks keep the names
};

// A kept ext4 journal that holds more than the names: the contents of every
// file (mounted data=journal), or of the small files whose data lay in their
// inodes (inline_data).
struct JournalContents {
    JournalPlace place;
    bool everyFile = false;
    bool operator==(const JournalContents&) const = default;
};

struct JournalLeft {
    JournalPlace place;
    JournalOutcome outcome;
    std::string said{};  // pkexec's own words, where it failed (PkexecFailed)
    bool operator==(const JournalLeft&) const = default;
};

// What became of telling a device that the destroyed files' blocks are free.
enum class TrimOutcome {
    Told,
    Kept,           // the person answered No to the job's one question
    Dismissed,      // the authorisation was dismissed
    NotAuthorised,  // not given: no authentication agent, or not allowed
    NoPkexec,       // pkexec is not installed
    Unsupported,    // the device or the file system did not take it
    Failed,         // the call, or the helper, failed
    NothingMapped,  // no destroyed file's blocks could be found: nothing to tell
    NoHelper,       // the helper could not be started (pkexec not setuid root, no helper, pkexec failed)
};

struct TrimDone {
    JournalPlace place;  // the file system whose device it was
    TrimOutcome outcome;
    // The destroyed files whose blocks could not be found (their map could
    // not be read), which the device was not told of, whatever the outcome:
    // the first of them, and how many.
    std::vector<std::string> unmapped;
    std::uint64_t unmappedCount = 0;
    bool operator==(const TrimDone&) const = default;
};

struct JobReport {
    enum class Ending {
        Declined,   // not confirmed, or nothing to confirm: nothing was touched
        Completed,  // every pass ran and the targets that could be were removed
        Stopped,    // Yes to the stop question: nothing was renamed or deleted
        Cancelled,  // Cancel at an open failure: as Stopped, and the program ends
    };
    Ending ending = Ending::Declined;
    // The passes of the job: the ones asked for, raised to the minimum.
    std::uint32_t passes = kMinimumPasses;
    // The person confirmed the count and the passes began: the summary is due.
    bool started = false;
    std::uint64_t targetCount = 0;     // the count the confirmation showed
    std::uint64_t filesDestroyed = 0;  // targets whose deletion succeeded and was committed
    // Chosen paths that were no targets, told before the confirmation.
    std::vector<LeftAlone> notTargets;
    // The targets still on the disk, and why (a completed job only: a
    // stopped one removes nothing and names nothing).
    std::vector<LeftAlone> leftAlone;
    std::uint64_t charactersWritten = 0;
    double seconds = 0;
    double readBackSeconds = 0;  // of `seconds`, the read back's own (what the benchmarks set beside a read)
    // What went beside the destroyed files, apart from the counts above.
    struct Elsewhere {
        std::uint64_t thumbnails = 0;
        std::uint64_t recentEntries = 0;  // entries of the recent-file lists
        std::uint64_t trashInfos = 0;     // the trash's info files of destroyed files
        std::uint64_t fatFolders = 0;     // FAT folders whose free entries were written over
        bool operator==(const Elsewhere&) const = default;
    };
    Elsewhere elsewhere;
    // After the summary, apart from its time: the journals erased, and those
    // that may still hold the names.
    std::uint64_t journalsErased = 0;
    std::vector<JournalLeft> journalsLeft;
    // Of those journals, the ones that hold file contents too.
    std::vector<JournalContents> journalContents;
    // The system lost some of the events of the targets' folders during the
    // job (another program changed too much there): the targets whose state
    // could not show they were unchanged were left as changed. Said once.
    bool changesUnheard = false;
    // After the summary too: each file system whose device was to be told
    // that the destroyed files' blocks are free, and how that went.
    std::vector<TrimDone> trims;
    // A job whose passes were stopped (Stopped, Cancelled): its targets still
    // on the disk, by how far the passes went over them; the first paths of
    // each state and how many.
    struct StopStates {
        enum State { NotReached, PartlyWritten, Overwritten, kStates };
        static constexpr std::size_t kPathsShown = 20;
        std::array<std::uint64_t, kStates> counts{};
        std::array<std::vector<std::string>, kStates> firstPaths;

        void Add(State state, const std::string& path) {
            if (firstPaths[state].size() < kPathsShown) firstPaths[state].push_back(path);
            ++counts[state];
        }
        std::uint64_t Total() const { return counts[NotReached] + counts[PartlyWritten] + counts[Overwritten]; }
    };
    StopStates stopStates;
};

}  // namespace purgix
