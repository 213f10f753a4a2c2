// Jumping ahead in the letter stream's generator.
//
// k draws of state -> state * a + c compose into one affine map
// state -> state * A_k + C_k (mod 2^32), so a lane can be moved k draws ahead
// with one multiplication and one addition. The SIMD letter path runs many
// lanes, each k draws apart, on this.
#pragma once

#include <cstdint>

#include "engine/util/letter_generator.h"

namespace purgix {

// The affine map state -> state * multiplier + increment (mod 2^32).
struct LcgMap {
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;

    constexpr std::uint32_t Apply(std::uint32_t state) const { return state * multiplier + increment; }
    // The map that applies `first`, then `second`.
    friend constexpr LcgMap Then(LcgMap first, LcgMap second) {
        return {first.multiplier * second.multiplier, first.increment * second.multiplier + second.increment};
    }
};

inline constexpr LcgMap kOneDraw{kLcgMultiplier, kLcgIncrement};

// The map of `draws` draws, by squaring: O(log draws).
constexpr LcgMap LcgJump(std::uint64_t draws) {
    LcgMap result;
    LcgMap power = kOneDraw;
    while (draws != 0) {
        if (draws & 1) result = Then(result, power);
        power = Then(power, power);
        draws >>= 1;
    }
    return result;
}

}  // namespace purgix
