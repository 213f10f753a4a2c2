/*
 * Looks each path up in order, stopping at the first that names nothing, and otherwise lets the
 * number of folders decide the kind.
 */
#include "ui/given_paths.h"

#include <sys/stat.h>

namespace purgix {

GivenPaths ClassifyPaths(const std::vector<std::string>& paths) {
    GivenPaths given;
    if (paths.empty()) return given;
    int folders = 0;
    for (const std::string& path : paths) {
        struct stat st {};
        if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
            given.kind = GivenPaths::Kind::Missing;
            given.missing = path;
            return given;
        }
        // A dangling link passes lstat but fails here, so it is not counted as a folder.
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ++folders;
    }
    if (folders == 0) given.kind = GivenPaths::Kind::Files;
    else if (folders == 1 && paths.size() == 1) given.kind = GivenPaths::Kind::Folder;
    else given.kind = GivenPaths::Kind::Mixed;
    return given;
}

}  // namespace purgix
