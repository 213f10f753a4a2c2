// The clocks the engine reads, behind one seam so that tests can set them.
#pragma once

#include <chrono>
#include <cstdint>

namespace purgix {

// A wall-clock reading: whole seconds since 1970-01-01 00:00:00 UTC and the
// milliseconds within that second.
struct WallTime {
    std::int64_t seconds = 0;
    std::uint16_t milliseconds = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // The calendar time in whole seconds, as time(nullptr) gives it.
    virtual std::int64_t CalendarSeconds() const = 0;
    // The wall clock, for the stopwatch.
    virtual WallTime WallNow() const = 0;
    // A monotonic clock, for pacing work; never shown to the user.
    virtual std::chrono::steady_clock::time_point SteadyNow() const = 0;
};

// The machine's clocks.
const Clock& SystemClock();

}  // namespace purgix
