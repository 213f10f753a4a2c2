// The trash: the home one under the data folder, and those of mounted
// volumes, ".Trash/UID" (in a sticky folder shared by all users) or
// ".Trash-UID". Each keeps the trashed files in files/ and, for each, an
// info file in info/ that holds its old path.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/beyond/leftovers.h"
#include "engine/sys/mount_table.h"

namespace purgix {
namespace {

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : std::string();
}

std::string LastName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> TrashFolders(const LeftoverPlaces& places) {
    std::vector<std::string> folders;
    std::vector<std::string> real;  // each trash once, however it is reached
    const auto add = [&](const std::string& folder) {
        if (!IsFolder(folder + "/files")) return;
        const std::string path = RealPath(folder);
        for (const std::string& known : real)
            if (known == path) return;
        real.push_back(path);
        folders.push_back(folder);
    };
    add(places.dataHome + "/Trash");
    const std::string uid = std::to_string(places.uid);
    for (std::string point : MountPointsOf(places.mountInfo)) {
        if (point == "/") point.clear();
        // A shared .Trash counts only while it is a sticky folder, no link.
        struct stat shared {};
        if (::lstat((point + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
            (shared.st_mode & S_ISVTX) != 0)
            add(point + "/.Trash/" + uid);
        add(point + "/.Trash-" + uid);
    }
    return folders;
}

std::vector<std::string> TrashedFiles(const LeftoverPlaces& places) {
    std::vector<std::string> files;
    for (const std::string& trash : TrashFolders(places)) {
        const std::string folder = trash + "/files/";
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) continue;
        const std::size_t first = files.size();
        while (const dirent* entry = ::readdir(listing)) {
            const std::string path = folder + entry->d_name;
            struct stat status {};
            // Folders in the trash are left alone, as every chosen folder's subfolders are.
            if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) files.push_back(path);
        }
        ::closedir(listing);
        // In the order of their names, as a file manager lists them.
        std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end());
    }
    return files;
}

std::string TrashInfoOf(const LeftoverPlaces& places, const std::string& folderPath, const std::string& name) {
    if (LastName(folderPath) != "files") return {};
    const std::string trash = ParentOf(folderPath);
    const std::string trashName = LastName(trash);
    const std::string uid = std::to_string(places.uid);
    const bool isTrash = trashName == ".Trash-" + uid || (trashName == uid && LastName(ParentOf(trash)) == ".Trash") ||
                         (trashName == "Trash" && trash == RealPath(places.dataHome + "/Trash"));
    if (!isTrash) return {};
    const std::string info = trash + "/info/" + name + ".trashinfo";
    struct stat status {};
    return ::lstat(info.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? info : std::string();
}

}  // namespace purgix
