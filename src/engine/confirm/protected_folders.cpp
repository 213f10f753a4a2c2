#include "engine/confirm/protected_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace purgix {
namespace {

// The top-level folders of a Linux system; every "lib*" of the root is added.
constexpr std::array<const char*, 16> kTopLevel = {"/bin", "/boot", "/dev",  "/etc",  "/home", "/media",
                                                   "/mnt", "/opt",  "/proc", "/root", "/run",  "/sbin",
                                                   "/srv", "/sys",  "/usr",  "/var"};
constexpr std::array<const char*, 3> kTrees = {"/usr", "/etc", "/boot"};

// The folder `path` names (relative to `at`, or to the working folder),
// links followed, held without being readable, and what it is.
UniqueFd HoldFolder(FileSystem& fs, int at, const std::string& path, FileStatus& status) {
    UniqueFd folder;
    if (fs.HoldFolder(at, path, folder, status) != 0) folder.Reset();
    return folder;
}

// `path` absolute and plain: no "//", "." or "..", no "/" at its end. What
// links in it lead to is not looked at: this is for paths that cannot be.
std::string PlainPath(const std::string& path) {
    std::string spelt = path;
    if (!spelt.starts_with("/")) {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) spelt = std::string(here) + "/" + spelt;
    }
    std::vector<std::string> names;
    std::istringstream parts(spelt);
    for (std::string name; std::getline(parts, name, '/');) {
        if (name.empty() || name == ".") continue;
        if (name != "..") names.push_back(name);
        else if (!names.empty()) names.pop_back();
    }
    std::string plain;
    for (const std::string& name : names) plain += "/" + name;
    return plain.empty() ? "/" : plain;
}

}  // namespace

ProtectedFolders::ProtectedFolders(const std::vector<std::string>& whole, const std::vector<std::string>& trees,
                                   FileSystem& fs)
    : fs_(&fs) {
    FileStatus status;
    for (const std::string& path : whole) {
        if (path.empty() || !HoldFolder(fs, -1, path, status).valid()) continue;
        whole_.push_back(status.id);
        wholePaths_.push_back(PlainPath(path));
    }
    for (const std::string& path : trees) {
        const UniqueFd folder = HoldFolder(fs, -1, path, status);
        if (!folder.valid()) continue;
        trees_.push_back(PlaceOf(folder.get()));
        treePaths_.push_back(PlainPath(path));
    }
}

ProtectedFolders ProtectedFolders::OfThisSystem(FileSystem& fs) {
    std::vector<std::string> whole{"/"};
    whole.insert(whole.end(), kTopLevel.begin(), kTopLevel.end());
    std::vector<FolderEntry> entries;
    if (UniqueFd root; fs.OpenFolder("/", root) == 0 && fs.ListFolder(root.get(), entries) == 0)
        for (const FolderEntry& entry : entries)
            if (std::string_view(entry.name).starts_with("lib")) whole.push_back("/" + entry.name);
    // Only an absolute $HOME names a folder whatever the working folder is.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') whole.emplace_back(home);
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr)
        whole.emplace_back(account->pw_dir);
    return ProtectedFolders(whole, {kTrees.begin(), kTrees.end()}, fs);
}

ProtectedFolders::Place ProtectedFolders::PlaceOf(int folder) const {
    Place place;
    FileStatus status;
    // The held folder itself, not "." in it: that needs leave to search it,
    // which a person has not in /root.
    if (fs_->StatOpen(folder, status) != 0) return place;
    place.id = status.id;
    // The path the kernel shows for the descriptor lies under the mount the
    // folder was reached through; that mount's root says where in the file
    // system it begins (a bind mount of /usr/share begins at /usr/share).
    MountEntry mount;
    const SysError unmounted = fs_->MountOf(folder, mount);
    std::string path;
    if (fs_->ShownPath(folder, path) != 0 || path.empty() || path[0] != '/') return place;
    place.shown = path;
    if (unmounted != 0) return place;
    const std::string& root = mount.root;
    const std::string& mountPoint = mount.point;
    std::string inMount;
    if (mountPoint == "/") inMount = path;
    else if (path == mountPoint) inMount = "";
    else if (path.starts_with(mountPoint + "/")) inMount = path.substr(mountPoint.size());
    else return place;
    if (root == "/") place.inFileSystem = inMount.empty() ? "/" : inMount;
    else place.inFileSystem = inMount == "/" ? root : root + inMount;
    return place;
}

