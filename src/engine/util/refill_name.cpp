#include "engine/util/refill_name.h"

namespace purgix {

std::string RefillName(std::uint64_t number) {
    std::string name = "QZAAAAAA.ZZZ";
    for (int at = 7; at >= 2; --at, number /= 26)
        name[static_cast<std::size_t>(at)] = static_cast<char>('A' + number % 26);
    return name;
}

bool IsRefillName(std::string_view name) {
    if (name.size() != 12 || !name.starts_with("QZ") || !name.ends_with(".ZZZ")) return false;
    for (std::size_t at = 2; at < 8; ++at)
        if (name[at] < 'A' || name[at] > 'Z') return false;
    return true;
}

}  // namespace purgix
