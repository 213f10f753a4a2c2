// The names of the files the FAT refill makes in a folder to write over its
// free entries ("QZ", six capitals, ".ZZZ": a short name vfat keeps in one
// entry). A job killed during the refill leaves some of them, empty; the
// next job in that folder tells them apart from the person's files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace purgix {

// The refill's name number `number` (below 26 to the sixth).
std::string RefillName(std::uint64_t number);

// Whether `name` is one of the refill's names.
bool IsRefillName(std::string_view name);

}  // namespace purgix
