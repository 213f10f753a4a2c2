#include "engine/sys/mount_entry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/sys/mount_table.h"

namespace purgix {

bool MountEntry::HasOption(const std::string& name) const {
    for (const std::string& option : options)
        if (option == name || option.starts_with(name + "=")) return true;
    return false;
}

std::optional<MountEntry> MountOf(int folder) {
    struct statx status {};
    int result = 0;
    do {
        result = ::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &status);
    } while (result != 0 && errno == EINTR);
    if (result != 0 || !(status.stx_mask & STATX_MNT_ID)) return std::nullopt;
    for (MountEntry& mount : ReadMountTable())
        if (mount.id == status.stx_mnt_id) return std::move(mount);
    return std::nullopt;
}

}  // namespace purgix
