#include "engine/confirm/protected_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "engine/sys/mount_table.h"

namespace purgix {
namespace {

// The top-level folders of a Linux system; every "lib*" of the root is added.
constexpr std::array<const char*, 16> kTopLevel = {"/bin", "/boot", "/dev",  "/etc",  "/home", "/media",
                                                   "/mnt", "/opt",  "/proc", "/root", "/run",  "/sbin",
                                                   "/srv", "/sys",  "/usr",  "/var"};
constexpr std::array<const char*, 3> kTrees = {"/usr", "/etc", "/boot"};

FileId IdOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The folder `path` names, links followed, held without being readable.
UniqueFd HoldFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The root inside its file system and the mount point of mount `mountId`.
bool FindMount(std::uint64_t mountId, std::string& root, std::string& mountPoint) {
    for (MountEntry& mount : ReadMountTable()) {
        if (mount.id != mountId) continue;
        root = std::move(mount.root);
        mountPoint = std::move(mount.point);
        return true;
    }
    return false;
}

}  // namespace

ProtectedFolders::ProtectedFolders(const std::vector<std::string>& whole, const std::vector<std::string>& trees) {
    for (const std::string& path : whole) {
        struct stat st {};
        if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) whole_.push_back(IdOf(st));
    }
    for (const std::string& path : trees)
        if (const UniqueFd folder = HoldFolder(path); folder.valid()) trees_.push_back(PlaceOf(folder.get()));
}

ProtectedFolders ProtectedFolders::OfThisSystem() {
    std::vector<std::string> whole{"/"};
    whole.insert(whole.end(), kTopLevel.begin(), kTopLevel.end());
    if (DIR* root = ::opendir("/")) {
        while (const dirent* entry = ::readdir(root))
            if (std::string_view(entry->d_name).starts_with("lib")) whole.push_back(std::string("/") + entry->d_name);
        ::closedir(root);
    }
    // Only an absolute $HOME names a folder whatever the working folder is.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') whole.emplace_back(home);
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr)
        whole.emplace_back(account->pw_dir);
    return ProtectedFolders(whole, {kTrees.begin(), kTrees.end()});
}

ProtectedFolders::Place ProtectedFolders::PlaceOf(int folder) {
    Place place;
    struct stat st {};
    if (::fstat(folder, &st) != 0) return place;
    place.id = IdOf(st);
    // The path the kernel shows for the descriptor lies under the mount the
    // folder was reached through; that mount's root says where in the file
    // system it begins (a bind mount of /usr/share begins at /usr/share).
    struct statx sx {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID)) return place;
    char shown[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(link.c_str(), shown, sizeof shown);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof shown || shown[0] != '/') return place;
    const std::string path(shown, static_cast<std::size_t>(length));
    place.shown = path;
    std::string root, mountPoint;
    if (!FindMount(sx.stx_mnt_id, root, mountPoint)) return place;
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
    UniqueFd current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    FileId id = held.id;
    for (int depth = 0; current.valid() && depth < 4096; ++depth) {
        UniqueFd parent(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (!parent.valid() || ::fstat(parent.get(), &st) != 0 || IdOf(st) == id) break;
        id = IdOf(st);
        for (const Place& tree : trees_)
            if (tree.id == id) return true;
        current = std::move(parent);
    }
    return false;
}

}  // namespace purgix
