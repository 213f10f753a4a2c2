// The one reader of the mount table, /proc/self/mountinfo. A line is
//   36 35 98:0 /root /mnt rw,noatime master:1 - ext4 /dev/sda1 rw,errors=remount-ro
// with its fields split on the single spaces the kernel writes, its option
// lists on ",", and then every "\ooo" octal escape the kernel writes undone
// (it escapes space, tab, new line and backslash in paths, and the comma in
// option values too), so that a mount point holding any other byte, a
// carriage return or a form feed included, keeps its fields in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/mount_entry.h"

namespace purgix {

inline constexpr char kMountTable[] = "/proc/self/mountinfo";

// One line of the table, or none when it is not one.
std::optional<MountEntry> ParseMountLine(std::string_view line);

// Every mount of the table at `path`, in its order.
std::vector<MountEntry> ReadMountTable(const std::string& path = kMountTable);

// The mount points of the table at `path`, in its order.
std::vector<std::string> MountPointsOf(const std::string& path = kMountTable);

// `field` with each backslash and three octal digits turned into that byte.
std::string DecodedMountField(std::string_view field);

}  // namespace purgix
