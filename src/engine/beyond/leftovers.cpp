#include "engine/beyond/leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "engine/beyond/leftover_names.h"

namespace purgix {
namespace {

// The sizes of pictures a cache keeps, and those of a shared repository.
constexpr const char* kCacheSizes[] = {"normal", "large", "x-large", "xx-large"};
constexpr const char* kSharedSizes[] = {"normal", "large"};

// A folder of a leftover place, entered from its held parent without
// following a link, and what it holds.
struct Place {
    UniqueFd folder;
    std::string path;
    std::vector<FolderEntry> entries;  // without "." and ".."
};

// Enters folder `name` of `parent` and, with `list`, reads its entries;
// nullopt when it is missing or cannot be read. A link there is never
// followed, and is named in `links`.
std::optional<Place> Enter(FileSystem& fs, int parent, const std::string& parentPath, const std::string& name,
                           std::vector<LeftAlone>& links, bool list = true) {
    Place place;
    place.path = parentPath + (parentPath.ends_with('/') ? "" : "/") + name;
    const SysError error = fs.OpenFolderAt(parent, name, place.folder);
    if (error == ELOOP) links.push_back({place.path, LeftReason::SymbolicLink, 0});
    if (error != 0) return std::nullopt;
    if (!list) return place;
    std::vector<FolderEntry> entries;
    if (fs.ListFolder(place.folder.get(), entries) != 0) return std::nullopt;
    for (FolderEntry& entry : entries)
        if (entry.name != "." && entry.name != "..") place.entries.push_back(std::move(entry));
    return place;
}

std::string EnvironmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // The base-directory rules take only absolute paths.
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

}  // namespace

LeftoverPlaces PlacesOfEnvironment() {
    LeftoverPlaces places;
    const char* home = std::getenv("HOME");
    places.home = home != nullptr ? home : "";
    places.cacheHome = EnvironmentOr("XDG_CACHE_HOME", places.home + "/.cache");
    places.dataHome = EnvironmentOr("XDG_DATA_HOME", places.home + "/.local/share");
    places.uid = ::getuid();
    return places;
}

std::string HeldFolderPath(FileSystem& fs, int folder) {
    std::string path;
    // A folder out of this process's root shows no absolute path.
    if (fs.ShownPath(folder, path) != 0 || !path.starts_with('/')) return {};
    return path;
}

LeftoverFinder::LeftoverFinder(FileSystem& fs, const LeftoverPlaces& places, const RecentListRead& recentList,
                               std::size_t files)
    : fs_(fs), places_(places), byName_(files <= kFilesLookedUpByName) {
    if (recentList.left) placesLeft_.push_back(*recentList.left);
    for (const RecentListEntry& entry : recentList.reading.entries)
        if (entry.path) recentPaths_.insert(*entry.path);
    UniqueFd cacheHome;
    if (fs.OpenFolder(places.cacheHome, cacheHome) == 0)
        // The folder of failures is listed all the same: one folder for
        // each program that failed.
        if (const std::optional<Place> thumbnails =
                Enter(fs, cacheHome.get(), places.cacheHome, "thumbnails", placesLeft_, false)) {
            for (const char* size : kCacheSizes) AddPictures(thumbnails->folder.get(), thumbnails->path, size, cache_);
            // The failures are kept per thumbnailer, one folder each.
            if (const std::optional<Place> fail =
                    Enter(fs, thumbnails->folder.get(), thumbnails->path, "fail", placesLeft_))
                for (const FolderEntry& failer : fail->entries)
                    AddPictures(fail->folder.get(), fail->path, failer.name, cache_);
        }
    UniqueFd dataHome;
    if (fs.OpenFolder(places.dataHome, dataHome) != 0) return;
    const std::optional<Place> recent = Enter(fs, dataHome.get(), places.dataHome, "RecentDocuments", placesLeft_);
    if (!recent) return;
    for (const FolderEntry& entry : recent->entries) {
        if (!entry.name.ends_with(".desktop") || entry.kind != FileKind::Regular) continue;
        UniqueFd file;
        FileStatus status;
        std::string text;
        if (fs.OpenRegularForReading(recent->folder.get(), entry.name, file, status) != 0 ||
            ReadWholeFile(fs, file.get(), status, text) != 0)
            continue;
        const std::string path = PathOfKdeEntry(text, places.home);
        if (!path.empty()) kdeEntries_[AbsolutePath(path)].push_back(recent->path + "/" + entry.name);
    }
}

void LeftoverFinder::AddPictures(int parent, const std::string& parentPath, const std::string& name,
                                 std::vector<PictureFolder>& folders) {
    std::optional<Place> place = Enter(fs_, parent, parentPath, name, placesLeft_, !byName_);
    if (!place) return;
    if (byName_) {
        folders.push_back({place->path, std::move(place->folder), {}, {}});
        return;
    }
    if (place->entries.empty()) return;
    PictureFolder pictures{place->path, UniqueFd(), {}, {}};
    for (const FolderEntry& entry : place->entries)
        (entry.kind == FileKind::Link ? pictures.links : pictures.names).insert(entry.name);
    folders.push_back(std::move(pictures));
}

void LeftoverFinder::Find(const DestroyedFile& file, std::vector<Leftover>& found,
                          std::vector<std::string>& recentHits) {
    std::vector<std::string> paths{file.chosenPath};
    if (!file.heldPath.empty() && file.heldPath != file.chosenPath) paths.push_back(file.heldPath);
    if (!cache_.empty()) {
        std::vector<std::string> keys;
        for (const std::string& path : paths) keys.push_back(ThumbnailName(FileUri(path)));
        FindPictures(cache_, keys, found);
    }
    if (!file.folderPath.empty()) {
        const std::vector<PictureFolder>& shared = SharedPictures(file.folderPath);
        if (!shared.empty()) {
            // Keyed by the bare name; some writers escape it as in a URI.
            std::vector<std::string> keys{ThumbnailName(file.name)};
            const std::string escaped = FileUri("/" + file.name).substr(8);
            if (escaped != file.name) keys.push_back(ThumbnailName(escaped));
            FindPictures(shared, keys, found);
        }
    }
    if (!recentPaths_.empty())
        for (const std::string& path : paths)
            if (recentPaths_.count(path) > 0) recentHits.push_back(path);
    for (const std::string& path : paths)
        if (const auto entries = kdeEntries_.find(path); entries != kdeEntries_.end()) {
            for (const std::string& entry : entries->second) found.push_back({entry, LeftoverKind::RecentEntry});
            kdeEntries_.erase(entries);  // each once
        }
    if (!file.folderPath.empty())
        if (std::string info = TrashInfoOf(fs_, places_, file.folderPath, file.name); !info.empty())
            found.push_back({std::move(info), LeftoverKind::TrashInfo});
}

void LeftoverFinder::FindPictures(const std::vector<PictureFolder>& folders, const std::vector<std::string>& keys,
                                  std::vector<Leftover>& found) {
    for (const PictureFolder& folder : folders)
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // Two paths of one file may have one key (the same URI).
            if (std::find(keys.begin(), keys.begin() + k, keys[k]) != keys.begin() + k) continue;
            const std::string path = folder.path + "/" + keys[k];
            bool picture = folder.names.count(keys[k]) > 0;
            bool link = folder.links.count(keys[k]) > 0;
            if (folder.folder.valid()) {
                FileStatus status;
                const bool there = fs_.StatAt(folder.folder.get(), keys[k], status) == 0;
                link = there && status.kind == FileKind::Link;
                picture = there && !link;
            }
            if (picture) found.push_back({path, LeftoverKind::Thumbnail});
            // A link named as the picture of a destroyed file: never followed.
            else if (link && linksNamed_.insert(path).second)
                placesLeft_.push_back({path, LeftReason::SymbolicLink, 0});
        }
}

const std::vector<LeftoverFinder::PictureFolder>& LeftoverFinder::SharedPictures(const std::string& folderPath) {
    const auto known = shared_.find(folderPath);
    if (known != shared_.end()) return known->second;
    std::vector<PictureFolder>& folders = shared_[folderPath];
    UniqueFd folder;
    if (fs_.OpenFolder(folderPath, folder) != 0) return folders;
    const std::optional<Place> repository = Enter(fs_, folder.get(), folderPath, ".sh_thumbnails", placesLeft_, false);
    if (!repository) return folders;
    for (const char* size : kSharedSizes) AddPictures(repository->folder.get(), repository->path, size, folders);
    return folders;
}

}  // namespace purgix
