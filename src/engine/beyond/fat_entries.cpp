#include "engine/beyond/fat_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "engine/removal/exfat_scratch.h"
#include "engine/util/failure_log.h"
#include "engine/sys/file_system.h"
#include "engine/sys/mount_entry.h"
#include "engine/util/refill_name.h"
#include "engine/util/served_wait.h"

namespace purgix {
namespace {

constexpr long kMsdosMagic = 0x4d44;  // vfat and msdos
constexpr std::uint64_t kEntryBytes = 32;
constexpr std::uint64_t kLongNameUnits = 13;  // UTF-16 units in one long-name entry

}  // namespace

bool IsFatFolder(int folder) {
    struct statfs fileSystem {};
    if (::fstatfs(folder, &fileSystem) != 0) return false;
    if (static_cast<long>(fileSystem.f_type) == kMsdosMagic) return true;
    const std::optional<MountEntry> mount = MountOf(folder);
    return mount && mount->type == "fuse.fusefat";
}

std::uint64_t EntriesOfName(const std::string& name) {
    return (Utf16Units(name) + kLongNameUnits - 1) / kLongNameUnits + 1;
}

SysError WriteOverFreeEntries(int folder, std::uint64_t freedEntries) {
    struct stat before {};
    if (::fstat(folder, &before) != 0) return errno;
    const auto size = static_cast<std::uint64_t>(before.st_size);
    const std::uint64_t most = std::max(freedEntries, size / kEntryBytes + 1);
    // The refill's files, by name, held open so that their numbers stay
    // theirs (FAT numbers a file anew once it is out of the cache), and only
    // they are removed.
    struct Made {
        std::string name;
        UniqueFd file;
        ino_t number;
    };
    std::vector<Made> made;
    SysError failure = 0;
    for (std::uint64_t number = 0; made.size() < most && number < 26ull * 26 * 26 * 26 * 26 * 26; ++number) {
        const std::string name = RefillName(number);
        UniqueFd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid()) {
            if (errno == EEXIST) continue;  // someone else's
            // A full root folder of FAT12/16 has no free entry left: done.
            if (errno != ENOSPC || made.empty()) failure = errno;
            break;
        }
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) status.st_ino = 0;
        made.push_back({name, std::move(file), status.st_ino});
        struct stat now {};
        // Every free entry before the folder's end is taken once it grows.
        if (size > 0 && ::fstat(folder, &now) == 0 && static_cast<std::uint64_t>(now.st_size) > size) break;
    }
    for (const Made& file : made) {
        struct stat status {};
        if (::fstatat(folder, file.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || status.st_ino != file.number) {
            if (failure == 0) failure = ESTALE;  // not the file made here any more: left where it is
            continue;
        }
        if (::unlinkat(folder, file.name.c_str(), 0) != 0 && failure == 0) failure = errno;
    }
    if (::fsync(folder) != 0 && failure == 0) failure = errno;
    return failure;
}

void WriteOverFatNames(const CountedSet& set, const JobOptions& options, const std::function<void()>& serve,
                       JobReport& report) {
    std::vector<std::uint64_t> freed(set.folders.size(), 0);
    for (const Target& target : set.targets)
        if (target.IsDestroyed()) freed[target.folder] += EntriesOfName(target.name) + EntriesOfName(kScratchName);
    for (std::size_t i = 0; i < set.folders.size(); ++i) {
        if (freed[i] == 0 || !IsFatFolder(set.folders[i].get())) continue;
        SysError failure = 0;
        WaitServing([&] { failure = WriteOverFreeEntries(set.folders[i].get(), freed[i]); }, serve,
                    options.drainInterval);
        if (failure == 0) ++report.elsewhere.fatFolders;
        else LogFailure("write over the free entries of", set.FolderPath(i), failure);
    }
}

}  // namespace purgix
