// Paths handed to the program from outside its own dialogs (the command line,
// a drop onto the main window), sorted into the one job they can make.
#pragma once

#include <string>
#include <vector>

namespace purgix {

struct GivenPaths {
    enum class Kind {
        None,     // no path at all
        Files,    // only entries that are not folders: a file-list job
        Folder,   // exactly one folder and nothing else: a folder job
        Mixed,    // a folder with other paths, or several folders
        Missing,  // `missing` names nothing
    };
    Kind kind = Kind::None;
    std::string missing;  // the first path that names nothing
};

// Sorts `paths` (bytes as the file system knows them). A symbolic link counts
// as what it leads to when that is a folder, as the folder browser shows it;
// any other link, even a dangling one, is an entry the file job can remove.
// A missing path wins over a mix.
GivenPaths ClassifyPaths(const std::vector<std::string>& paths);

}  // namespace purgix
