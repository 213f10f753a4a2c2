#include "posix/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace purgix {

EntryKind KindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

namespace {

// d_type is a hint some file systems leave unknown; then ask, without
// following a link. An entry that cannot be asked about is "other".
EntryKind KindOf(DIR* dir, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR: return EntryKind::Directory;
        case DT_REG: return EntryKind::Regular;
        case DT_LNK: return EntryKind::Link;
        case DT_UNKNOWN: break;
        default: return EntryKind::Other;
    }
    struct stat st {};
    int result = 0;
    do {
        result = ::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return EntryKind::Other;
    return KindOfMode(st.st_mode);
}

// Reads `dir` to its end and closes it. A read that failed leaves the
// listing where it was, so an interrupted one is simply made again.
SysError ReadAll(DIR* dir, std::vector<DirectoryEntry>& entries, const std::function<bool()>& interrupted) {
    entries.clear();
    SysError error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = nullptr;
        if (interrupted && interrupted()) errno = EINTR;
        else entry = ::readdir(dir);
        if (entry == nullptr && errno == EINTR) continue;
        if (entry == nullptr) {
            error = errno;  // 0 at the end of the listing
            break;
        }
        entries.push_back({entry->d_name, KindOf(dir, *entry)});
    }
    ::closedir(dir);
    return error;
}

}  // namespace

SysError ReadDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DIR* dir = nullptr;
    do {
        dir = ::opendir(path.c_str());
    } while (dir == nullptr && errno == EINTR);
    if (dir == nullptr) return errno;
    return ReadAll(dir, entries, {});
}

SysError ReadDirectory(int folderFd, std::vector<DirectoryEntry>& entries, const std::function<bool()>& interrupted) {
    entries.clear();
    const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return errno;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        const SysError error = errno;
        ::close(copy);
        return error;
    }
    // A duplicate shares the position of the original: start from the top.
    ::rewinddir(dir);
    return ReadAll(dir, entries, interrupted);
}

}  // namespace purgix
