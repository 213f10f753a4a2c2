// The AVX2 path of the letter stream.
//
// Lane p of a block holds the generator state for stream position p; after
// each block every lane jumps kLanes draws ahead with one multiply-add. The
// lane states are kept in named locals: held in an array, g++ keeps them in
// memory and the loop runs at about half speed.
//
// A lane holds twice its state (mod 2^32), which follows the same
// multiplier with twice the increment. The draw, bits 16..30 of the state,
// is then simply the top 15 bits: one shift, no mask.
#include "engine/util/lcg_jump.h"
#include "engine/util/letter_generator.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PURGIX_HAVE_AVX2_PATH 1
#endif

namespace purgix {

#if PURGIX_HAVE_AVX2_PATH

namespace {

#define PURGIX_AVX2 __attribute__((target("avx2")))

// Two groups of 32 lanes, each group one 32-byte store of letters. With one
// group the multiply latency shows; three would not fit in the 16 registers.
constexpr std::size_t kGroupLanes = 32;
constexpr std::size_t kLanes = 2 * kGroupLanes;
constexpr LcgMap kLaneStride = LcgJump(kLanes);

// The stream position (within a group) of element `element` of vector
// `vector`. The two packing steps work within 128-bit halves, so this order
// is what leaves the 32 letters in stream order without a permutation.
constexpr std::size_t PositionOf(std::size_t vector, std::size_t element) {
    return (element / 4) * 16 + vector * 4 + element % 4;
}

PURGIX_AVX2 inline __m256i LoadVector(const std::uint32_t* group, std::size_t v) {
    return _mm256_setr_epi32(static_cast<int>(group[PositionOf(v, 0)]), static_cast<int>(group[PositionOf(v, 1)]),
                             static_cast<int>(group[PositionOf(v, 2)]), static_cast<int>(group[PositionOf(v, 3)]),
                             static_cast<int>(group[PositionOf(v, 4)]), static_cast<int>(group[PositionOf(v, 5)]),
                             static_cast<int>(group[PositionOf(v, 6)]), static_cast<int>(group[PositionOf(v, 7)]));
}

// The constants of the letter step, held in registers across the loop.
struct LetterConstants {
    __m256i divMultiplier;
    __m256i twentySix;
    __m256i letterA;  // 'A' in each byte
};

PURGIX_AVX2 inline LetterConstants MakeLetterConstants() {
    LetterConstants k{_mm256_set1_epi16(static_cast<short>(kDiv26Multiplier)), _mm256_set1_epi16(26),
                      _mm256_set1_epi8('A')};
    // Left visible, g++ turns the multiplication by 26 into five shifts and
    // adds; one multiplication is cheaper.
    __asm__("" : "+x"(k.twentySix));
    return k;
}

// draw % 26 for sixteen 16-bit draws.
PURGIX_AVX2 inline __m256i Mod26(__m256i draws, const LetterConstants& k) {
    const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(draws, k.divMultiplier), kDiv26Shift - 16);
    return _mm256_sub_epi16(draws, _mm256_mullo_epi16(quotient, k.twentySix));
}

// The 32 letters of one group of lane states.
PURGIX_AVX2 inline __m256i LettersOf(__m256i a, __m256i b, __m256i c, __m256i d, const LetterConstants& k) {
    // The draws, as 16-bit values (each < 32768: no saturation).
    const __m256i ab = _mm256_packus_epi32(_mm256_srli_epi32(a, 17), _mm256_srli_epi32(b, 17));
    const __m256i cd = _mm256_packus_epi32(_mm256_srli_epi32(c, 17), _mm256_srli_epi32(d, 17));
    return _mm256_add_epi8(_mm256_packus_epi16(Mod26(ab, k), Mod26(cd, k)), k.letterA);
}

PURGIX_AVX2 inline __m256i Advance(__m256i states, __m256i multiplier, __m256i increment) {
    return _mm256_add_epi32(_mm256_mullo_epi32(states, multiplier), increment);
}

// Runs the lanes from `state` over `blocks` blocks of kLanes letters,
// handing each group's 32 letters to `take(at, letters)`, `at` their place
// from the start; stops when `take` says false. Returns the blocks run whole.
template <class Take>
PURGIX_AVX2 inline std::size_t RunLanes(std::uint32_t state, std::size_t blocks, const Take& take) {
    alignas(32) std::uint32_t first[kLanes];
    std::uint32_t s = state;
    for (std::uint32_t& lane : first) {
        s = kOneDraw.Apply(s);
        lane = s << 1;
    }

    __m256i s0 = LoadVector(first, 0), s1 = LoadVector(first, 1);
    __m256i s2 = LoadVector(first, 2), s3 = LoadVector(first, 3);
    __m256i s4 = LoadVector(first + kGroupLanes, 0), s5 = LoadVector(first + kGroupLanes, 1);
    __m256i s6 = LoadVector(first + kGroupLanes, 2), s7 = LoadVector(first + kGroupLanes, 3);
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(kLaneStride.multiplier));
    const __m256i increment = _mm256_set1_epi32(static_cast<int>(kLaneStride.increment << 1));

