#include "platform/folder_listing.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/directory_reader.h"
#include "res/language.h"

namespace purgix {

std::vector<SubfolderEntry> ReadSubfolders(const std::string& path) {
    std::vector<SubfolderEntry> folders;
    std::vector<DirectoryEntry> entries;
    // An unreadable folder shows without subfolders; a listing cut short
    // shows what was read.
    (void)ReadDirectory(path, entries);
    for (const DirectoryEntry& entry : entries) {
        if (entry.name == "." || entry.name == "..") continue;
        const std::string child = JoinPath(path, entry.name);
        bool isLink = false;
        if (entry.kind == EntryKind::Link) {
            struct stat target {};
            if (::stat(child.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) continue;
            isLink = true;
        } else if (entry.kind != EntryKind::Directory) {
            continue;
        }
        // A folder the person may not search cannot be entered, nor its files
        // shredded: it is not offered.
        if (::faccessat(AT_FDCWD, child.c_str(), X_OK, AT_EACCESS) != 0) continue;
        folders.push_back({entry.name, isLink});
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
    if (const char* home = ProcessEnvironment("HOME"); home && home[0] == '/') return home;
    // The entry lies in storage a later getpwuid call may overwrite; returning a string copies it
    // first.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

}  // namespace purgix
