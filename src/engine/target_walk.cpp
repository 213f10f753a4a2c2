/*
 * Lists a job's targets as WalkItems, from stored paths or from a folder's entries.
 */
#include "engine/target_walk.h"

namespace purgix {

std::vector<WalkItem> FileListWalk::Walk() {
    std::vector<WalkItem> items;
    items.reserve(paths_.size());
    // The path is not looked up here, so even a folder goes in unmarked.
    for (const std::string& path : paths_) items.push_back({path, false});
    return items;
}

std::vector<WalkItem> FolderWalk::Walk() {
    std::vector<WalkItem> items;
    SysError error = 0;
    std::unique_ptr<FolderListing> listing = fs_.ListFolder(prefix_, error);
    if (!listing) return items;
    FolderEntry entry;
    while (listing->Next(entry)) items.push_back({prefix_ + entry.name, entry.isDirectory});
    return items;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept: "/a/b" gives "/a/", and "/b" gives "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace purgix