    const LetterConstants k = MakeLetterConstants();
    for (std::size_t b = 0; b < blocks; ++b) {
        if (!take(b * kLanes, LettersOf(s0, s1, s2, s3, k))) return b;
        s0 = Advance(s0, multiplier, increment);
        s1 = Advance(s1, multiplier, increment);
        s2 = Advance(s2, multiplier, increment);
        s3 = Advance(s3, multiplier, increment);
        if (!take(b * kLanes + kGroupLanes, LettersOf(s4, s5, s6, s7, k))) return b;
        s4 = Advance(s4, multiplier, increment);
        s5 = Advance(s5, multiplier, increment);
        s6 = Advance(s6, multiplier, increment);
        s7 = Advance(s7, multiplier, increment);
    }
    return blocks;
}

// Stores each group's letters.
struct StoreLetters {
    char* out;
    PURGIX_AVX2 bool operator()(std::size_t at, __m256i letters) const {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), letters);
        return true;
    }
};

// Compares each group's letters with the data there; the first that differs
// ends the run, its place kept in `differs`.
struct CompareLetters {
    const char* data;
    std::size_t* differs;
    PURGIX_AVX2 bool operator()(std::size_t at, __m256i letters) const {
        const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const auto same = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(letters, there)));
        if (same == 0xFFFFFFFFu) return true;
        *differs = at + static_cast<std::size_t>(__builtin_ctz(~same));
        return false;
    }
};

PURGIX_AVX2 void FillLanes(std::uint32_t& state, char* out, std::size_t count) {
    const std::size_t blocks = count / kLanes;
    if (blocks != 0) {
        RunLanes(state, blocks, StoreLetters{out});
        state = LcgJump(static_cast<std::uint64_t>(blocks) * kLanes).Apply(state);
    }
    // The tail, shorter than one block.
    FillLettersPlain(state, out + blocks * kLanes, count % kLanes);
}

PURGIX_AVX2 std::size_t MatchLanes(std::uint32_t& state, const char* data, std::size_t count) {
    const std::size_t blocks = count / kLanes;
    std::size_t differs = count;
    if (blocks != 0 && RunLanes(state, blocks, CompareLetters{data, &differs}) != blocks) {
        state = LcgJump(count).Apply(state);
        return differs;
    }
    const std::size_t whole = blocks * kLanes;
    state = LcgJump(whole).Apply(state);
    // The tail, shorter than one block.
    return whole + MatchLettersPlain(state, data + whole, count - whole);
}

}  // namespace

bool Avx2Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

void FillLettersAvx2(std::uint32_t& state, char* out, std::size_t count) {
    if (Avx2Available()) FillLanes(state, out, count);
    else FillLettersPlain(state, out, count);  // never an illegal instruction
}

std::size_t MatchLettersAvx2(std::uint32_t& state, const char* data, std::size_t count) {
    return Avx2Available() ? MatchLanes(state, data, count) : MatchLettersPlain(state, data, count);
}

#else  // no x86: the plain loop serves

bool Avx2Available() { return false; }

void FillLettersAvx2(std::uint32_t& state, char* out, std::size_t count) { FillLettersPlain(state, out, count); }

std::size_t MatchLettersAvx2(std::uint32_t& state, const char* data, std::size_t count) {
    return MatchLettersPlain(state, data, count);
}

#endif

}  // namespace purgix
