// Clocks a test sets by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

#include "engine/api/clock.h"

namespace purgix::test {

class FakeClock final : public Clock {
public:
    std::int64_t CalendarSeconds() const override {
        ++calendarReads;
        return calendarSeconds;
    }
    // Gives the queued readings in turn, then `wall` again and again.
    WallTime WallNow() const override {
        if (wallReadings.empty()) return wall;
        WallTime next = wallReadings.front();
        wallReadings.pop_front();
        return next;
    }
    std::chrono::steady_clock::time_point SteadyNow() const override { return steady; }

    std::int64_t calendarSeconds = 1'700'000'000;
    mutable int calendarReads = 0;
    WallTime wall{};
    mutable std::deque<WallTime> wallReadings;
    std::chrono::steady_clock::time_point steady{};
};

}  // namespace purgix::test
