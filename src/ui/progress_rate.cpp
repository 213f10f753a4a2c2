/*
 * Keeps only a baseline and the latest reading, so what Read returns changes with a new Note or
 * Start, not with time passing.
 */
#include "ui/progress_rate.h"

#include <cmath>

namespace purgix {

void ProgressRate::Start(Time now, std::uint64_t done) {
    started_ = true;
    start_ = now_ = now;
    startDone_ = done_ = done;
}

void ProgressRate::Note(Time now, std::uint64_t done) {
    if (!started_ || done < startDone_) {
        Start(now, done);
        return;
    }
    now_ = now;
    done_ = done;
}

std::optional<ProgressRate::Estimate> ProgressRate::Read(std::uint64_t total) const {
    const std::chrono::duration<double> measured = now_ - start_;
    // Something done over a positive time keeps the speed above zero for the division below.
    if (!started_ || measured < kMeasured || done_ <= startDone_) return std::nullopt;
    const double speed = static_cast<double>(done_ - startDone_) / measured.count();
    const std::uint64_t left = total > done_ ? total - done_ : 0;
    // 400 bytes in 4 s with 250 left: 100 a second, 2.5 s, told as 3.
    return Estimate{static_cast<std::uint64_t>(speed),
                    static_cast<std::uint64_t>(std::ceil(static_cast<double>(left) / speed))};
}

}  // namespace purgix
