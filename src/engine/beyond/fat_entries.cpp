#include "engine/beyond/fat_entries.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/removal/exfat_scratch.h"
#include "engine/util/failure_log.h"
#include "engine/sys/file_system.h"
#include "engine/sys/file_system_kinds.h"
#include "engine/util/refill_name.h"
#include "engine/util/served_wait.h"

namespace purgix {
namespace {

constexpr std::uint64_t kEntryBytes = 32;
constexpr std::uint64_t kLongNameUnits = 13;  // UTF-16 units in one long-name entry

}  // namespace

bool IsFatFolder(FileSystem& fs, int folder) {
    FileSystemIdentity identity;
    if (fs.IdentifyFileSystem(folder, identity) != 0) return false;
    // FUSE's row stands for every server: fusefat is known by its subtype.
    if (identity.typeName == "fuse.fusefat") return true;
    const FileSystemKind* kind = FileSystemKindOf(identity);
    return kind != nullptr && (kind->name == "vfat" || kind->name == "msdos");
}

std::uint64_t EntriesOfName(const std::string& name) {
    return (Utf16Units(name) + kLongNameUnits - 1) / kLongNameUnits + 1;
}

SysError WriteOverFreeEntries(FileSystem& fs, int folder, std::uint64_t freedEntries) {
    FileStatus before;
    if (const SysError error = fs.StatOpen(folder, before)) return error;
    const std::uint64_t size = before.length;
    const std::uint64_t most = std::max(freedEntries, size / kEntryBytes + 1);
    // The refill's files, by name, held open so that their numbers stay
    // theirs (FAT numbers a file anew once it is out of the cache), and only
    // they are removed.
    struct Made {
        std::string name;
        UniqueFd file;
        FileId id;
    };
    std::vector<Made> made;
    SysError failure = 0;
    for (std::uint64_t number = 0; made.size() < most && number < 26ull * 26 * 26 * 26 * 26 * 26; ++number) {
        const std::string name = RefillName(number);
        UniqueFd file;
        FileStatus status;
        if (const SysError error = fs.CreateEmptyFile(folder, name, file, status)) {
            if (error == EEXIST) continue;  // someone else's
            // A full root folder of FAT12/16 has no free entry left: done.
            if (error != ENOSPC || made.empty()) failure = error;
            break;
        }
        made.push_back({name, std::move(file), status.id});
        FileStatus now;
        // Every free entry before the folder's end is taken once it grows.
        if (size > 0 && fs.StatOpen(folder, now) == 0 && now.length > size) break;
    }
    for (const Made& file : made) {
        FileStatus status;
        if (fs.StatAt(folder, file.name, status) != 0 || status.id.inode != file.id.inode) {
            if (failure == 0) failure = ESTALE;  // not the file made here any more: left where it is
            continue;
        }
        if (const SysError error = fs.Unlink(folder, file.name); error != 0 && failure == 0) failure = error;
    }
    if (const SysError error = fs.SyncFolder(folder); error != 0 && failure == 0) failure = error;
    return failure;
}

void WriteOverFatNames(FileSystem& fs, const CountedSet& set, const JobOptions& options,
                       const std::function<void()>& serve, JobReport& report) {
    std::vector<std::uint64_t> freed(set.folders.size(), 0);
    for (const Target& target : set.targets)
        if (target.IsDestroyed()) freed[target.folder] += EntriesOfName(target.name) + EntriesOfName(kScratchName);
    for (std::size_t i = 0; i < set.folders.size(); ++i) {
        if (freed[i] == 0 || !IsFatFolder(fs, set.folders[i].get())) continue;
        SysError failure = 0;
        WaitServing([&] { failure = WriteOverFreeEntries(fs, set.folders[i].get(), freed[i]); }, serve,
                    options.drainInterval);
        if (failure == 0) ++report.elsewhere.fatFolders;
        else LogFailure("write over the free entries of", set.FolderPath(i), failure);
    }
}

}  // namespace purgix
