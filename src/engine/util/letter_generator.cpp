/*
 * Produces or checks the letter stream one draw at a time, and routes LetterGenerator to the AVX2
 * or the plain functions. The 32-bit state alone carries the position, so consecutive calls
 * continue one stream.
 */
#include "engine/util/letter_generator.h"

#include "engine/util/lcg_jump.h"

namespace purgix {

namespace {

using FillFunction = void (*)(std::uint32_t&, char*, std::size_t);

// The multiply-shift division agrees with the division for every draw.
constexpr bool Div26ExactForEveryDraw() {
    for (std::uint32_t draw = 0; draw <= 0x7FFF; ++draw)
        if (Div26ByMultiply(draw) != draw / 26) return false;
    return true;
}
static_assert(Div26ExactForEveryDraw());

FillFunction ChooseFill() { return Avx2Available() ? FillLettersAvx2 : FillLettersPlain; }

using MatchFunction = std::size_t (*)(std::uint32_t&, const char*, std::size_t);
MatchFunction ChooseMatch() { return Avx2Available() ? MatchLettersAvx2 : MatchLettersPlain; }

}  // namespace

void FillLettersPlain(std::uint32_t& state, char* out, std::size_t count) {
    std::uint32_t s = state;
    for (std::size_t i = 0; i < count; ++i) out[i] = LetterOf(NextDraw(s));
    state = s;
}

std::size_t MatchLettersPlain(std::uint32_t& state, const char* data, std::size_t count) {
    std::uint32_t s = state;
    std::size_t i = 0;
    while (i < count && data[i] == LetterOf(NextDraw(s))) ++i;
    // After a mismatch s is only i + 1 draws on, so the jump starts from the untouched state: with
    // count 64 and a difference at 3, s has moved 4 draws and state moves 64.
    state = i == count ? s : LcgJump(count).Apply(state);
    return i;
}

void LetterGenerator::Fill(char* out, std::size_t count) {
    // Chosen once, on the first call, for all generators.
    static const FillFunction fill = ChooseFill();
    fill(state_, out, count);
}

std::size_t LetterGenerator::Match(const char* data, std::size_t count) {
    static const MatchFunction match = ChooseMatch();
    return match(state_, data, count);
}

}  // namespace purgix
