// Waits for slow work without freezing the windows.
//
// The job runs on the thread of the windows, and a commit can take seconds
// (a large file, a busy device): the commit goes to a thread of its own and
// the job's thread goes on serving the windows until it returns, so that a
// click is answered at once instead of when the commit ends.
#pragma once

#include <chrono>
#include <functional>

#include "engine/util/job_threads.h"

namespace purgix {

// Runs `work` on a thread of its own and calls `serve` on this thread about
// every `interval` until `work` has returned; `work` runs here instead when
// no thread can be started. A `serve` that began just before `work` returned
// still runs to its end (once); none begins later, and none runs once
// WaitServing has returned. What `work` throws (running out of memory) is
// thrown again here, once the thread has ended, as if `work` had run here.
// The thread is one of the job's `threads` when given, else one of its own.
void WaitServing(const std::function<void()>& work, const std::function<void()>& serve,
                 std::chrono::milliseconds interval, JobThreads* threads = nullptr);

}  // namespace purgix
