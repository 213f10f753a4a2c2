// How a shred job runs: the clock it reads, how it paces the windows, and
// how it commits, holds, writes and reads back its targets, and what it does
// beyond them. The defaults are the program's; tests and the benchmarks set
// others (and what stands in for the machine's own, engine/job/job_hooks.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/api/clock.h"
#include "engine/api/commit_limits.h"
#include "engine/api/leftover_places.h"

namespace purgix {

class ProtectedFolders;

// Every target is renamed to this name, in its own folder, before deletion.
inline constexpr char kScratchName[] = "XXXXXXXX.XXX";

struct JobOptions {
    const Clock* clock = &SystemClock();
    // While one large file is written, the windows are served at most this
    // often; between files they are served at every target anyway.
    std::chrono::milliseconds drainInterval{50};
    // Small files are committed together, once per pass (see group_commit.h);
    // off, every file is committed on its own.
    bool groupCommit = true;
    GroupCommitLimits groupCommitLimits;
    // Targets stay open from their first overwrite to their removal when the
    // descriptors allow it; off (or with more targets than descriptors),
    // each is opened again, and checked again, at every pass.
    bool holdTargetsOpen = true;
    // Threads that write the small held files of a pass side by side (0:
    // every file is written on the job's own thread). Eight did better than
    // four and two for 2,000 small files, in batches of 32.
    std::size_t writerThreads = 8;
    // After the last pass and before any name changes, every target is read
    // back from the device; one that does not give its last pass back is
    // left alone.
    bool readBack = true;
    // Threads that read the small held files back side by side (0: every
    // file is read on the job's own thread). A small direct read waits for
    // the device: 2,000 files of 4 KiB took 0.06-0.10 s on four threads,
    // 0.05-0.08 s on eight, measured apart.
    std::size_t readBackThreads = 8;
    // Threads that close the removed targets' descriptors side by side: the
    // last close of an unlinked file frees its blocks, and on a file system
    // mounted with online discard waits for the device (0: closed on the
    // job's own thread). On ext4 with discard, 2,000 files of 4 KiB were
    // removed faster on 32 than on 16 in five rounds of six, as fast as on 64.
    std::size_t releaseThreads = 32;
    // Threads that rename and delete the targets of different folders side
    // by side, one folder on one thread at a time, so that the renames of a
    // folder stay in order (0: all on the job's own thread).
    std::size_t removalThreads = 8;
    // No warning about where the targets lie.
    bool storageWarning = true;
    // A folder job on a folder no one shreds whole is refused before the
    // count (see protected_folders.h); `protectedFolders` null means this
    // system's. Only the headless driver lifts it, for tests.
    bool preserveRoot = true;
    const ProtectedFolders* protectedFolders = nullptr;
    // Where the desktop keeps thumbnails, recent-file lists and the trash:
    // what a destroyed file left there goes with it. None: nothing but the
    // targets is touched.
    const LeftoverPlaces* leftovers = nullptr;
    // Erasing a journal: in this process when it has the privilege, else by
    // the privileged helper.
    bool journalEraseHere = true;
    // Telling the devices which blocks the destroyed files freed (see
    // freed_ranges.h): in this process when it has the privilege, else by
    // the same helper. The tests of what the passes wrote turn it off: on a
    // loop device that discards, a trim would punch holes where they wrote.
    bool tellFreedBlocks = true;
    bool trimHere = true;
    // Whether the journals of the file systems the job changed are looked at
    // at all. Off only in tests of jobs that are not about them, which run on
    // whatever disk the machine has, journaled or not.
    bool journals = true;
};

}  // namespace purgix
