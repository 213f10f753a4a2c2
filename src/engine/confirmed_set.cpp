#include "engine/confirmed_set.h"

#include <algorithm>
#include <map>

#include "engine/failure_log.h"

namespace purgix {
namespace {

Target* SameFileSeen(ConfirmedSet& set, const FileId& id) {
    const auto found = std::find_if(set.targets.begin(), set.targets.end(), [&](const Target& t) { return t.id == id; });
    return found == set.targets.end() ? nullptr : &*found;
}

// Makes `target` the file `status` shows at `name` of `folder`. Where inode
// numbers do not last, the file is pinned while `pinRoom` allows, and its
// number taken from the pin; unpinned there, it is known by its state.
void Identify(FileSystem& fs, int folder, bool numbersLast, std::size_t& pinRoom, FileStatus& status,
              Target& target) {
    if (!numbersLast && pinRoom > 0) {
        UniqueFd pin;
        FileStatus pinned;
        if (fs.HoldForRemoval(folder, target.name, pin) == 0 && fs.StatOpen(pin.get(), pinned) == 0 &&
            pinned.kind == FileKind::Regular) {
            status = pinned;
            target.pin = std::move(pin);
            --pinRoom;
        }
    }
    target.knownByState = !numbersLast && !target.pin.valid();
    target.id = status.id;
    target.links = status.links;
    target.ownerWritable = status.ownerWritable;
    target.lengthLeft = status.length;
    target.modifiedLeft = status.modified;
}

}  // namespace

ConfirmedSet ConfirmedSetOfFolder(FileSystem& fs, UniqueFd folder, const std::string& folderPrefix,
                                const std::vector<FolderEntry>& entries, std::size_t pinRoom) {
    ConfirmedSet set;
    const int fd = folder.get();
    const bool numbersLast = fs.InodeNumbersLast(fd);
    set.folders.push_back(std::move(folder));
    set.folderPaths.push_back(folderPrefix);
    for (const FolderEntry& entry : entries) {
        if (entry.kind != FileKind::Regular) continue;
        FileStatus status;
        // Gone or changed since the listing: no target, nothing to report.
        // A mount point is no entry of the folder, as a subfolder is none.
        if (fs.StatAt(fd, entry.name, status) != 0 || status.kind != FileKind::Regular || status.mountRoot) continue;
        if (SameFileSeen(set, status.id)) continue;
        Target target;
        target.name = entry.name;
        target.path = folderPrefix + entry.name;
        Identify(fs, fd, numbersLast, pinRoom, status, target);
        set.targets.push_back(std::move(target));
    }
    return set;
}

ConfirmedSet ConfirmedSetOfFileList(FileSystem& fs, const std::vector<std::string>& paths, std::size_t pinRoom) {
    ConfirmedSet set;
    std::map<std::string, std::size_t> folderIndex;
    std::vector<SysError> folderErrors;  // why a folder could not be opened
    std::vector<bool> numbersLast;
    for (const std::string& path : paths) {
        const std::string folderPath = FolderOf(path);
        auto found = folderIndex.find(folderPath);
        if (found == folderIndex.end()) {
            UniqueFd folder;
            const SysError e = fs.OpenFolder(folderPath, folder);
            if (e != 0) LogFailure("open folder", folderPath, e);
            folderErrors.push_back(e);
            numbersLast.push_back(!folder.valid() || fs.InodeNumbersLast(folder.get()));
            found = folderIndex.emplace(folderPath, set.folders.size()).first;
            set.folders.push_back(std::move(folder));
            set.folderPaths.push_back(folderPath);
        }
        const std::size_t index = found->second;
        FileStatus status;
        const std::string name = NameOf(path);
        SysError error = set.folders[index].valid() ? fs.StatAt(set.folders[index].get(), name, status) : folderErrors[index];
        if (error != 0) {
            LogFailure("look at", path, error);
            set.notTargets.push_back({path, LeftReason::CouldNotOpen, error});
            continue;
        }
        if (status.mountRoot) {
            set.notTargets.push_back({path, LeftReason::MountPoint});
            continue;
        }
        if (status.kind != FileKind::Regular) {
            set.notTargets.push_back({path, LeftReason::NotRegular});
            continue;
        }
        // One file named twice is one target; a second name of it goes with it.
        if (Target* seen = SameFileSeen(set, status.id)) {
            const bool sameName = seen->folder == index && seen->name == name;
            const bool known = std::find(seen->otherChosenNames.begin(), seen->otherChosenNames.end(),
                                         std::make_pair(index, name)) != seen->otherChosenNames.end();
            if (!sameName && !known) seen->otherChosenNames.emplace_back(index, name);
            continue;
        }
        Target target;
        target.folder = index;
        target.name = name;
        target.path = path;
        Identify(fs, set.folders[index].get(), numbersLast[index], pinRoom, status, target);
        set.targets.push_back(std::move(target));
    }
    return set;
}

}  // namespace purgix
