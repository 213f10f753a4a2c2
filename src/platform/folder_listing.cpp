/*
 * Turns one directory's raw entries into the list of subfolders the tree model shows, with helpers
 * to build paths, spot dot names and find the home folder.
 */
#include "platform/folder_listing.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/directory_reader.h"
#include "res/language.h"

namespace purgix {

// The tree model calls this from several threads at once, so it keeps its state in locals.
std::vector<SubfolderEntry> ReadSubfolders(const std::string& path) {
    std::vector<SubfolderEntry> folders;
    std::vector<DirectoryEntry> entries;
    // An unreadable folder shows without subfolders; a listing cut short
    // shows what was read.
    (void)ReadDirectory(path, entries);
    for (const DirectoryEntry& entry : entries) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.kind == EntryKind::Directory) {
            folders.push_back({entry.name, false});
        } else if (entry.kind == EntryKind::Link) {
            // stat follows the link, so a link to a file and a dangling link are both left out.
            struct stat target {};
            if (::stat(JoinPath(path, entry.name).c_str(), &target) == 0 && S_ISDIR(target.st_mode))
                folders.push_back({entry.name, true});
        }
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
