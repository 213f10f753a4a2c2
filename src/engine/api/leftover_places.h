// Where the desktop keeps what it knows of files (thumbnails, recent-file
// lists, the trash), as a job is given them, and what the trash holds.
#pragma once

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

// Every regular file directly in the files/ folders of the user's trash,
// looked at through `fs` (the windows give RealFileSystem()).
std::vector<std::string> TrashedFiles(FileSystem& fs, const LeftoverPlaces& places);

}  // namespace purgix
