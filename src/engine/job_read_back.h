// The read back of a job: after the last pass and before any name changes,
// every target's last pass is read back from the device; a target whose
// device does not give it back is left alone.
//
// The read-back workers borrow the descriptors of the small held targets
// (`ReadBackWorkers::Work::fd`) until their results are taken: no target
// is left alone, which closes it, before every result was taken.
#pragma once

#include <functional>

#include "engine/job_context.h"
#include "engine/job_window.h"
#include "engine/read_back.h"
#include "engine/target_watch.h"

namespace purgix {

class JobReadBack {
public:
    // `watch` hears the targets' folders meanwhile.
    JobReadBack(JobContext& job, JobWindow& window, TargetWatch& watch) : job_(job), window_(window), watch_(watch) {}
    // Completed, or Stopped at Yes to the stop question.
    JobReport::Ending Run();

private:
    // Reads one target back on this thread, opening it again when it is
    // not held.
    ReadBackResult ReadTarget(Target& target, ReadBackBuffers& buffers, const std::function<bool()>& betweenBlocks,
                              const BlockReader& readBlock);
    // Leaves a target alone that did not read back.
    void Judge(Target& target, const ReadBackResult& result);

    JobContext& job_;
    JobWindow& window_;
    TargetWatch& watch_;
};

}  // namespace purgix
