// The letter stream: both paths give exactly the bytes of the rule, for any
// seed, length, alignment and split into Fill calls.
#include "engine/util/letter_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/util/lcg_jump.h"

namespace purgix {
namespace {

// The rule written out once more, independently of the code under test.
std::string ReferenceLetters(std::uint32_t seed, std::size_t count, std::uint32_t* end = nullptr) {
    std::string letters(count, '\0');
    std::uint32_t state = seed;
    for (char& c : letters) {
        // The state is meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
        state = state * 214013u + 2531011u;
        // Bits 16 to 30 of the state make a draw from 0 to 32767, and its remainder by 26 picks
        // the letter.
        c = static_cast<char>('A' + ((state >> 16) & 0x7FFF) % 26);
    }
    // The state after the last letter is where a following fill has to go on. For a count of 0 it
    // is the seed itself.
    if (end) *end = state;
    return letters;
}

using FillFunction = void (*)(std::uint32_t&, char*, std::size_t);

// One implementation under test. Where available is false, fill must not be called: the processor
// lacks the instructions it uses.
struct FillPath {
    const char* name;
    FillFunction fill;
    bool available;
};

std::vector<FillPath> Paths() {
    return {{"plain", FillLettersPlain, true}, {"avx2", FillLettersAvx2, Avx2Available()}};
}

using MatchFunction = std::size_t (*)(std::uint32_t&, const char*, std::size_t);

struct MatchPath {
    const char* name;
    MatchFunction match;
    bool available;
};

// Besides small values these are the neighbours of 2^15, 2^31 and 2^32, where a signed or too
// narrow calculation would show.
const std::uint32_t kSeeds[] = {
    0u,          1u,          2u,          41u,         0x7FFFu,     0x8000u,
    0x12345678u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 1767225600u /* a time(nullptr) of 2026 */};

// Around the lane count (64), the group width (32) and block-like sizes.
const std::size_t kLengths[] = {0,    1,    2,     31,    32,    33,      63,          64,   65,
                                127,  128,  129,   191,   1000,  1023,    1024,        1025, 4095,
                                4096, 4097, 65535, 65536, 65600, 1048575, 1048576 + 13};

TEST(LetterRule, KnownFirstLettersOfSeedsOneAndZero) {
    std::uint32_t state = 1;
    // 1 * 214013 + 2531011 = 2745024, and shifted right by 16 that is 41. 41 % 26 = 15 gives 'P',
    // the first letter expected below.
    EXPECT_EQ(NextDraw(state), 41u);
    for (const FillPath& path : Paths()) {
        if (!path.available) continue;
        char letters[5];
        // Each seed needs its own variable, since a fill moves the state on. For seed 0 the first
        // state is 2531011, the draw 38, and 38 % 26 = 12 gives 'M'.
        std::uint32_t one = 1, zero = 0;
        path.fill(one, letters, 5);
        EXPECT_EQ(std::string(letters, 5), "PHQGH") << path.name;
        path.fill(zero, letters, 5);
        EXPECT_EQ(std::string(letters, 5), "MXWTP") << path.name;
    }
}

TEST(LetterRule, MultiplyShiftDivisionIsExactForEveryDraw) {
    // A draw has 15 bits, so this loop covers all 32768 of them and leaves no value unproved.
    for (std::uint32_t draw = 0; draw <= 0x7FFF; ++draw) {
        ASSERT_EQ(Div26ByMultiply(draw), draw / 26) << draw;
        // The 16-bit form of the SIMD path: high half of the product, then the rest of the shift.
        const std::uint32_t high = (draw * kDiv26Multiplier) >> 16;
        ASSERT_LT(high, 0x10000u);
        ASSERT_EQ(high >> (kDiv26Shift - 16), draw / 26) << draw;
    }
    static_assert(kDiv26Multiplier < 0x10000u, "must fit a 16-bit element");
}

TEST(LcgJumpAhead, JumpEqualsThatManySingleDraws) {
    for (std::uint64_t draws : {0u, 1u, 2u, 3u, 31u, 32u, 64u, 65u, 1000u, 16384u, 1048576u}) {
        for (std::uint32_t seed : kSeeds) {
            std::uint32_t stepped = seed;
            for (std::uint64_t i = 0; i < draws; ++i) NextDraw(stepped);
            EXPECT_EQ(LcgJump(draws).Apply(seed), stepped) << "draws " << draws << " seed " << seed;
        }
    }
    // The period is 2^32: a full turn is the identity.
    EXPECT_EQ(LcgJump(std::uint64_t{1} << 32).multiplier, 1u);
    EXPECT_EQ(LcgJump(std::uint64_t{1} << 32).increment, 0u);
}

TEST(LetterPaths, EveryPathMatchesTheRuleForManySeedsAndLengths) {
    for (const FillPath& path : Paths()) {
        if (!path.available) {
            // A printed line and not GTEST_SKIP, which would leave the test and report it as
            // skipped although the plain path has run.
            std::printf("[ SKIPPED  ] %s path: not available on this processor\n", path.name);
            continue;
        }
        for (std::uint32_t seed : kSeeds) {
            for (std::size_t length : kLengths) {
                std::uint32_t expectedEnd = 0;
                const std::string expected = ReferenceLetters(seed, length, &expectedEnd);
                std::string actual(length, '\0');
                std::uint32_t state = seed;
                path.fill(state, actual.data(), length);
                ASSERT_EQ(actual, expected) << path.name << " seed " << seed << " length " << length;
                // Right letters are not enough: with a wrong end state the next fill would
                // continue with another stream.
                ASSERT_EQ(state, expectedEnd) << path.name << " seed " << seed << " length " << length;
            }
        }
    }
}

TEST(LetterPaths, RandomSeedsAndLengthsMatchTheRule) {
    // The fixed seed draws the same numbers in each run, so a failure can be repeated. The
    // generator runs on from one path to the next, which gives each path its own seeds and
    // lengths.
    std::mt19937 random(20260101);
    std::uniform_int_distribution<std::size_t> length(0, 20000);
    for (const FillPath& path : Paths()) {
        if (!path.available) continue;
        for (int i = 0; i < 300; ++i) {
            const std::uint32_t seed = static_cast<std::uint32_t>(random());
            const std::size_t n = length(random);
            std::string actual(n, '\0');
            std::uint32_t state = seed;
            path.fill(state, actual.data(), n);
            ASSERT_EQ(actual, ReferenceLetters(seed, n)) << path.name << " seed " << seed << " length " << n;
        }
    }
}

// Unaligned targets, and not one byte written outside the asked range.
TEST(LetterPaths, WritesExactlyTheAskedBytesAtAnyAlignment) {
    // The guards on both sides hold the byte 1, which is no letter, so a letter written outside
    // the range shows up.
    constexpr std::size_t kGuard = 64;
    for (const FillPath& path : Paths()) {
        if (!path.available) continue;
        // 33 offsets in a row pass through every position within a 32-byte group, wherever the
        // string's memory begins.
        for (std::size_t offset = 0; offset < 33; ++offset) {
            for (std::size_t length : {std::size_t{63}, std::size_t{64}, std::size_t{200}, std::size_t{4099}}) {
                std::string buffer(kGuard + offset + length + kGuard, '\x01');
                std::uint32_t state = 99;
                path.fill(state, buffer.data() + kGuard + offset, length);
                EXPECT_EQ(buffer.substr(0, kGuard + offset), std::string(kGuard + offset, '\x01'));
                EXPECT_EQ(buffer.substr(kGuard + offset, length), ReferenceLetters(99, length));
                EXPECT_EQ(buffer.substr(kGuard + offset + length), std::string(kGuard, '\x01'))
                    << path.name << " offset " << offset << " length " << length;
            }
        }
    }
}

// A stream split into Fill calls of odd sizes is the same stream.
TEST(LetterStream, ContinuesAcrossCallsOfOddSizes) {
    // The first piece of 1 moves the later ones off the lane boundaries, and the 0 in the middle
    // must change nothing.
    const std::vector<std::size_t> pieces = {1, 63, 64, 65, 7, 1000, 129, 0, 4097, 31, 65536 + 5, 3};
    std::size_t total = 0;
    for (std::size_t piece : pieces) total += piece;

    for (std::uint32_t seed : kSeeds) {
        std::uint32_t expectedEnd = 0;
        const std::string expected = ReferenceLetters(seed, total, &expectedEnd);

        LetterGenerator generator(seed);
        std::string viaGenerator(total, '\0');
        std::size_t at = 0;
        for (std::size_t piece : pieces) {
            // The generator carries its state from call to call by itself; in the loop over the
            // paths below the caller's variable does.
            generator.Fill(viaGenerator.data() + at, piece);
            at += piece;
        }
        ASSERT_EQ(viaGenerator, expected) << "seed " << seed;
        EXPECT_EQ(generator.state(), expectedEnd);

        for (const FillPath& path : Paths()) {
            if (!path.available) continue;
            std::string viaPath(total, '\0');
            std::uint32_t state = seed;
            at = 0;
            for (std::size_t piece : pieces) {
                path.fill(state, viaPath.data() + at, piece);
                at += piece;
            }
            ASSERT_EQ(viaPath, expected) << path.name << " seed " << seed;
            EXPECT_EQ(state, expectedEnd) << path.name;
        }
    }
}

// The check of the read back finds the first byte that is not the stream's,
// wherever it lies in the lanes, groups and tail, and the stream moves on by
// the whole length either way.
TEST(LetterPaths, MatchFindsTheFirstByteThatIsNotTheStreams) {
    const MatchPath paths[] = {{"plain", MatchLettersPlain, true}, {"avx2", MatchLettersAvx2, Avx2Available()}};
    constexpr std::size_t kLength = 64 * 5 + 17;  // whole blocks and a tail
    // Where a byte is changed; kLength: nowhere.
    const std::size_t changed[] = {0, 1, 31, 32, 33, 63, 64, 65, 127, 128, 200, 319, 320, 321, kLength - 1, kLength};
    for (const MatchPath& path : paths) {
        if (!path.available) continue;
        for (std::uint32_t seed : kSeeds) {
            std::uint32_t end = 0;
            const std::string letters = ReferenceLetters(seed, kLength, &end);
            for (const std::size_t at : changed) {
                std::string data = letters;
                if (at < kLength) data[at] = data[at] == 'A' ? 'B' : 'A';
                std::uint32_t state = seed;
                EXPECT_EQ(path.match(state, data.data(), kLength), at) << path.name << " seed " << seed;
                EXPECT_EQ(state, end) << path.name << " seed " << seed << " changed at " << at;
                // Only the bytes asked for are compared: a shorter length
                // ending before the change sees none.
                state = seed;
                EXPECT_EQ(path.match(state, data.data(), at / 2), at / 2) << path.name << " seed " << seed;
            }
        }
    }
    LetterGenerator generator(7);
    const std::string letters = ReferenceLetters(7, 1000);
    EXPECT_EQ(generator.Match(letters.data(), 500), 500u);
    EXPECT_EQ(generator.Match(letters.data() + 500, 500), 500u) << "the stream goes on from where it was";
}

}  // namespace
}  // namespace purgix
