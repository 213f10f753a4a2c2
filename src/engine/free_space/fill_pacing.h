// The free-space job's route to its progress window: the stage and the
// bytes it shows, the stop question, and how often the windows are served
// while the fill is written, committed and read back.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/api/free_space_job.h"

namespace purgix {

class FillPacing {
public:
    // Asks the host for the progress window; without one the job still runs,
    // it just cannot be watched or stopped.
    FillPacing(FreeSpaceHost& host, const JobOptions& options);
    ~FillPacing();  // closes the window
    FillPacing(const FillPacing&) = delete;
    FillPacing& operator=(const FillPacing&) = delete;

    // The stage and how far it is, shown at once.
    void Show(JobPosition::Stage stage, std::uint64_t done, std::uint64_t total);
    // How far the stage is: shown, and the windows served, at most every
    // drainInterval.
    void Progress(std::uint64_t done);
    // How far the stage went, shown now: at its end.
    void Reached(std::uint64_t done);
    // Serves the windows at most every drainInterval and takes the stop
    // request there. True once the person confirmed stopping.
    bool StopConfirmed();
    bool StopWasConfirmed() const { return stopped_; }
    // Serves the windows now (while a commit runs on another thread),
    // taking the stop request.
    void Serve();
    // Serves the windows, taking no stop request: once the fill is given back.
    void Drain();

private:
    static constexpr std::int64_t kBarSteps = 1000;
    void Step();

    FreeSpaceHost& host_;
    const JobOptions& options_;
    std::unique_ptr<JobProgress> progress_;
    JobPosition position_;
    std::int64_t barAt_ = 0;
    std::chrono::steady_clock::time_point served_;
    bool stopped_ = false;
};

}  // namespace purgix
