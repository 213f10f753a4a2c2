/*
 * Turns counts into text with integer arithmetic alone. Sizes and speeds share InUnits, which
 * picks a unit, rounds, has the digits grouped and puts the number into the unit's message; they
 * differ only in the table of messages they pass. The overloads without a language use the
 * interface language.
 */
#include "res/size_text.h"

#include <array>
#include <charconv>

#include "res/catalogue.h"

namespace purgix {
namespace {

using Units = std::array<unsigned, 7>;
// The index is the power of 1,024, so the order matters: entry 2 is for units of 2^20 bytes.
// kSpeedUnits keeps the same order.
constexpr Units kSizeUnits{IDS_SIZE_BYTES, IDS_SIZE_KIB, IDS_SIZE_MIB, IDS_SIZE_GIB,
                           IDS_SIZE_TIB,   IDS_SIZE_PIB, IDS_SIZE_EIB};
constexpr Units kSpeedUnits{IDS_SPEED_BYTES, IDS_SPEED_KIB, IDS_SPEED_MIB, IDS_SPEED_GIB,
                            IDS_SPEED_TIB,   IDS_SPEED_PIB, IDS_SPEED_EIB};

// The digits of `n`, the language's mark between every group of three.
std::string Grouped(std::uint64_t n, std::string_view mark) {
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room and its error
    // code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        // A mark goes before a digit when the digits left, itself included, are a multiple of
        // three: for 1234567 at i = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (count - i) % 3 == 0) out += mark;
        out += digits[i];
    }
    return out;
}

// `bytes` in the largest of `units` it fills at least once (see SizeText).
std::string InUnits(std::uint64_t bytes, Language language, const Units& units) {
    // The bound on the index also keeps the shift at 60 or less, within the 64-bit width.
    std::size_t unit = 0;
    while (unit + 1 < units.size() && bytes >> (10 * (unit + 1)) != 0) ++unit;
    std::string number;
    if (unit == 0) {
        number = NumberText(bytes, language);
    } else {
        // Rounded half up; a remainder times ten stays below 2^64, as the
        // unit is at most 2^60.
        const auto rounded = [&](std::uint64_t size, std::uint64_t scale) {
            // Whole units and remainder are scaled apart so that bytes * scale cannot overflow.
            // 1,536 bytes in KiB at scale 10: 1 * 10 + (5120 + 512) / 1024 = 15, shown as 1.5.
            return bytes / size * scale + (bytes % size * scale + size / 2) / size;
        };
        // 1,048,575 bytes round to 1,024 KiB, so they move up and read 1.0 MiB. EiB has no next
        // unit and stays.
        if (rounded(std::uint64_t{1} << (10 * unit), 1) >= 1024 && unit + 1 < units.size()) ++unit;
        const std::uint64_t size = std::uint64_t{1} << (10 * unit);
        // Tested after rounding: 101,888 bytes are 99.5 KiB and give 100 without a decimal, while
        // one byte less gives 99.5.
        if (const std::uint64_t whole = rounded(size, 1); whole >= 100) {
            number = NumberText(whole, language);
        } else {
            const std::uint64_t tenths = rounded(size, 10);
            number = NumberText(tenths / 10, language) + std::string(MessageText(IDS_DECIMAL_MARK, language)) +
                     static_cast<char>('0' + tenths % 10);
        }
    }
    return FormatText(MessageText(units[unit], language), {number});
}

}  // namespace

std::string NumberText(std::uint64_t n, Language language) {
    return Grouped(n, MessageText(IDS_DIGIT_GROUP_MARK, language));
}

std::string NumberText(std::uint64_t n) { return NumberText(n, InterfaceLanguage()); }

std::string SizeText(std::uint64_t bytes, Language language) { return InUnits(bytes, language, kSizeUnits); }

std::string SizeText(std::uint64_t bytes) { return SizeText(bytes, InterfaceLanguage()); }

std::string SpeedText(std::uint64_t bytesPerSecond, Language language) {
    return InUnits(bytesPerSecond, language, kSpeedUnits);
}

std::string SpeedText(std::uint64_t bytesPerSecond) { return SpeedText(bytesPerSecond, InterfaceLanguage()); }

std::string FileSizeText(std::uint64_t length, std::uint64_t data, Language language) {
    if (data >= length) return SizeText(length, language);
    return FormatText(MessageText(IDS_SIZE_WITH_HOLES, language),
                      {SizeText(length, language), SizeText(data, language)});
}

std::string FileSizeText(std::uint64_t length, std::uint64_t data) {
    return FileSizeText(length, data, InterfaceLanguage());
}

}  // namespace purgix
