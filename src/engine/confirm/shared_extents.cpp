#include "engine/confirm/shared_extents.h"

#include <fcntl.h>
#include <sys/vfs.h>

#include "engine/sys/extent_map.h"
#include "engine/sys/file_system.h"

namespace purgix {
namespace {

// clang-format off
constexpr long kSharingMagics[] = {
    0x9123683E,  // btrfs
    0x58465342,  // xfs (shares only when made with reflink, as it is by default now)
    0xca451a4e,  // bcachefs
    0x7461636f,  // ocfs2
};
// clang-format on

}  // namespace

bool MayShareExtents(int folder) {
    struct statfs fileSystem {};
    if (::fstatfs(folder, &fileSystem) != 0) return false;
    for (const long magic : kSharingMagics)
        if (static_cast<long>(fileSystem.f_type) == magic) return true;
    return false;
}

bool HasSharedExtents(int folder, const std::string& name) {
    const UniqueFd file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return false;
    bool shared = false;
    ForEachExtent(file.get(), 0, [&shared](const fiemap_extent& extent) {
        shared = (extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0;
        return !shared;
    });
    return shared;
}

}  // namespace purgix
