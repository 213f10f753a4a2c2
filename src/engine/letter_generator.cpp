#include "engine/letter_generator.h"

namespace purgix {

void FillLettersPlain(std::uint32_t& state, char* out, std::size_t count) {
    std::uint32_t s = state;
    for (std::size_t i = 0; i < count; ++i) out[i] = LetterOf(NextDraw(s));
    state = s;
}

void LetterGenerator::Fill(char* out, std::size_t count) { FillLettersPlain(state_, out, count); }

}  // namespace purgix
