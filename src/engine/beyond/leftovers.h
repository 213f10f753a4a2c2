// What a destroyed file leaves elsewhere on the desktop: the thumbnail
// cache's pictures of it, the recent-file lists that name it, and, for a
// file destroyed from the trash, the info file that holds its old path.
//
// The places are read once per job (the lists' entries); the thumbnail
// folders are looked up by the pictures' own names for a job of few files,
// and listed once for a larger one, so that their cost goes with the job's
// size, not with the cache's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/api/job_report.h"
#include "engine/api/leftover_places.h"
#include "engine/beyond/recent_list.h"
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

// The real path of the held folder `folder`, as the kernel shows it; empty
// when it cannot be read.
std::string HeldFolderPath(FileSystem& fs, int folder);

// GTK's list of recent files as read for a job: its text and entries, or
// why it cannot be edited (`left`: a link, another kind of file, not a
// valid list, not UTF-8, or a failed read). A missing list is empty.
struct RecentListRead {
    std::string text;
    RecentListReading reading;
    std::optional<LeftAlone> left;
    std::optional<FileStatus> status;  // the list read, when one was
    bool ruledOut = false;             // not parsed: its bytes name none of the names it was read for
};
// With `names`, the list is parsed only when RecentListMayName says an
// entry may name a file of one of them.
RecentListRead ReadRecentListFile(FileSystem& fs, const std::string& listPath,
                                  const std::vector<std::string>* names = nullptr);
// Whether the name `listPath` still holds what `read` read: the same file,
// as long and unchanged since, or still no list.
bool RecentListUnchanged(FileSystem& fs, const std::string& listPath, const RecentListRead& read);

// The thumbnails of jobs of at most this many files are looked up by name:
// a few looks a file in each folder of pictures (a cache of 50,000 pictures
// took 60 ms to list for a job of one file). A larger job lists each folder
// once instead.
inline constexpr std::size_t kFilesLookedUpByName = 1024;

class LeftoverFinder {
public:
    // `recentList`: GTK's list of recent files as read, whose entries' paths
    // are looked up too; `files`: how many files will be looked up.
    LeftoverFinder(FileSystem& fs, const LeftoverPlaces& places, const RecentListRead& recentList, std::size_t files);

    // The files `file` left, each once, appended to `found`; its paths that
    // GTK's list names, to `recentHits`.
    void Find(const DestroyedFile& file, std::vector<Leftover>& found, std::vector<std::string>& recentHits);
    // The places left as they are, with why: GTK's list when it cannot be
    // edited, and every place that is a link (never followed).
    const std::vector<LeftAlone>& PlacesLeft() const { return placesLeft_; }

private:
    // A folder of pictures: held, to be looked in by name, or listed, with
    // the names in it of files, and of links.
    struct PictureFolder {
        std::string path;
        UniqueFd folder;  // while looked up by name
        std::unordered_set<std::string> names;
        std::unordered_set<std::string> links;
    };
    void AddPictures(int parent, const std::string& parentPath, const std::string& name,
                     std::vector<PictureFolder>& folders);
    void FindPictures(const std::vector<PictureFolder>& folders, const std::vector<std::string>& keys,
                      std::vector<Leftover>& found);
    const std::vector<PictureFolder>& SharedPictures(const std::string& folderPath);

    FileSystem& fs_;
    LeftoverPlaces places_;
    bool byName_;                       // the pictures looked up by name, not listed
    std::vector<PictureFolder> cache_;  // the user's own thumbnail cache
    // The shared repositories beside files, by folder, read once each.
    std::unordered_map<std::string, std::vector<PictureFolder>> shared_;
    // KDE's recent-document entries, by the path they name.
    std::unordered_map<std::string, std::vector<std::string>> kdeEntries_;
    std::unordered_set<std::string> recentPaths_;  // named by GTK's list
    std::vector<LeftAlone> placesLeft_;
    std::unordered_set<std::string> linksNamed_;
};

// The whole of open file `fd`, as long as `status` says: 0, or the error
// (EAGAIN when it changed while it was read).
SysError ReadWholeFile(FileSystem& fs, int fd, const FileStatus& status, std::string& text);

// What became of GTK's list in a job: the entries the live list lost, or
// why it was left as it was.
struct RecentListEdit {
    std::uint64_t removed = 0;
    std::optional<LeftAlone> left;
};

// Blanks the entries of GTK's list that name any of `paths` over their own
// bytes and commits the list, so that the removed paths are not left in
// blocks a new copy would free; the other bytes stay where they are. The
// list is never reached through a link. Just before the write and after the
// commit its name must still hold the file read, unchanged; when GTK
// replaced it meanwhile, the new copy is read again (a few times at most).
RecentListEdit RemoveRecentEntries(FileSystem& fs, const std::string& listPath, const std::set<std::string>& paths);

// The path a KDE recent-document entry names, from its text; empty when it
// names none. "$HOME" is `home`.
std::string PathOfKdeEntry(const std::string& text, const std::string& home);

// The user's trash folders ("…/Trash", ".Trash/UID", ".Trash-UID") that
// exist: the home one, then those of mounted volumes.
std::vector<std::string> TrashFolders(FileSystem& fs, const LeftoverPlaces& places);

// The info file of `name` when `folderPath` is a trash's files/ folder;
// empty otherwise.
std::string TrashInfoOf(FileSystem& fs, const LeftoverPlaces& places, const std::string& folderPath,
                        const std::string& name);

}  // namespace purgix
