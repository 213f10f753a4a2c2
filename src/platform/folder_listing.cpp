#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace purgix {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsFolderMode(mode_t mode) { return S_ISDIR(mode); }

// Classifies one entry; d_type is a hint some file systems leave unknown.
// Returns false when the entry is neither a folder nor a link to one.
bool ClassifyEntry(int dirFd, const dirent& entry, bool& isLink) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(st.st_mode)) type = DT_DIR;
        else if (S_ISLNK(st.st_mode)) type = DT_LNK;
        else return false;
    }
    if (type == DT_DIR) {
        isLink = false;
        return true;
    }
    if (type != DT_LNK) return false;
    struct stat target {};
    if (fstatat(dirFd, entry.d_name, &target, 0) != 0 || !IsFolderMode(target.st_mode)) return false;
    isLink = true;
    return true;
}

}  // namespace

std::vector<SubfolderEntry> ReadSubfolders(const std::string& path) {
    std::vector<SubfolderEntry> folders;
    DirHandle dir(opendir(path.c_str()));
    if (!dir) return folders;
    const int fd = dirfd(dir.get());
    if (fd < 0) return folders;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        bool isLink = false;
        if (ClassifyEntry(fd, *entry, isLink)) folders.push_back({entry->d_name, isLink});
    }
    return folders;
}

std::string JoinPath(std::string_view parent, std::string_view name) {
    std::string path(parent);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

}  // namespace purgix
