#include "engine/confirm/shared_extents.h"

#include "engine/sys/file_system.h"
#include "engine/sys/file_system_kinds.h"

namespace purgix {
bool MayShareExtents(FileSystem& fs, int folder) {
    FileSystemIdentity fileSystem;
    if (fs.IdentifyFileSystem(folder, fileSystem) != 0) return false;
    const FileSystemKind* kind = FileSystemKindOf(fileSystem);
    return kind != nullptr && kind->sharesExtents;
}

bool HasSharedExtents(FileSystem& fs, int folder, const std::string& name) {
    UniqueFd file;
    FileStatus status;
    if (fs.OpenRegularForReading(folder, name, file, status) != 0) return false;
    bool shared = false;
    (void)fs.ForEachExtent(file.get(), 0, [&shared](const fiemap_extent& extent) {
        shared = (extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0;
        return !shared;
    });
    return shared;
}

}  // namespace purgix
