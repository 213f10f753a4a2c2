#include "engine/beyond/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/util/file_uri.h"
#include "engine/util/md5.h"

namespace purgix {
namespace {

// The sizes of pictures a cache keeps, and those of a shared repository.
constexpr const char* kCacheSizes[] = {"normal", "large", "x-large", "xx-large"};
constexpr const char* kSharedSizes[] = {"normal", "large"};

// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

// Whether `path` is a regular file itself, not a link to one.
bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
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

std::string HeldFolderPath(int folder) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path || path[0] != '/') return {};
    return std::string(path, static_cast<std::size_t>(length));
}

LeftoverFinder::LeftoverFinder(const LeftoverPlaces& places, const std::string& recentList) : places_(places) {
    if (IsRegularFile(recentList)) {
        std::ifstream list(recentList);
        for (std::string& path : RecentEntryPaths({std::istreambuf_iterator<char>(list), {}}))
            recentPaths_.insert(std::move(path));
    }
    const std::string thumbnails = places.cacheHome + "/thumbnails/";
    std::vector<std::string> folders;
    for (const char* size : kCacheSizes) folders.push_back(thumbnails + size);
    // The failures are kept per thumbnailer, one folder each.
    for (const std::string& failer : NamesIn(thumbnails + "fail")) folders.push_back(thumbnails + "fail/" + failer);
    for (const std::string& folder : folders) {
        std::vector<std::string> names = NamesIn(folder);
        if (!names.empty()) cache_.push_back({folder, {names.begin(), names.end()}});
    }
    const std::string recent = places.dataHome + "/RecentDocuments/";
    for (const std::string& name : NamesIn(recent)) {
        if (!name.ends_with(".desktop") || !IsRegularFile(recent + name)) continue;
        std::ifstream entry(recent + name);
        const std::string text{std::istreambuf_iterator<char>(entry), {}};
        const std::string path = PathOfKdeEntry(text, places.home);
        if (!path.empty()) kdeEntries_[AbsolutePath(path)].push_back(recent + name);
    }
}

void LeftoverFinder::Find(const DestroyedFile& file, std::vector<Leftover>& found) {
    std::vector<std::string> paths{file.chosenPath};
    if (!file.heldPath.empty() && file.heldPath != file.chosenPath) paths.push_back(file.heldPath);
    if (!cache_.empty()) {
        std::vector<std::string> keys;
        for (const std::string& path : paths) keys.push_back(Md5Hex(FileUri(path)) + ".png");
        FindPictures(cache_, keys, found);
    }
    if (!file.folderPath.empty()) {
        const std::vector<PictureFolder>& shared = SharedPictures(file.folderPath);
        if (!shared.empty()) {
            // Keyed by the bare name; some writers escape it as in a URI.
            std::vector<std::string> keys{Md5Hex(file.name) + ".png"};
            const std::string escaped = FileUri(file.name).substr(7);
            if (escaped != file.name) keys.push_back(Md5Hex(escaped) + ".png");
            FindPictures(shared, keys, found);
        }
    }
    if (!recentPaths_.empty())
        for (const std::string& path : paths)
            if (recentPaths_.count(path) > 0) recentHits_.insert(path);
    for (const std::string& path : paths)
        if (const auto entries = kdeEntries_.find(path); entries != kdeEntries_.end()) {
            for (const std::string& entry : entries->second) found.push_back({entry, LeftoverKind::RecentEntry});
            kdeEntries_.erase(entries);  // each once
        }
    if (!file.folderPath.empty())
        if (std::string info = TrashInfoOf(places_, file.folderPath, file.name); !info.empty())
            found.push_back({std::move(info), LeftoverKind::TrashInfo});
}

void LeftoverFinder::FindPictures(const std::vector<PictureFolder>& folders, const std::vector<std::string>& keys,
                                  std::vector<Leftover>& found) {
    for (const PictureFolder& folder : folders)
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // Two paths of one file may have one key (the same URI).
            if (std::find(keys.begin(), keys.begin() + k, keys[k]) != keys.begin() + k) continue;
            if (folder.names.count(keys[k]) == 0) continue;
            const std::string path = folder.path + "/" + keys[k];
            if (IsRegularFile(path)) found.push_back({path, LeftoverKind::Thumbnail});
        }
}

const std::vector<LeftoverFinder::PictureFolder>& LeftoverFinder::SharedPictures(const std::string& folderPath) {
    const auto known = shared_.find(folderPath);
    if (known != shared_.end()) return known->second;
    std::vector<PictureFolder>& folders = shared_[folderPath];
    const std::string repository = folderPath + "/.sh_thumbnails/";
    if (!IsFolder(repository)) return folders;
    for (const char* size : kSharedSizes) {
        std::vector<std::string> names = NamesIn(repository + size);
        if (!names.empty()) folders.push_back({repository + size, {names.begin(), names.end()}});
    }
    return folders;
}

}  // namespace purgix
