// Where the desktop keeps what it knows of files (thumbnails, recent-file
// lists, the trash), as a job is given them, and what the trash holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace purgix {

// Where the desktop keeps what it knows of files.
struct LeftoverPlaces {
    std::string home;       // $HOME: KDE writes it into its entries
    std::string cacheHome;  // $XDG_CACHE_HOME, or ~/.cache
    std::string dataHome;   // $XDG_DATA_HOME, or ~/.local/share
    unsigned uid = 0;       // the trash folders of volumes are named by it
    std::string mountInfo = "/proc/self/mountinfo";
};

// The places of this process's environment.
LeftoverPlaces PlacesOfEnvironment();

class FileSystem;

// What the files/ folders of the user's trash hold directly.
struct TrashContents {
    std::vector<std::string> files;  // the regular files, each trash's in the order of their names
    std::size_t folders = 0;         // the folders beside them, which no job enters
};

// What the user's trash holds, looked at through `fs` (the windows give
// RealFileSystem()).
TrashContents TrashedFiles(FileSystem& fs, const LeftoverPlaces& places);

}  // namespace purgix
