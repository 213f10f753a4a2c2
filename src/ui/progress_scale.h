// The arithmetic of the progress window: the percentage its label shows and
// how a job's 64-bit range is laid onto the bar widget's int range.
//
// Pure functions, exact for every 64-bit input: a job's range is files x
// passes and may pass both 65,535 and 2^31.
#pragma once

#include <cstdint>

namespace purgix {

// The percentage shown for bar position `pos` in [low, high]:
// q = (pos - low) * 100 / (high - low), truncated toward zero; exactly 100
// stays 100, any other q is taken modulo 100 with the sign of q (150 gives
// 50, 200 gives 0, -7 stays -7). An empty span (high == low) shows 100.
int PercentShown(std::int64_t pos, std::int64_t low, std::int64_t high);

// The bar widget's range and value for a job's range. A range that fits the
// widget is handed over as it is; a larger one is scaled onto
// [0, kScaledBarMaximum]. An empty or inverted range gives an empty bar.
inline constexpr int kScaledBarMaximum = 1 << 30;

struct BarWidgetRange {
    int minimum;
    int maximum;
};

BarWidgetRange WidgetRangeFor(std::int64_t low, std::int64_t high);
// `pos` clamped into [low, high], then expressed in the widget's range.
int WidgetValueFor(std::int64_t pos, std::int64_t low, std::int64_t high);

}  // namespace purgix
