// The reading rule of the pass-count box: how its text becomes an unsigned
// 32-bit number, or is refused. Plain C++, no toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace purgix {

// At most the first 31 characters of `text` are read. After leading spaces
// and tabs, a minus sign is refused; then optional white space, one optional
// plus sign and decimal digits, saturating at 4294967295. A text without
// digits (empty, blank, "+", "+0" ...) is refused, while "0" and "00" give 0.
// Spaces and tabs may follow the number; anything else is refused.
std::optional<std::uint32_t> ReadPassCount(std::string_view text);

// How many characters of the box take part in the reading.
inline constexpr std::size_t kPassCountReadLength = 31;

}  // namespace purgix
