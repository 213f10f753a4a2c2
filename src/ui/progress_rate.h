// How fast a job goes and how long it still takes, as its progress window
// says it: from how many bytes are done at the readings of a steady clock
// (the window's Clock, which tests set). The speed is what was done since
// the phase began over the time it took, told once a few seconds were
// measured, and the time left is what the rest takes at that speed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace purgix {

class ProgressRate {
public:
    using Time = std::chrono::steady_clock::time_point;
    // How long a phase is measured before its speed is told.
    static constexpr std::chrono::seconds kMeasured{3};

    // A phase begins at `now` with `done` bytes of it done already (a
    // speed is measured from there).
    void Start(Time now, std::uint64_t done);
    // `done` bytes of the phase are done at `now`. A count that went back
    // (a pass taken back) measures from where it stands.
    void Note(Time now, std::uint64_t done);

    struct Estimate {
        std::uint64_t bytesPerSecond = 0;
        std::uint64_t secondsLeft = 0;  // rounded up
    };
    // The speed and the time the rest of `total` takes at it, once the
    // phase was measured for kMeasured with something done; none before.
    std::optional<Estimate> Read(std::uint64_t total) const;

private:
    bool started_ = false;
    Time start_{};
    std::uint64_t startDone_ = 0;
    Time now_{};
    std::uint64_t done_ = 0;
};

}  // namespace purgix
