#include "engine/confirm/room_check.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "engine/job/pass_ranges.h"

namespace purgix {
namespace {

// What the passes over one target take: room kept for good (its holes
// filled), and room for the while of a pass (its data written anew).
struct RoomNeeded {
    std::uint64_t kept = 0;
    std::uint64_t forAPass = 0;
};

RoomNeeded RoomOf(FileSystem& fs, const CountedSet& set, const Target& target, bool copyOnWrite,
                  StorageSummary& summary) {
    RoomNeeded need;
    if (!target.hadHoles) {
        if (copyOnWrite) need.forAPass = target.expectedLength;
        return need;
    }
    UniqueFd fd;
    FileStatus status;
    std::vector<ByteRange> data;
    if (fs.OpenRegularForReading(set.folders[target.folder].get(), target.name, fd, status) != 0) return need;
    if (MayHaveHoles(status) && fs.DataRanges(fd.get(), status.length, data) == 0 && BytesIn(data) == status.length) {
        // Blocks fewer than its length, and no hole told: the passes fill them.
        summary.AddHolesUnseen(set.PathOf(target), status.length, status.allocated);
        need.kept = status.length - status.allocated;
    }
    if (copyOnWrite) need.forAPass = std::max(status.allocated, status.length - need.kept);
    return need;
}

}  // namespace

void CheckRoom(FileSystem& fs, const CountedSet& set, const std::vector<bool>& copyOnWrite, StorageSummary& summary) {
    // By device: the room free, less what the targets before will keep.
    std::unordered_map<std::uint64_t, std::uint64_t> freeOn;
    for (const Target& target : set.targets) {
        const bool rewritten = copyOnWrite[target.folder];
        if (!target.hadHoles && !rewritten) continue;
        const RoomNeeded need = RoomOf(fs, set, target, rewritten, summary);
        if (need.kept == 0 && need.forAPass == 0) continue;
        auto free = freeOn.find(target.id.device);
        if (free == freeOn.end()) {
            std::uint64_t bytes = 0, blockSize = 0;
            if (fs.FreeSpace(set.folders[target.folder].get(), bytes, blockSize) != 0) continue;
            free = freeOn.emplace(target.id.device, bytes).first;
        }
        if (need.kept + need.forAPass > free->second)
            summary.AddShortOfRoom(set.PathOf(target), need.kept + need.forAPass, free->second);
        free->second -= std::min(need.kept, free->second);
    }
}

}  // namespace purgix
