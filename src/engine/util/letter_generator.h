// The pseudo-random letters that overwrite a file.
//
// The rule is fixed: each draw replaces the 32-bit state by
// state * 214013 + 2531011 (mod 2^32) and yields bits 16..30 of it, a value
// 0..32767; the letter is 'A' + draw % 26. One stream is seeded once per
// overwrite pass and continues across Fill calls.
//
// Two paths produce the same bytes: the plain loop, one draw after another,
// and an AVX2 path that runs many jumped-ahead lanes at once (about twenty
// times faster). Fill picks the AVX2 path when the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/sys/byte_range.h"

namespace purgix {

inline constexpr std::uint32_t kLcgMultiplier = 214013;  // 0x343FD
inline constexpr std::uint32_t kLcgIncrement = 2531011;  // 0x269EC3

// One draw: advances `state` and returns a value 0..32767.
constexpr std::uint32_t NextDraw(std::uint32_t& state) {
    state = state * kLcgMultiplier + kLcgIncrement;
    return (state >> 16) & 0x7FFF;
}

constexpr char LetterOf(std::uint32_t draw) { return static_cast<char>('A' + draw % 26); }

// draw / 26 for every draw 0..32767 as one multiplication and one shift, the
// form the SIMD path uses (16-bit high multiply, then a shift by 3).
inline constexpr std::uint32_t kDiv26Multiplier = 20165;  // ceil(2^19 / 26)
inline constexpr unsigned kDiv26Shift = 19;
constexpr std::uint32_t Div26ByMultiply(std::uint32_t draw) { return (draw * kDiv26Multiplier) >> kDiv26Shift; }

// The reference loop: one draw per letter.
void FillLettersPlain(std::uint32_t& state, char* out, std::size_t count);

// True when this processor (and its operating system) runs AVX2 code.
bool Avx2Available();

// The same stream as FillLettersPlain, by AVX2 lanes; on processors without
// AVX2 (see Avx2Available) it falls back to the plain loop.
void FillLettersAvx2(std::uint32_t& state, char* out, std::size_t count);

// Compares the `count` bytes at `data` with the next `count` letters of the
// stream from `state`: the offset of the first byte that differs, or `count`
// when all are the stream's. `state` moves on by `count` either way. The
// read back checks with it, one pass over the data, never storing letters.
std::size_t MatchLettersPlain(std::uint32_t& state, const char* data, std::size_t count);
// The same by AVX2 lanes, as FillLettersAvx2 (the plain loop without AVX2).
std::size_t MatchLettersAvx2(std::uint32_t& state, const char* data, std::size_t count);

// The letters one pass wrote over a file: the first `count` of the stream
// seeded with `seed`, from position 0 on or, for a file with holes, over
// `ranges` (file offsets, in order), each byte the letter of its offset.
struct WrittenLetters {
    WrittenLetters() = default;
    WrittenLetters(std::uint32_t seed, std::uint64_t count,
                   std::shared_ptr<const std::vector<ByteRange>> ranges = nullptr)
        : seed(seed), count(count), ranges(std::move(ranges)) {}

    std::uint32_t seed = 0;
    std::uint64_t count = 0;
    std::shared_ptr<const std::vector<ByteRange>> ranges;  // null: from position 0
};

class LetterGenerator {
public:
    explicit LetterGenerator(std::uint32_t seed) : state_(seed) {}

    // Writes the next `count` letters of the stream into `out`.
    void Fill(char* out, std::size_t count);
    // Compares the next `count` letters with `data` (see MatchLettersPlain).
    std::size_t Match(const char* data, std::size_t count);

    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

}  // namespace purgix
