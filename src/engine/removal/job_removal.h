// The removal of a job: every wholly overwritten target renamed to the
// scratch name in its own folder, never replacing anything there, and
// deleted; a target that cannot be renamed is deleted under its own name.
// Each step first checks that the name still holds the target as its last
// pass left it, and that no other program wrote it or changed its
// attributes since the last pass (which a modification time put back would
// hide). A deletion counts once its folders' commit succeeded.
//
// Different folders are removed side by side, each on one thread at a time
// and in the targets' order, since a folder has one scratch name; two held
// folders that are one folder reached by two paths go together. What became
// of each target is taken in on the job's thread once every folder is done,
// in the targets' order.
//
// The removal takes over the descriptors the targets still hold (their
// `fd`, or their `pin`) and hands them to the release pool, which closes
// them on its threads once the names are gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/job/job_context.h"
#include "engine/job/window_pacing.h"
#include "engine/util/release_pool.h"
#include "engine/removal/removal_look_ahead.h"
#include "engine/job/target_watch.h"
#include "engine/removal/gone_targets.h"

namespace purgix {

class JobRemoval {
public:
    // The release pool keeps at most `releaseRoom` descriptors open.
    // `watch` has heard the targets' folders since the last pass.
    // `gone`, when given, hears of the targets that left something
    // elsewhere as soon as they are destroyed.
    JobRemoval(JobContext& job, WindowPacing& window, std::size_t releaseRoom, TargetWatch& watch,
               GoneTargets* gone = nullptr)
        : job_(job), window_(window), releaseRoom_(releaseRoom), watch_(watch), gone_(gone) {}
    void Run();
    // By folder: whether a destroyed target of it had its data in its inode
    // (looked at on the targets held open, small enough for it).
    const std::vector<std::uint8_t>& InlineFolders() const { return inline_; }

private:
    // What became of one target.
    // (Eight bytes: one for each of a million targets.)
    struct Removed {
        enum class Outcome : std::uint8_t { NotTried, Changed, CouldNotDelete, Deleted };
        Outcome outcome = Outcome::NotTried;
        bool folderChanged = false;  // a name of its own folder changed
        SysError error = 0;
    };
    // The targets to remove, by folder: each list in the targets' order.
    std::vector<std::vector<std::size_t>> TargetsByFolder();
    // What one thread gathers for the release pool: the targets' own
    // descriptors, and the handles opened for the removal, which count
    // within the pool's bound.
    struct ReleaseBatches {
        std::vector<UniqueFd> own;
        std::vector<UniqueFd> opened;
        std::size_t ownLimit = 0;
        std::size_t newLimit = 0;
    };
    // Targets' own descriptors handed to the pool at a time.
    static constexpr std::size_t kHeldBatch = 16;
    // Folders of at least this many targets are looked at ahead of their
    // renames, on a thread of their own.
    static constexpr std::size_t kLookAheadFrom = 64;
    // How far ahead at most: an eighth of the room for new handles.
    static constexpr std::size_t kLookAheadDistance = 64;
    // Removes one folder's targets in order, handing what they held to
    // `release` in batches of at most `batch`. `serve`: on the job's thread,
    // serving the windows between targets; `lookAhead`: how far ahead its
    // targets are looked at (0: each just before its rename).
    void RemoveFolder(const std::vector<std::size_t>& targets, ReleasePool& release, std::size_t batch, bool serve,
                      std::size_t lookAhead);
    // Removes the target `look` saw; adds what it held to `held` when it is
    // deleted.
    Removed RemoveOne(std::size_t index, RemovalLookAhead::Look look, ReleaseBatches& held);
    // Commits folder `folder`'s entries, noting why that failed.
    void CommitFolder(std::size_t folder);
    // Renames the target to the scratch name.
    SysError RenameToScratch(int folder, Target& target);
    // Whether folder `folder` (its index) lies on the kernel's exfat.
    bool OnExfat(std::size_t folder);
    // Renames the scratch name back to the target's own.
    void GiveNameBack(Target& target);
    // Commits the folders of `pending` (deleted targets that left something
    // elsewhere) and, where that succeeded, queues them for `gone_`.
    void CommitGone(std::vector<std::size_t>& pending);
    // Queues those of `pending` whose folder is committed, and empties it.
    void QueueCommitted(std::vector<std::size_t>& pending);
    // Tells `gone_` the batches queued; on the job's thread.
    void TellGone();
    // Targets told gone at a time: a kill leaves at most these with what
    // they left elsewhere.
    static constexpr std::size_t kGoneBatch = 16;

    JobContext& job_;
    WindowPacing& window_;
    const std::size_t releaseRoom_;
    TargetWatch& watch_;
    GoneTargets* const gone_;
    std::vector<Removed> removed_;       // by target; each written by the one thread of its folder
    std::vector<SysError> uncommitted_;  // by folder: why its commit failed
    std::vector<std::uint8_t> inline_;   // see InlineFolders; one byte a folder: their threads write side by side
    // By folder, whether it lies on the kernel's exfat: asked once, by the
    // folder's own thread.
    enum : std::uint8_t { kNotAsked, kNotExfat, kExfat };
    std::vector<std::uint8_t> exfat_;
    std::mutex freedMutex_;  // over job_.freed, while folders are removed side by side
    // For the few targets with other chosen names: the folders where those
    // went too.
    std::mutex otherFoldersMutex_;
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> otherFolders_;
    // Targets whose deletion was committed before their folders' last
    // commit, by target; and the batches of them not yet told.
    std::vector<std::uint8_t> committedEarly_;  // bytes: written by several folders' threads
    std::mutex goneMutex_;
    std::vector<std::vector<std::size_t>> goneQueue_;
};

}  // namespace purgix
