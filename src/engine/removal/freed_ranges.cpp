#include "engine/removal/freed_ranges.h"

#include <linux/fiemap.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <optional>
#include <string>

#include "engine/sys/file_system_kinds.h"
#include "engine/sys/mount_entry.h"

namespace purgix {
namespace {

// Extents whose place on the device is not known, or not this file's alone.
constexpr __u32 kNotOnTheDevice = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_ENCODED |
                                  FIEMAP_EXTENT_DATA_ENCRYPTED | FIEMAP_EXTENT_NOT_ALIGNED | FIEMAP_EXTENT_DATA_INLINE |
                                  FIEMAP_EXTENT_DATA_TAIL | FIEMAP_EXTENT_SHARED;

// The discard limit of block device `device`; a partition's is its disk's.
std::uint64_t DiscardMaxBytes(std::uint64_t device) {
    const std::string block = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    StorageProbe& system = RealStorageProbe();
    const bool partition = system.ReadSysFile(block + "/partition").has_value();
    const std::optional<std::string> limit =
        system.ReadSysFile(block + (partition ? "/../queue/discard_max_bytes" : "/queue/discard_max_bytes"));
    std::uint64_t bytes = 0;
    if (limit) std::from_chars(limit->data(), limit->data() + limit->size(), bytes);
    return bytes;
}

}  // namespace

std::vector<ByteRange> DeviceExtentsOf(FileSystem& fs, int file, SysError* error) {
    std::vector<ByteRange> extents;
    const SysError failed = fs.ForEachExtent(file, FIEMAP_FLAG_SYNC, [&extents](const fiemap_extent& extent) {
        if (!(extent.fe_flags & kNotOnTheDevice) && extent.fe_length > 0)
            extents.push_back({extent.fe_physical, extent.fe_physical + extent.fe_length});
        return true;
    });
    if (error != nullptr) *error = failed;
    return extents;
}

std::vector<ByteRange> MergedRanges(std::vector<ByteRange> ranges, std::size_t most) {
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    // Joins each range to the one before where the gap between is at most `gap`.
    const auto join = [](const std::vector<ByteRange>& sorted, std::uint64_t gap) {
        std::vector<ByteRange> joined;
        for (const ByteRange& range : sorted)
            if (!joined.empty() && range.begin <= joined.back().end + gap)
                joined.back().end = std::max(joined.back().end, range.end);
            else joined.push_back(range);
        return joined;
    };
    std::vector<ByteRange> merged = join(ranges, 0);
    if (merged.size() <= most || most == 0) return merged;
    // The smallest gap that leaves `most` ranges: the (size - most)th smallest.
    std::vector<std::uint64_t> gaps;
    for (std::size_t i = 1; i < merged.size(); ++i) gaps.push_back(merged[i].begin - merged[i - 1].end);
    const std::size_t joins = merged.size() - most;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(joins - 1), gaps.end());
    return join(merged, gaps[joins - 1]);
}

bool TrimIsDue(FileSystem& fs, int folder) {
    FileSystemIdentity fileSystem;
    if (fs.IdentifyFileSystem(folder, fileSystem) != 0) return false;
    const FileSystemKind* kind = FileSystemKindOf(fileSystem);
    if (kind == nullptr || !kind->trimsFreedRanges) return false;
    MountEntry mount;
    if (fs.MountOf(folder, mount) != 0 || mount.HasOption("discard")) return false;
    return DiscardMaxBytes(fileSystem.device) > 0;
}

void FreedRanges::Note(FileSystem& fs, std::size_t index, int folder, int file) {
    auto known = fileSystemOfFolder_.find(folder);
    if (known == fileSystemOfFolder_.end()) {
        int fileSystem = -1;
        FileStatus status;
        if (TrimIsDue(fs, folder) && fs.StatOpen(folder, status) == 0) {
            const auto [device, added] =
                fileSystemOfDevice_.try_emplace(status.id.device, static_cast<int>(fileSystems_.size()));
            if (added) {
                UniqueFd held;
                (void)fs.Duplicate(folder, held);
                fileSystems_.push_back({std::move(held), {}, {}, 0});
            }
            fileSystem = device->second;
        }
        known = fileSystemOfFolder_.emplace(folder, fileSystem).first;
    }
    if (known->second < 0) return;
    SysError error = 0;
    std::vector<ByteRange> extents = DeviceExtentsOf(fs, file, &error);
    // A file without a handle for its map is one whose blocks are not known either.
    if (file < 0 || error != 0) noted_[index] = {known->second, {}, true};
    else if (!extents.empty()) noted_[index] = {known->second, std::move(extents)};
}

void FreedRanges::Freed(std::size_t index, const std::string& path) {
    const auto noted = noted_.find(index);
    if (noted == noted_.end()) return;
    OnFileSystem& fileSystem = fileSystems_[static_cast<std::size_t>(noted->second.fileSystem)];
    if (noted->second.unmapped) {
        if (fileSystem.unmapped.size() < kUnmappedNamed) fileSystem.unmapped.push_back(path);
        ++fileSystem.unmappedCount;
    }
    fileSystem.ranges.insert(fileSystem.ranges.end(), noted->second.extents.begin(), noted->second.extents.end());
    noted_.erase(noted);
}

void FreedRanges::EndOfRemoval() {
    noted_.clear();
    fileSystemOfFolder_.clear();
}

void FreedRanges::Take(FreedRanges& other) {
    for (const auto& [device, at] : other.fileSystemOfDevice_) {
        OnFileSystem& theirs = other.fileSystems_[static_cast<std::size_t>(at)];
        const auto [mine, added] = fileSystemOfDevice_.try_emplace(device, static_cast<int>(fileSystems_.size()));
        if (added) fileSystems_.push_back({std::move(theirs.folder), {}, {}, 0});
        OnFileSystem& ours = fileSystems_[static_cast<std::size_t>(mine->second)];
        ours.ranges.insert(ours.ranges.end(), theirs.ranges.begin(), theirs.ranges.end());
        theirs.ranges.clear();
        // The files whose blocks could not be mapped are told with the rest.
        for (std::string& name : theirs.unmapped)
            if (ours.unmapped.size() < kUnmappedNamed) ours.unmapped.push_back(std::move(name));
        ours.unmappedCount += theirs.unmappedCount;
        theirs.unmapped.clear();
        theirs.unmappedCount = 0;
    }
}

}  // namespace purgix
