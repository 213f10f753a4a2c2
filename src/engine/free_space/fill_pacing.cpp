#include "engine/free_space/fill_pacing.h"

namespace purgix {

FillPacing::FillPacing(FreeSpaceHost& host, const JobOptions& options)
    : host_(host), options_(options), progress_(host.CreateProgress()), served_(options.clock->SteadyNow()) {
    if (!progress_) return;
    progress_->SetBarRange(0, kBarSteps);
    progress_->SetBarStep(1);
}

FillPacing::~FillPacing() = default;

void FillPacing::Show(JobPosition::Stage stage, std::uint64_t done, std::uint64_t total) {
    position_.stage = stage;
    position_.bytesDone = done;
    position_.bytesTotal = total;
    if (progress_) progress_->ShowPosition(position_);
    Step();
}

void FillPacing::Progress(std::uint64_t done) {
    position_.bytesDone = done;
    if (options_.clock->SteadyNow() - served_ < options_.drainInterval) return;
    if (progress_) progress_->ShowPosition(position_);
    Step();
    Serve();
}

void FillPacing::Reached(std::uint64_t done) {
    position_.bytesDone = done;
    if (progress_) progress_->ShowPosition(position_);
    Step();
}

// The bar follows the bytes of the stage shown.
void FillPacing::Step() {
    if (!progress_ || position_.bytesTotal == 0) return;
    const auto due =
        static_cast<std::int64_t>(static_cast<double>(std::min(position_.bytesDone, position_.bytesTotal)) /
                                  static_cast<double>(position_.bytesTotal) * kBarSteps);
    if (due < barAt_) {  // a new stage starts the bar again
        progress_->SetBarRange(0, kBarSteps);
        barAt_ = 0;
    }
    for (; barAt_ < due; ++barAt_) progress_->StepBar();
}

void FillPacing::Serve() {
    served_ = options_.clock->SteadyNow();
    if (!progress_ || stopped_) return;
    if (progress_->TakeStopRequest() && host_.ConfirmStop()) stopped_ = true;
}

void FillPacing::Drain() {
    if (progress_) progress_->DrainMessages();
}

bool FillPacing::StopConfirmed() {
    if (!stopped_ && options_.clock->SteadyNow() - served_ >= options_.drainInterval) Serve();
    return stopped_;
}

}  // namespace purgix
