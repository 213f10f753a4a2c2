#include "ui/progress_scale.h"

#include <algorithm>
#include <limits>

namespace purgix {
namespace {

// Differences of two 64-bit values, times 100, need more than 64 bits.
__extension__ using Wide = __int128;

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

bool FitsInt(std::int64_t v) { return v >= kIntMin && v <= kIntMax; }

bool FitsWidget(std::int64_t low, std::int64_t high) { return FitsInt(low) && FitsInt(high); }

}  // namespace

int PercentShown(std::int64_t pos, std::int64_t low, std::int64_t high) {
    const Wide span = Wide{high} - low;
    if (span == 0) return 100;
    const Wide q = (Wide{pos} - low) * 100 / span;  // C++ division truncates toward zero
    if (q == 100) return 100;
    return static_cast<int>(q % 100);  // the remainder keeps the sign of q
}

BarWidgetRange WidgetRangeFor(std::int64_t low, std::int64_t high) {
    // A widget whose minimum equals its maximum turns into a busy indicator;
    // an empty job shows an empty bar instead.
    if (high <= low) return {0, 1};
    if (FitsWidget(low, high)) return {static_cast<int>(low), static_cast<int>(high)};
    return {0, kScaledBarMaximum};
}

int WidgetValueFor(std::int64_t pos, std::int64_t low, std::int64_t high) {
    if (high <= low) return 0;
    pos = std::clamp(pos, low, high);
    if (FitsWidget(low, high)) return static_cast<int>(pos);
    return static_cast<int>((Wide{pos} - low) * kScaledBarMaximum / (Wide{high} - low));
}

}  // namespace purgix