// Inside a chroot on a folder, the kernel shows no mount above the root of
// the process: the file system of its own /usr is not in the mounts, while
// a bind mount made inside the chroot is, with its path in that file system
// (the chroot's folder and all). That path holds the tree's own path, as
// this process sees it, somewhere along it, wherever the chroot's folder
// lies: a folder whose path does not is not under the tree; one whose path
// does is refused, as it cannot be told apart.
bool ProtectedFolders::MayLieUnder(const Place& held, const Place& tree) {
    if (tree.shown.empty()) return false;
    if (tree.shown == "/") return true;
    const std::string& path = held.inFileSystem;
    // The shown path begins with "/": a match begins at a name.
    for (std::size_t at = path.find(tree.shown); at != std::string::npos; at = path.find(tree.shown, at + 1)) {
        const std::size_t end = at + tree.shown.size();
        if (end == path.size() || path[end] == '/') return true;
    }
    return false;
}

bool ProtectedFolders::Protects(int folder) const {
    const Place held = PlaceOf(folder);
    if (held.id == FileId{}) return false;
    for (const FileId& id : whole_)
        if (id == held.id) return true;
    return InATree(folder, held);
}

bool ProtectedFolders::ProtectsPath(const std::string& path) const {
    UniqueFd folder;
    FileStatus status;
    const SysError error = fs_->HoldFolder(-1, path, folder, status);
    if (error == 0 && folder.valid()) return Protects(folder.get());
    // Anything but a parent that may not be searched leaves nothing to open:
    // opening it says why.
    if (error != EACCES) return false;
    const std::string plain = PlainPath(path);
    for (const std::string& whole : wholePaths_)
        if (plain == whole) return true;
    for (const std::string& tree : treePaths_)
        if (tree == "/" || plain == tree || plain.starts_with(tree + "/")) return true;
    // A parent reached through a link may be in a tree whatever its spelling.
    for (std::string parent = plain; parent != "/";) {
        parent.resize(std::max<std::size_t>(parent.rfind('/'), 1));
        const UniqueFd held = HoldFolder(*fs_, -1, parent, status);
        if (held.valid() && InATree(held.get(), PlaceOf(held.get()))) return true;
    }
    return false;
}

bool ProtectedFolders::InATree(int folder, const Place& held) const {
    if (held.id == FileId{}) return false;
    for (const Place& tree : trees_) {
        if (tree.id == held.id) return true;
        if (held.inFileSystem.empty() || held.id.device != tree.id.device) continue;
        if (tree.inFileSystem.empty()) {
            if (MayLieUnder(held, tree)) return true;
            continue;
        }
        if (tree.inFileSystem == "/" ? held.inFileSystem != "/"
                                     : held.inFileSystem.starts_with(tree.inFileSystem + "/"))
            return true;
    }
    // Up through the parents as well, in case the mounts could not be read.
    FileStatus status;
    UniqueFd current = HoldFolder(*fs_, folder, ".", status);
    FileId id = held.id;
    for (int depth = 0; current.valid() && depth < 4096; ++depth) {
        UniqueFd parent = HoldFolder(*fs_, current.get(), "..", status);
        if (!parent.valid() || status.id == id) break;
        id = status.id;
        for (const Place& tree : trees_)
            if (tree.id == id) return true;
        current = std::move(parent);
    }
    return false;
}

}  // namespace purgix
