/*
 * Keeps one position record, one time of last service and one ending, and drives the progress
 * window from them. The Show methods change some fields and hand over the whole record, so fields
 * set earlier stay as they were. The serving methods compare the steady clock with the last
 * service and do their work only once the interval has passed. An ending, once set, is not
 * replaced: the first answer decides.
 */
#include "engine/job/window_pacing.h"

#include "engine/util/served_wait.h"

namespace purgix {
namespace {

// Stands in when the host could not make a progress window.
class NoProgress final : public JobProgress {
public:
    void SetBarRange(std::int64_t, std::int64_t) override {}
    void SetBarStep(std::int64_t) override {}
    void ShowPosition(const JobPosition&) override {}
    void StepBar() override {}
    bool TakeStopRequest() override { return false; }
    void DrainMessages() override {}
};

NoProgress noProgress;  // keeps no state

}  // namespace

// Members are initialised in declared order, so window_ is set before progress_ looks at it.
// options.clock must not be null, and the clock must outlive this object, which keeps a reference.
WindowPacing::WindowPacing(JobHost& host, const JobOptions& options, JobThreads& threads)
    : host_(host),
      threads_(threads),
      clock_(*options.clock),
      drainInterval_(options.drainInterval),
      window_(host.CreateProgress()),
      progress_(window_ ? window_.get() : &noProgress) {}

WindowPacing::~WindowPacing() = default;

void WindowPacing::SetBarSteps(std::int64_t steps) {
    progress_->SetBarRange(0, steps);
    progress_->SetBarStep(1);
}

void WindowPacing::SetJobSize(std::uint64_t passes, std::uint64_t files, std::uint64_t bytes, bool checkFollows) {
    position_.passes = passes;
    position_.files = files;
    position_.bytesTotal = bytes;
    position_.checkFollows = checkFollows;
}

void WindowPacing::StartPasses() { lastServed_ = clock_.SteadyNow(); }

void WindowPacing::ShowPass(std::uint64_t pass) {
    position_.pass = pass;  // a new pass keeps the last file of the pass before
    progress_->ShowPosition(position_);
}

void WindowPacing::StartReadBack(std::uint64_t bytes) {
    position_.stage = JobPosition::Stage::ReadBack;
    position_.bytesDone = 0;
    position_.bytesTotal = bytes;
    progress_->ShowPosition(position_);
    lastServed_ = clock_.SteadyNow();
}

void WindowPacing::ShowTarget(const std::string& folderPrefix, const std::string& name, std::size_t index,
                              std::uint64_t done) {
    shownFile_.assign(folderPrefix).append(name);
    position_.file = shownFile_;
    position_.fileNumber = index + 1;
    position_.bytesDone = done;
    progress_->ShowPosition(position_);
}

void WindowPacing::ShowBytes(std::uint64_t done) {
    position_.bytesDone = done;
    progress_->ShowPosition(position_);
}

void WindowPacing::StepBar() {
    progress_->StepBar();
    lastServed_ = clock_.SteadyNow();
}

bool WindowPacing::StopConfirmed() {
    // The order matters: after an ending the request is not even taken, and the host asks only
    // when one was. A No leaves end_ at None, so a later request asks again.
    if (end_ == End::None && progress_->TakeStopRequest() && host_.ConfirmStop()) end_ = End::Stopped;
    return end_ == End::Stopped;
}

void WindowPacing::Cancel() {
    if (end_ == End::None) end_ = End::Cancelled;
}

JobReport::Ending WindowPacing::PersonsEnding() const {
    switch (end_) {
        case End::None: break;
        case End::Stopped: return JobReport::Ending::Stopped;
        case End::Cancelled: return JobReport::Ending::Cancelled;
    }
    return JobReport::Ending::Completed;
}

bool WindowPacing::ServeTakingStop() {
    if (!Due()) return !StopWasConfirmed();
    progress_->DrainMessages();
    StopConfirmed();
    // Read afresh, since the person may have taken long to answer; with the earlier time the next
    // call would be due at once.
    lastServed_ = clock_.SteadyNow();
    return !StopWasConfirmed();
}

void WindowPacing::WhileServing(const std::function<void()>& work) {
    // The result is dropped here; a stop confirmed meanwhile stays in end_, where the caller can
    // ask for it.
    WaitServing(
        work, [this] { ServeTakingStop(); }, drainInterval_, &threads_);
}

bool WindowPacing::StopConfirmedBeforeReading() {
    // Taken before the question, so time spent answering counts towards the interval.
    lastServed_ = clock_.SteadyNow();
    return StopConfirmed();
}

bool WindowPacing::ServeWhileReading() {
    // A stop confirmed while the block was read (the windows served meanwhile)
    // ends the reading here, however recently they were served.
    if (StopWasConfirmed()) return false;
    return !Due() || !StopConfirmedBeforeReading();
}

void WindowPacing::StartRemoval() { lastServed_ = clock_.SteadyNow(); }

void WindowPacing::ServeWhileRemoving() {
    // Past the interval only: the removal has no stop question to answer
    // promptly.
    const auto now = clock_.SteadyNow();
    if (now - lastServed_ <= drainInterval_) return;
    progress_->DrainMessages();
    // The time from before the draining is kept, so a slow drain brings the next one nearer.
    lastServed_ = now;
}

}  // namespace purgix
