#include "ui/pass_count.h"

#include <limits>

namespace purgix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// White space as the C library's strtoul skips it.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint32_t> ReadPassCount(std::string_view text) {
    // UTF-8 bytes, not characters: a non-ASCII character among the first 31
    // bytes is refused either way, so counting bytes gives the same result.
    text = text.substr(0, std::min(text.size(), kPassCountReadLength));
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const char lead = i < text.size() ? text[i] : '\0';
    if (lead == '-') return std::nullopt;

    // The number itself, read as strtoul reads base 10. A minus sign after
    // further white space is not taken as a negation: it reads no digits.
    std::size_t j = i;
    while (j < text.size() && IsCSpace(text[j])) ++j;
    if (j < text.size() && text[j] == '+') ++j;
    const std::size_t digitsStart = j;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    while (j < text.size() && IsDigit(text[j])) {
        value = std::min(kMax, value * 10 + static_cast<unsigned>(text[j] - '0'));
        ++j;
    }
    if (j == digitsStart) return std::nullopt;  // nothing converted
    if (value == 0 && lead != '0') return std::nullopt;

    while (j < text.size() && IsBlank(text[j])) ++j;
    if (j != text.size()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace purgix
