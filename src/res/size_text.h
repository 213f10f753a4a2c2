// Sizes and counts as people read them, in the interface language or a
// given one: the language's digit grouping and decimal mark, and IEC units
// (B, KiB, MiB ... EiB) named by the catalogue, never by the C locale.
#pragma once

#include <cstdint>
#include <string>

#include "res/language.h"

namespace purgix {

// A whole number with the language's digit grouping: "1,234,567" in US
// English, "1 234 567" in French (narrow no-break spaces), "1.234.567" in
// German.
std::string NumberText(std::uint64_t n, Language language);
std::string NumberText(std::uint64_t n);

// A byte count in the largest unit it fills at least once, with one decimal
// below 100 of that unit and none above: "512 B", "1.5 KiB", "234 MiB",
// "1,023 GiB". Rounded to the nearest; a count that rounds up to 1,024 of a
// unit is said in the next one.
std::string SizeText(std::uint64_t bytes, Language language);
std::string SizeText(std::uint64_t bytes);

// A speed in the same units: "35.2 MiB/s".
std::string SpeedText(std::uint64_t bytesPerSecond, Language language);
std::string SpeedText(std::uint64_t bytesPerSecond);

// The size of a file with holes: its length, and how much of it holds data
// where that is less ("1.0 GiB (4.0 KiB of data)"); the length alone
// otherwise.
std::string FileSizeText(std::uint64_t length, std::uint64_t data, Language language);
std::string FileSizeText(std::uint64_t length, std::uint64_t data);

}  // namespace purgix
