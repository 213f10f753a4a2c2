// The kernel's exfat renames in place: it rewrites only the folder entries
// the new name needs and marks the others free with their characters still
// in them, so a name longer than the scratch name would keep its tail on
// the disk. Such a name is first renamed to one of letters that takes as
// many entries, which overwrites every one of them, then to the scratch name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sys/file_system.h"

namespace purgix {

// The UTF-16 units of `name`: one a character, two beyond the basic plane (a
// four-byte UTF-8 sequence); a byte that starts no character counts as one.
std::uint64_t Utf16Units(const std::string& name);

// Whether open folder `folder` lies on the kernel's exfat; false where its
// file system cannot be told.
bool IsExfatFolder(FileSystem& fs, int folder);

// The name of capitals that takes as many exFAT name entries (15 units each)
// as `name`; empty where `name` fits in the one entry the scratch name takes.
std::string ScratchNameOfAsManyEntries(const std::string& name);

}  // namespace purgix
