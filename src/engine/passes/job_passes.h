// The passes of a job: every target overwritten once per pass with letters,
// each pass on the device before the next begins and before any name
// changes.
//
// Who holds which descriptor: a target's descriptor is its own
// (`Target::fd`, opened here, closed by the removal or when the target is
// left alone), and so are the folders' (`CountedSet::folders`). The pass
// tools only borrow it: a small held file handed to the writer threads
// (`PassWriters::Work::fd`) is theirs to write until Collect, and a written
// file added to the group (`GroupCommit::Pending::fd`) waits there until
// Commit. A borrowed target is neither closed nor left alone before then:
// CommitGroup collects the writers and commits the group before it leaves a
// target alone or closes the files opened for this pass only, and a pass
// takes each target once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/passes/descriptor_share.h"
#include "engine/passes/group_commit.h"
#include "engine/job/job_context.h"
#include "engine/job/window_pacing.h"
#include "engine/passes/overwrite_pass.h"
#include "engine/job/pass_ranges.h"
#include "engine/passes/pass_writers.h"
#include "engine/util/release_pool.h"

namespace purgix {

class JobPasses {
public:
    JobPasses(JobContext& job, WindowPacing& window, const JobDescriptors& descriptors);
    // Runs every pass in turn: Completed, or Stopped at Yes to the stop
    // question, or Cancelled at an open failure; what was written is on the
    // device before it returns.
    JobReport::Ending Run();

    // How far the passes went when they ended: the pass under way, the first
    // target of it not begun, and a target whose first pass was stopped part
    // way (npos when none was).
    struct Reached {
        static constexpr std::size_t npos = SIZE_MAX;
        std::uint64_t pass = 0;
        std::size_t next = 0;
        std::size_t partly = npos;
    };
    const Reached& WhereTheyEnded() const { return reached_; }

private:
    // Opens a target for this pass, unless it is held open already; false
    // when it is not to be written this pass (and the window's pacing holds
    // a Cancel the person answered).
    bool OpenTarget(std::size_t index);
    // One pass over the open target at `index`, `opened` for this pass.
    void OverwritePass(std::size_t index, bool opened);
    // Whether the target at `index` is kept open from its first pass to its
    // removal: the first ones, as many as the descriptors allow.
    bool HeldOpen(std::size_t index) const { return index < heldCount_; }
    // Whether the target at `index` is to be opened again, and written, on
    // the writer threads.
    bool ReopensOnWriters(std::size_t index) const;
    // Hands the target at `index` to the writers, to be opened again and written.
    void SubmitReopen(std::size_t index);
    // Takes in how opening a target again on a writer thread went; false
    // when nothing was written.
    bool TakeReopened(Target& target, std::size_t index, ReopenedTarget& reopened);
    // Takes in the small files the writer threads have written.
    void CollectWrites();
    // Commits the files waiting in the group, the ones still being written
    // first.
    void CommitGroup();
    // Commits one file's data, serving the windows when that may take long.
    SysError CommitFile(int fd, std::uint64_t written);
    // A target whose pass did not reach the device: its `written`
    // characters of this pass are taken back, and it is left alone.
    void LeaveTakingThePassBack(Target& target, std::uint64_t written, SysError error);
    // A target whose writing failed part way: its `written` characters
    // count and are committed, and it is left alone for the part not written.
    void LeaveCommittingWhatWasWritten(Target& target, std::uint64_t written, SysError error);
    // What a pass wrote over one target, on this thread or a writer's.
    struct WrittenPass {
        std::uint32_t seed = 0;
        std::uint64_t written = 0;  // characters the system accepted
        std::uint64_t end = 0;      // one past the last byte written
        std::uint64_t length = 0;   // the file's length at this pass, which was covered
        // What the pass left the file as (0: not looked at, or it could not be).
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        std::vector<ByteRange> ranges;  // where the letters went, for a file with holes
        SysError error = 0;             // a write that failed part way, told already
    };
    // Takes in a pass written over the target at `index`: its characters are
    // counted, and what it wrote and left noted for the read back and the
    // removal. False when a write failed: the target is left alone, what was
    // written committed.
    bool TakeWrittenPass(std::size_t index, WrittenPass pass);
    // Notes where a pass over target `index` wrote, for the read back and,
    // at its first pass, for giving back room.
    void NotePassRanges(std::size_t index, std::uint64_t length, std::vector<ByteRange> ranges);
    // After a pass over `target` failed for want of room: what the job
    // allocated in the file is given back, so that the disk keeps the room
    // it had. (On copy-on-write file systems the room went on the data
    // itself: there is nothing to give back.)
    void GiveBackRoom(const Target& target);
    // Says that a pass over `target` could not be written or committed.
    void TellWriteFailure(const char* action, const Target& target, SysError error);

    JobContext& job_;
    WindowPacing& window_;
    const std::size_t heldCount_;
    GroupCommit group_;
    FileOverwriter overwriter_;
    PassWriters writers_;
    ReleasePool closer_;                         // closes the files opened for one commit, side by side
    const std::size_t commitFiles_;              // descriptors for the files opened for the commit
    std::size_t reopening_ = 0;                  // targets the writers are opening again
    std::vector<std::size_t> openForTheCommit_;  // targets open until the group's commit
    FileStatus look_;                            // the target open last, as its open or the pass's look saw it
    FoundLayouts found_;
    bool lastPass_ = false;  // the pass under way is the last
    Reached reached_;
};

}  // namespace purgix
