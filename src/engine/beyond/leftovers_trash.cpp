// The trash: the home one under the data folder, and those of mounted
// volumes, ".Trash/UID" (in a sticky folder shared by all users) or
// ".Trash-UID". Each keeps the trashed files in files/ and, for each, an
// info file in info/ that holds its old path.
#include <algorithm>

#include "engine/beyond/leftovers.h"
#include "engine/sys/mount_table.h"

namespace purgix {
namespace {

// What `path` is, looked at from its folder without following a link there
// (links on the way to that folder are followed); false when it cannot be.
bool LookAt(FileSystem& fs, const std::string& path, FileStatus& status) {
    UniqueFd folder;
    FileStatus held;
    return fs.HoldFolder(-1, FolderOf(path), folder, held) == 0 && fs.StatAt(folder.get(), NameOf(path), status) == 0;
}

bool IsFolder(FileSystem& fs, const std::string& path) {
    FileStatus status;
    return LookAt(fs, path, status) && status.kind == FileKind::Directory;
}

// The real path of folder `path`, links followed; empty when it cannot be held.
std::string RealPath(FileSystem& fs, const std::string& path) {
    UniqueFd folder;
    FileStatus status;
    std::string real;
    if (fs.HoldFolder(-1, path, folder, status) != 0 || fs.ShownPath(folder.get(), real) != 0) return {};
    return real;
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

std::vector<std::string> TrashFolders(FileSystem& fs, const LeftoverPlaces& places) {
    std::vector<std::string> folders;
    std::vector<std::string> real;  // each trash once, however it is reached
    const auto add = [&](const std::string& folder) {
        if (!IsFolder(fs, folder + "/files")) return;
        const std::string path = RealPath(fs, folder);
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
        if (FileStatus shared;
            LookAt(fs, point + "/.Trash", shared) && shared.kind == FileKind::Directory && shared.sticky)
            add(point + "/.Trash/" + uid);
        add(point + "/.Trash-" + uid);
    }
    return folders;
}

TrashContents TrashedFiles(FileSystem& fs, const LeftoverPlaces& places) {
    TrashContents contents;
    std::vector<std::string>& files = contents.files;
    for (const std::string& trash : TrashFolders(fs, places)) {
        const std::string folder = trash + "/files";
        UniqueFd held;
        if (fs.OpenFolder(folder, held) != 0) continue;
        std::vector<FolderEntry> entries;
        // A listing that fails part way keeps what it read.
        (void)fs.ListFolder(held.get(), entries);
        const std::size_t first = files.size();
        // Folders in the trash are left alone, as every chosen folder's subfolders are.
        for (const FolderEntry& entry : entries) {
            if (entry.kind == FileKind::Regular) files.push_back(folder + "/" + entry.name);
            else if (entry.kind == FileKind::Directory && entry.name != "." && entry.name != "..") ++contents.folders;
        }
        // In the order of their names, as a file manager lists them.
        std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end());
    }
    return contents;
}

std::string TrashInfoOf(FileSystem& fs, const LeftoverPlaces& places, const std::string& folderPath,
                        const std::string& name) {
    if (LastName(folderPath) != "files") return {};
    const std::string trash = ParentOf(folderPath);
    const std::string trashName = LastName(trash);
    const std::string uid = std::to_string(places.uid);
    const bool isTrash = trashName == ".Trash-" + uid || (trashName == uid && LastName(ParentOf(trash)) == ".Trash") ||
                         (trashName == "Trash" && trash == RealPath(fs, places.dataHome + "/Trash"));
    if (!isTrash) return {};
    const std::string info = trash + "/info/" + name + ".trashinfo";
    FileStatus status;
    return LookAt(fs, info, status) && status.kind == FileKind::Regular ? info : std::string();
}

}  // namespace purgix
