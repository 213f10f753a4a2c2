// The removal of a job: every wholly overwritten target renamed to the
// scratch name in its own folder, never replacing anything there, and
// deleted; a target that cannot be renamed is deleted under its own name.
// Each step first checks that the name still holds the target as its last
// pass left it, and that no other program wrote it or changed its
// attributes since the last pass (which a modification time put back would
// hide). A deletion counts once its folders' commit succeeded.
//
// The removal takes over the descriptors the targets still hold (their
// `fd`, or their `pin`) and hands them to the release pool, which closes
// them on its threads once the names are gone.
#pragma once

#include <cstddef>

#include "engine/job_context.h"
#include "engine/job_window.h"
#include "engine/target_watch.h"

namespace purgix {

class JobRemoval {
public:
    // The release pool keeps at most `releaseRoom` descriptors open.
    // `watch` has heard the targets' folders since the last pass.
    JobRemoval(JobContext& job, JobWindow& window, std::size_t releaseRoom, TargetWatch& watch)
        : job_(job), window_(window), releaseRoom_(releaseRoom), watch_(watch) {}
    void Run();

private:
    // Renames the scratch name back to the target's own.
    void GiveNameBack(Target& target);

    JobContext& job_;
    JobWindow& window_;
    const std::size_t releaseRoom_;
    TargetWatch& watch_;
};

}  // namespace purgix
