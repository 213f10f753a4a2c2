/*
 * Walks a file's FIEMAP extents in pages, through an ioctl the caller supplies, and hands them one
 * by one to a callback. A further page starts where the last extent of the one before ended.
 */
#include "engine/sys/extent_map.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace purgix {
namespace {

constexpr unsigned kExtentsPerLook = 64;

}  // namespace

int ForEachExtent(int file, std::uint32_t flags, const std::function<bool(const fiemap_extent&)>& each,
                  const AskExtents& ask) {
    std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtentsPerLook * sizeof(fiemap_extent));
    std::uint64_t from = 0;
    for (;;) {
        std::memset(buffer.data(), 0, buffer.size());
        auto* map = reinterpret_cast<fiemap*>(buffer.data());
        map->fm_start = from;
        map->fm_length = FIEMAP_MAX_OFFSET - from;
        map->fm_flags = flags;
        map->fm_extent_count = kExtentsPerLook;
        if (ask(file, map) != 0) return errno != 0 ? errno : EIO;
        if (map->fm_mapped_extents == 0) return 0;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            if (!each(extent) || (extent.fe_flags & FIEMAP_EXTENT_LAST)) return 0;
            // An extent at 8192 of 4096 bytes sets from to 12288, where the next request starts if
            // the page ends without the LAST flag.
            from = extent.fe_logical + extent.fe_length;
        }
    }
}

}  // namespace purgix
