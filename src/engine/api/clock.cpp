#include "engine/api/clock.h"

#include <time.h>

namespace purgix {
namespace {

class MachineClock final : public Clock {
public:
    std::int64_t CalendarSeconds() const override { return static_cast<std::int64_t>(::time(nullptr)); }

    WallTime WallNow() const override {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);  // cannot fail for this clock
        return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint16_t>(now.tv_nsec / 1'000'000)};
    }

    std::chrono::steady_clock::time_point SteadyNow() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const Clock& SystemClock() {
    static const MachineClock instance;
    return instance;
}

}  // namespace purgix
