// The mount an open folder lies on, as /proc/self/mountinfo tells it: found
// by the folder's mount id, so a bind mount shows its own mount point and a
// file system mounted twice its own options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace purgix {

struct MountEntry {
    std::uint64_t id = 0;      // the mount's id, as statx's STATX_MNT_ID gives it
    std::uint64_t parent = 0;  // the id of the mount it lies on
    std::string device;        // "8:2": its file system's device numbers
    std::string root;          // where in its file system the mount begins ("/" for all of it)
    std::string source;        // "/dev/sda2"
    std::string point;         // "/home"
    std::string type;          // "ext4"
    // The mount's options and its file system's, as given ("rw", "discard", "data=ordered").
    std::vector<std::string> options;

    bool HasOption(const std::string& name) const;  // `name`, or `name=...`
};

std::optional<MountEntry> MountOf(int folder);

}  // namespace purgix
