// What a destroyed file leaves elsewhere on the desktop: the thumbnail
// cache's pictures of it, the recent-file lists that name it, and, for a
// file destroyed from the trash, the info file that holds its old path.
//
// The places are read once per job (folder listings, the lists' entries),
// so that looking a file up costs a few hash lookups, not a look on the
// disk per file and place.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/api/leftover_places.h"
#include "engine/sys/file_system.h"

namespace purgix {

// A destroyed file by every path it was known under.
struct DestroyedFile {
    std::string chosenPath;  // as chosen, made absolute
    std::string heldPath;    // through the real path of its held folder
    std::string folderPath;  // that real path
    std::string name;        // its name in the folder
};

enum class LeftoverKind { Thumbnail, RecentEntry, TrashInfo };

struct Leftover {
    std::string path;
    LeftoverKind kind;
};

// The real path of the held folder `folder` (through /proc/self/fd); empty
// when it cannot be read.
std::string HeldFolderPath(int folder);

class LeftoverFinder {
public:
    // `recentList`: GTK's list of recent files, whose entries' paths are
    // looked up too.
    LeftoverFinder(const LeftoverPlaces& places, const std::string& recentList);

    // The files `file` left, each once, appended to `found`.
    void Find(const DestroyedFile& file, std::vector<Leftover>& found);
    // The paths of destroyed files that GTK's list names.
    const std::set<std::string>& RecentListHits() const { return recentHits_; }

private:
    // A folder of pictures, and the names in it.
    struct PictureFolder {
        std::string path;
        std::unordered_set<std::string> names;
    };
    void FindPictures(const std::vector<PictureFolder>& folders, const std::vector<std::string>& keys,
                      std::vector<Leftover>& found);
    const std::vector<PictureFolder>& SharedPictures(const std::string& folderPath);

    LeftoverPlaces places_;
    std::vector<PictureFolder> cache_;  // the user's own thumbnail cache
    // The shared repositories beside files, by folder, read once each.
    std::unordered_map<std::string, std::vector<PictureFolder>> shared_;
    // KDE's recent-document entries, by the path they name.
    std::unordered_map<std::string, std::vector<std::string>> kdeEntries_;
    std::unordered_set<std::string> recentPaths_;  // named by GTK's list
    std::set<std::string> recentHits_;
};

// GTK's list of recent files: removes the entries that name any of `paths`,
// writing the list again over its old bytes (padded with blanks to at least
// its old length) and committing it, so that the removed paths are not left
// in blocks a new copy would free. The entries removed, or -1 when the list
// could not be read (`unread`) or rewritten (`error` says why). A missing
// list removes 0.
int RemoveRecentEntries(const std::string& listPath, const std::set<std::string>& paths, SysError& error, bool& unread);

// What the list keeps: `text` without the bookmarks of `paths`, and how
// many went.
std::string WithoutRecentEntries(const std::string& text, const std::set<std::string>& paths, int& removed);
// The paths the list's bookmarks name.
std::vector<std::string> RecentEntryPaths(const std::string& text);

// The path a KDE recent-document entry names, from its text; empty when it
// names none. "$HOME" is `home`.
std::string PathOfKdeEntry(const std::string& text, const std::string& home);

// The user's trash folders ("…/Trash", ".Trash/UID", ".Trash-UID") that
// exist: the home one, then those of mounted volumes.
std::vector<std::string> TrashFolders(const LeftoverPlaces& places);

// The info file of `name` when `folderPath` is a trash's files/ folder;
// empty otherwise.
std::string TrashInfoOf(const LeftoverPlaces& places, const std::string& folderPath, const std::string& name);

}  // namespace purgix
