// The read back of a job: after the last pass and before any name changes,
// every target's last pass is read back from the device; a target whose
// device does not give it back is left alone.
//
// The read-back workers borrow the descriptors of the small held targets
// (`ReadBackWorkers::Work::fd`), and read the small targets that are not
// held (`ReadBackWorkers::Work::reopen`), until their results are taken: no
// target is left alone, which closes it, before its result was taken.
#pragma once

#include <functional>

#include "engine/job/job_context.h"
#include "engine/job/window_pacing.h"
#include "engine/read_back/read_back.h"
#include "engine/read_back/read_back_workers.h"
#include "engine/job/target_watch.h"

namespace purgix {

class JobReadBack {
public:
    // `watch` hears the targets' folders meanwhile.
    JobReadBack(JobContext& job, WindowPacing& window, TargetWatch& watch)
        : job_(job), window_(window), watch_(watch) {}
    // Completed, or Stopped at Yes to the stop question.
    JobReport::Ending Run();

private:
    // Reads one target back on this thread, opening it again when it is
    // not held; `serve` serves the windows while a block read ahead is
    // awaited.
    ReadBackResult ReadTarget(Target& target, ReadBackBuffers& buffers,
                              const std::function<bool(std::uint64_t done)>& betweenBlocks,
                              const BlockReader& readBlock, const std::function<void()>& serve);
    // What a read-back worker gave for `target`; one whose name holds
    // another file now is left alone at once.
    ReadBackResult TakeAhead(Target& target, const ReadBackWorkers::Read& read);
    // Leaves a target alone whose name holds another file now (`error`, if
    // any, says why it was taken for another).
    void LeaveChanged(Target& target, SysError error);
    // Leaves a target alone that did not read back.
    void Judge(Target& target, const ReadBackResult& result);

    JobContext& job_;
    WindowPacing& window_;
    TargetWatch& watch_;
};

}  // namespace purgix
