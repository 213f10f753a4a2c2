// Folders no one shreds whole: the root, its top-level folders, every folder
// under /usr, /etc and /boot, and the person's home folder, whose files are
// the account's own settings. A folder job on one of them is refused before
// anything is counted; the same files chosen one by one stay allowed.
//
// A folder is known by what it is, not by how it is spelt: the held folder's
// device and inode against each protected folder's, and for the trees the
// folder's place inside its file system, so that "//", "/etc/.", links and
// bind mounts of the same folders are refused too.
#pragma once

#include <string>
#include <vector>

#include "engine/sys/file_system.h"

namespace purgix {

class ProtectedFolders {
public:
    // `whole` are refused themselves, `trees` with every folder under them.
    // Paths that name no folder are left out. Looked at through `fs`.
    ProtectedFolders(const std::vector<std::string>& whole, const std::vector<std::string>& trees,
                     FileSystem& fs = RealFileSystem());

    // This system's: "/", its top-level folders, the trees /usr, /etc and
    // /boot, and the home folder of the password database and of $HOME.
    static ProtectedFolders OfThisSystem(FileSystem& fs = RealFileSystem());

    // Whether the folder held open as `folder` is one of them.
    bool Protects(int folder) const;

    // Whether the folder `path` names is one of them, looked at before it is
    // opened: by what it is where it can be reached; where a parent the
    // person may not search hides it (/root/x), by its spelling made plain
    // and by what each parent that can be reached is.
    bool ProtectsPath(const std::string& path) const;

private:
    // Where a folder lies: its file system's device and its path inside that
    // file system, whatever mount shows it.
    struct Place {
        FileId id;
        std::string inFileSystem;  // empty when it could not be told
        std::string shown;         // the path this process reaches it by
    };
    // Whether `held`, whose place is known, may lie under `tree`, whose
    // mount the kernel does not show.
    static bool MayLieUnder(const Place& held, const Place& tree);
    Place PlaceOf(int folder) const;
    // Whether the held folder is a tree or lies under one.
    bool InATree(int folder, const Place& held) const;

    FileSystem* fs_;
    std::vector<FileId> whole_;
    std::vector<Place> trees_;
    // The same folders as spelt, made plain, for a path that cannot be reached.
    std::vector<std::string> wholePaths_;
    std::vector<std::string> treePaths_;
};

}  // namespace purgix
