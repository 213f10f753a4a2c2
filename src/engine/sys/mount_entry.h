// The mount an open folder lies on, as /proc/self/mountinfo tells it: found
// by the folder's mount id, so a bind mount shows its own mount point and a
// file system mounted twice its own options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace purgix {

struct MountEntry {
    std::string source;  // "/dev/sda2"
    std::string point;   // "/home"
    std::string type;    // "ext4"
    // The mount's options and its file system's, as given ("rw", "discard", "data=ordered").
    std::vector<std::string> options;

    bool HasOption(const std::string& name) const;  // `name`, or `name=...`
};

std::optional<MountEntry> MountOf(int folder);

}  // namespace purgix
