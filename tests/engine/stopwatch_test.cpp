/*
 * Feeds a stopwatch a start and an end reading through a fake clock and checks the seconds between
 * them: -1 while it runs, the difference once stopped.
 */
#include "engine/util/stopwatch.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace purgix {
namespace {

using test::FakeClock;

TEST(Stopwatch, IsMinusOneUntilStopped) {
    FakeClock clock;
    clock.wallReadings = {{100, 0}, {103, 250}};
    Stopwatch watch(clock);
    EXPECT_EQ(watch.ElapsedSeconds(), -1.0);
    watch.Stop();
    EXPECT_DOUBLE_EQ(watch.ElapsedSeconds(), 3.25);
}

// The milliseconds may go backwards across a second; the seconds carry.
TEST(Stopwatch, CombinesSecondsAndMilliseconds) {
    struct Case {
        WallTime start, end;
        double seconds;
    };
    // In the second case the milliseconds fall from 900 to 100 while the seconds rise by 1: 1 -
    // 0.8 = 0.2.
    const Case cases[] = {
        {{100, 0}, {103, 250}, 3.25},
        {{100, 900}, {101, 100}, 0.2},
        {{1'700'000'000, 999}, {1'700'000'000, 999}, 0.0},
        {{5'000'000'000, 10}, {5'000'090'000, 0}, 89999.99},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        clock.wallReadings = {c.start, c.end};
        Stopwatch watch(clock);
        watch.Stop();
        // Compared within a microsecond, as 0.2 and 89999.99 have no exact double.
        EXPECT_NEAR(watch.ElapsedSeconds(), c.seconds, 1e-6);
    }
}

}  // namespace
}  // namespace purgix
