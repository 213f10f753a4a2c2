// The pseudo-random letters that overwrite a file.
//
// The rule is fixed: each draw replaces the 32-bit state by
// state * 214013 + 2531011 (mod 2^32) and yields bits 16..30 of it, a value
// 0..32767; the letter is 'A' + draw % 26. One stream is seeded once per
// overwrite pass and continues across Fill calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace purgix {

inline constexpr std::uint32_t kLcgMultiplier = 214013;   // 0x343FD
inline constexpr std::uint32_t kLcgIncrement = 2531011;   // 0x269EC3

// One draw: advances `state` and returns a value 0..32767.
constexpr std::uint32_t NextDraw(std::uint32_t& state) {
    state = state * kLcgMultiplier + kLcgIncrement;
    return (state >> 16) & 0x7FFF;
}

constexpr char LetterOf(std::uint32_t draw) { return static_cast<char>('A' + draw % 26); }

// The reference loop: one draw per letter.
void FillLettersPlain(std::uint32_t& state, char* out, std::size_t count);

class LetterGenerator {
public:
    explicit LetterGenerator(std::uint32_t seed) : state_(seed) {}

    // Writes the next `count` letters of the stream into `out`.
    void Fill(char* out, std::size_t count);

    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

}  // namespace purgix
