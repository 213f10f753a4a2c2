/*
 * Checks the arithmetic that turns a 64-bit position and its bounds into a percentage to show and
 * into the int range and value of a bar widget. A table of cases drives the percentage test, and
 * each row becomes a test of its own, named after its inputs. The bar tests pair the range with
 * the value computed from the same bounds, since a value only means something against the range it
 * was scaled for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "ui/progress_scale.h"

namespace purgix {
namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

struct PercentCase {
    std::int64_t pos, low, high;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PercentCase; without it a failing row would be printed as raw bytes.
void PrintTo(const PercentCase& c, std::ostream* os) {
    *os << c.pos << " in " << c.low << ".." << c.high << " -> " << c.expected;
}

class PercentRule : public testing::TestWithParam<PercentCase> {};

// Truncation comes first, then the wrap: 3 in 0..40 is 7.5 and shows 7, 11 in 0..10 is 110 and
// shows 10. Only +100 is exempt from the wrap, so kMin64 in 0..kMax64, which truncates to -100,
// shows 0.
TEST_P(PercentRule, TruncatesAndWrapsPastOneHundred) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(PercentShown(c.pos, c.low, c.high), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PercentRule,
    testing::Values(
        // 0..40 step by step: truncation toward zero
        PercentCase{1, 0, 40, 2}, PercentCase{2, 0, 40, 5}, PercentCase{3, 0, 40, 7}, PercentCase{4, 0, 40, 10},
        PercentCase{40, 0, 40, 100},
        // exactly 100 stays, anything else above wraps modulo 100
        PercentCase{10, 0, 10, 100}, PercentCase{11, 0, 10, 10}, PercentCase{15, 0, 10, 50}, PercentCase{20, 0, 10, 0},
        PercentCase{30, 0, 10, 0},
        // below the lower bound: negative, the remainder keeps the sign
        PercentCase{-5, 0, 100, -5}, PercentCase{-7, 0, 100, -7}, PercentCase{-150, 0, 100, -50},
        PercentCase{5, 10, 20, -50}, PercentCase{15, 10, 20, 50},
        // an empty span shows 100 instead of dividing by zero
        PercentCase{0, 0, 0, 100}, PercentCase{7, 5, 5, 100}, PercentCase{kMax64, kMin64, kMin64, 100},
        // past 21,474,836 steps a 32-bit product would overflow
        PercentCase{21'474'837, 0, 42'949'674, 50}, PercentCase{1'500'000'000, 0, 3'000'000'000, 50},
        PercentCase{2'999'999'999, 0, 3'000'000'000, 99}, PercentCase{3'000'000'000, 0, 3'000'000'000, 100},
        // the whole 64-bit range
        PercentCase{kMax64, 0, kMax64, 100}, PercentCase{kMax64 / 2, 0, kMax64, 49}, PercentCase{0, kMin64, kMax64, 50},
        PercentCase{kMax64, kMin64, kMax64, 100}, PercentCase{kMin64, 0, kMax64, 0}),
    [](const auto& info) {
        // "1_in_0_40": the position, then the bounds ("m" for a minus).
        std::string name;
        // Test names must be unique and hold only letters, digits and underscores. The expected
        // value is not part of the name, so two rows with equal inputs would clash. Negating as
        // unsigned keeps kMin64 defined, where -n would overflow.
        for (const std::int64_t n : {info.param.pos, info.param.low, info.param.high})
            name += (name.empty() ? "" : "_") +
                    (n < 0 ? "m" + std::to_string(0 - static_cast<std::uint64_t>(n)) : std::to_string(n));
        return name;
    });

TEST(BarWidgetScale, RangesThatFitAreHandedOverWhole) {
    // 65,636 is 100 past 65,536: cut to 16 bits, the bound would become 100 and the position
    // 65,600 would become 64.
    const BarWidgetRange r = WidgetRangeFor(0, 65'636);
    EXPECT_EQ(r.minimum, 0);
    EXPECT_EQ(r.maximum, 65'636);  // not cut to 16 bits
    EXPECT_EQ(WidgetValueFor(65'600, 0, 65'636), 65'600);
    EXPECT_EQ(WidgetValueFor(-3, -10, 10), -3);
    EXPECT_EQ(WidgetValueFor(99, -10, 10), 10);  // clamped into the range
    const BarWidgetRange intMax = WidgetRangeFor(0, std::numeric_limits<int>::max());
    EXPECT_EQ(intMax.maximum, std::numeric_limits<int>::max());
}

TEST(BarWidgetScale, LargerRangesAreScaled) {
    const std::int64_t high = 3'000'000'000;
    const BarWidgetRange r = WidgetRangeFor(0, high);
    EXPECT_EQ(r.minimum, 0);
    EXPECT_EQ(r.maximum, kScaledBarMaximum);
    EXPECT_EQ(WidgetValueFor(0, 0, high), 0);
    EXPECT_EQ(WidgetValueFor(high / 2, 0, high), kScaledBarMaximum / 2);
    EXPECT_EQ(WidgetValueFor(high, 0, high), kScaledBarMaximum);
    // This span is 2^64 - 1, too large for a signed 64-bit subtraction.
    EXPECT_EQ(WidgetValueFor(kMax64, kMin64, kMax64), kScaledBarMaximum);
    EXPECT_EQ(WidgetValueFor(kMin64, kMin64, kMax64), 0);
}

TEST(BarWidgetScale, EmptyOrInvertedRangesGiveAnEmptyBarNotABusyOne) {
    // Qt's progress bar turns into a busy indicator when both its bounds are 0, hence the strict
    // minimum < maximum below.
    for (auto [low, high] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {7, 7}, {10, 0}, {kMax64, kMin64}}) {
        const BarWidgetRange r = WidgetRangeFor(low, high);
        EXPECT_LT(r.minimum, r.maximum) << low << ".." << high;
        EXPECT_EQ(WidgetValueFor(low, low, high), r.minimum);
    }
}

}  // namespace
}  // namespace purgix
