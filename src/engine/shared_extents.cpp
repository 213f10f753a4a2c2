#include "engine/shared_extents.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/file_system.h"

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

constexpr unsigned kExtentsPerLook = 64;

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
    const int fd = file.get();
    std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtentsPerLook * sizeof(fiemap_extent));
    std::uint64_t from = 0;
    for (;;) {
        std::memset(buffer.data(), 0, buffer.size());
        auto* map = reinterpret_cast<fiemap*>(buffer.data());
        map->fm_start = from;
        map->fm_length = FIEMAP_MAX_OFFSET - from;
        map->fm_extent_count = kExtentsPerLook;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) return false;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            if (extent.fe_flags & FIEMAP_EXTENT_SHARED) return true;
            if (extent.fe_flags & FIEMAP_EXTENT_LAST) return false;
            from = extent.fe_logical + extent.fe_length;
        }
    }
}

}  // namespace purgix
