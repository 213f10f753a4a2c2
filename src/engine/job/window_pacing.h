// The one route from a running job to its progress window: what it shows,
// the stop question, and how often the windows are served while one file
// is written, read back or removed.
//
// The job runs on the windows' thread, so the window only moves while the
// job hands it its events: between targets at every target, within one
// file at most every drainInterval, by the steady clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/api/clock.h"
#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/util/job_threads.h"

namespace purgix {

class WindowPacing {
public:
    // Asks the host for the progress window; without one the job still
    // does what the person confirmed, it just cannot be watched or stopped.
    // The waits of WhileServing run on the job's `threads`.
    WindowPacing(JobHost& host, const JobOptions& options, JobThreads& threads);
    // Closes the window.
    ~WindowPacing();
    WindowPacing(const WindowPacing&) = delete;
    WindowPacing& operator=(const WindowPacing&) = delete;

    // The bar goes from 0 to `steps`, one step per target and pass.
    void SetBarSteps(std::int64_t steps);
    // How large the job is: its passes, its targets, the bytes its passes
    // write, and whether the last pass is read back after them.
    void SetJobSize(std::uint64_t passes, std::uint64_t files, std::uint64_t bytes, bool checkFollows);
    // The passes begin, or pass `pass` does, or the read back of `bytes`
    // (the window then shows how much of them was read).
    void StartPasses();
    void ShowPass(std::uint64_t pass);
    void StartReadBack(std::uint64_t bytes);
    // The target whose turn it is: its folder's prefix, its name and its
    // index among the targets, `done` bytes written (or read back) before it.
    void ShowTarget(const std::string& folderPrefix, const std::string& name, std::size_t index, std::uint64_t done);
    // Within one target: `done` bytes written (or read back) so far.
    void ShowBytes(std::uint64_t done);
    void StepBar();

    // How the person ends the job early, which this pacing alone records:
    // Yes to the stop question, or Cancel at a question about a target.
    //
    // Whether the person confirmed stopping: asked now if the window holds a
    // stop request (unless they cancelled), and once confirmed, true from
    // then on.
    bool StopConfirmed();
    // Whether the person confirmed stopping already; asks nothing.
    bool StopWasConfirmed() const { return end_ == End::Stopped; }
    // The person answered Cancel at a question about a target: the job ends
    // as cancelled, and the stop question is not asked any more.
    void Cancel();
    bool Cancelled() const { return end_ == End::Cancelled; }
    // Whether the person ended the job either way (the stop question asked
    // as StopConfirmed asks it), and how: Stopped or Cancelled.
    bool EndConfirmed() { return StopConfirmed() || Cancelled(); }
    bool EndWasConfirmed() const { return end_ != End::None; }
    JobReport::Ending PersonsEnding() const;

    // While one file is written, committed or read back: serves the windows, and takes
    // the stop request there. False once the person confirmed stopping.
    bool ServeTakingStop();
    // Runs `work` (a commit, waiting for the writers, a block read back) on a thread of its
    // own while this one serves the windows as ServeTakingStop does.
    void WhileServing(const std::function<void()>& work);
    // Before each target of the read back: the stop question, as
    // StopConfirmed; the pacing of ServeWhileReading starts again there.
    bool StopConfirmedBeforeReading();
    // While one file is read back: takes the stop request, without draining
    // events besides. False once the person confirmed stopping.
    bool ServeWhileReading();
    // While the targets are removed: serves the windows, taking no stop
    // request.
    void StartRemoval();
    void ServeWhileRemoving();

private:
    enum class End : std::uint8_t { None, Stopped, Cancelled };

    bool Due() const { return clock_.SteadyNow() - lastServed_ >= drainInterval_; }

    JobHost& host_;
    JobThreads& threads_;
    const Clock& clock_;
    const std::chrono::milliseconds drainInterval_;
    std::unique_ptr<JobProgress> window_;
    JobProgress* progress_;  // the window, or a stand-in that shows nothing
    JobPosition position_;   // as the window last showed it
    // The path of the file shown last, made again for each file in the same
    // room; the window reads it until the job ends.
    std::string shownFile_;
    std::chrono::steady_clock::time_point lastServed_;
    End end_ = End::None;
};

}  // namespace purgix
