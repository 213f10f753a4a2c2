#include "engine/job/counted_set.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <new>
#include <system_error>

#include "engine/util/failure_log.h"

namespace purgix {
namespace {

// The targets counted so far by file: one look per counted name finds
// whether it is a file seen already, however many there are. Open
// addressing over target indices, so that a million targets cost a few
// MiB beside the targets themselves.
class SeenFiles {
public:
    explicit SeenFiles(const std::vector<Target>& targets) : targets_(targets) {}

    // The index of the target that is the file `id`, or npos.
    std::size_t Find(const FileId& id) const {
        if (slots_.empty()) return npos;
        for (std::size_t i = Start(id);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) return npos;
            if (targets_[slot - 1].id == id) return slot - 1;
        }
    }
    // Takes in target `index` (a file not seen yet).
    void Add(std::size_t index) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        Place(index);
        ++count_;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::size_t Start(const FileId& id) const {
        // The inode's bits spread over the table (a multiplicative hash).
        const std::uint64_t mixed = (id.inode ^ (id.device * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        return static_cast<std::size_t>(mixed >> 32) & (slots_.size() - 1);
    }
    void Place(std::size_t index) {
        std::size_t i = Start(targets_[index].id);
        while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = static_cast<std::uint32_t>(index + 1);
    }
    void Grow() {
        std::vector<std::uint32_t> old(std::max<std::size_t>(64, 2 * slots_.size()), 0);
        old.swap(slots_);
        for (const std::uint32_t slot : old)
            if (slot != 0) Place(slot - 1);
    }

    const std::vector<Target>& targets_;
    std::vector<std::uint32_t> slots_;  // target index + 1; 0 is free
    std::size_t count_ = 0;
};

// Within the bounds of the table's indices, which no job comes near.
bool TooManyToCount(std::size_t count) { return count >= UINT32_MAX; }

// The looks at a folder's entries take most of a large count's time, and
// each is the system's alone: windows of this many entries are looked at on
// a few threads side by side, then taken in, in listing order. Smaller
// folders are looked at on the job's thread. A window's looks (88 bytes an
// entry) live beside the targets and the listing at the count's peak: a
// small window keeps them a few bytes a target at 200,000 files.
constexpr std::size_t kLookWindow = 1 << 12;
constexpr std::size_t kLookThreads = 4;
constexpr std::size_t kLooksOnThreadsFrom = 1 << 12;

struct Look {
    FileStatus status;
    SysError error = 0;  // why the name could not be looked at
    bool seen = false;   // the name was there, and `status` is what it is
};

// Looks at every regular entry of `entries[begin, end)`, into `looks`.
void LookAt(FileSystem& fs, int folder, const std::vector<FolderEntry>& entries, std::size_t begin, std::size_t end,
            std::vector<Look>& looks, JobThreads& threads) {
    looks.assign(end - begin, Look{});
    const auto part = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (entries[i].kind == FileKind::Regular) {
                Look& look = looks[i - begin];
                look.error = fs.StatAt(folder, entries[i].name, look.status);
                look.seen = look.error == 0;
            }
    };
    const std::size_t parts = end - begin >= kLooksOnThreadsFrom ? kLookThreads : 1;
    const std::size_t share = (end - begin + parts - 1) / parts;
    const auto from = [&](std::size_t p) { return std::min(end, begin + p * share); };
    std::vector<JobThreads::Task> helpers;
    std::size_t started = 1;  // part 0 is this thread's
    try {
        for (; started < parts; ++started)
            helpers.push_back(threads.Start([&part, a = from(started), b = from(started + 1)] { part(a, b); }));
    } catch (const std::system_error&) {
        // Fewer threads: this one looks at what they would have.
    }
    part(from(0), from(1));
    for (std::size_t p = started; p < parts; ++p) part(from(p), from(p + 1));
    for (JobThreads::Task& helper : helpers) helper.join();
}

// Makes a target of the file `status` shows at `name` of `folder`. Where
// inode numbers do not last, the file is pinned while `pinRoom` allows, and
// its number taken from the pin; unpinned there, it is known by its state.
Target Identify(FileSystem& fs, int folder, bool numbersLast, std::size_t& pinRoom, FileStatus status,
                std::uint32_t folderIndex, std::string name) {
    Target target;
    target.name = std::move(name);
    target.folder = folderIndex;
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
    target.state = numbersLast          ? TargetState::ByNumber
                   : target.pin.valid() ? TargetState::Pinned
                                        : TargetState::ByState;
    target.id = status.id;
    target.links = status.links;
    target.ownerWritable = status.ownerWritable;
    target.hadHoles = status.allocated < status.length;
    target.expectedLength = status.length;
    target.expectedModified = status.modified;
    return target;
}

}  // namespace

std::string CountedSet::FolderPath(std::size_t folder) const {
    const std::string& prefix = folderPrefixes[folder];
    if (prefix.empty()) return ".";
    return prefix.size() > 1 && prefix.back() == '/' ? prefix.substr(0, prefix.size() - 1) : prefix;
}

CountedSet CountedSetOfFolder(FileSystem& fs, UniqueFd folder, const std::string& folderPrefix,
                              std::vector<FolderEntry> entries, std::size_t pinRoom, JobThreads* threads) {
    CountedSet set;
    const ThreadsFor lookThreads(threads);
    const int fd = folder.get();
    const bool numbersLast = fs.InodeNumbersLast(fd);
    set.folders.push_back(std::move(folder));
    set.folderPrefixes.push_back(folderPrefix);
    if (TooManyToCount(entries.size())) {
        set.countFailure = CountFailure::OutOfMemory;
        return set;
    }
    set.targets.reserve(static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [](const FolderEntry& e) { return e.kind == FileKind::Regular; })));
    SeenFiles seen(set.targets);
    std::vector<Look> looks;
    for (std::size_t begin = 0; begin < entries.size(); begin += kLookWindow) {
        const std::size_t end = std::min(entries.size(), begin + kLookWindow);
        LookAt(fs, fd, entries, begin, end, looks, *lookThreads);
        for (std::size_t i = begin; i < end; ++i) {
            const Look& look = looks[i - begin];
            // A name that is there but cannot be looked at is said so, as a
            // chosen file's is.
            if (look.error != 0 && look.error != ENOENT) {
                const std::string path = folderPrefix + entries[i].name;
                LogFailure("look at", path, look.error);
                set.notTargets.push_back({path, LeftReason::CouldNotOpen, look.error});
                continue;
            }
            // Gone or changed since the listing: no target, nothing to report.
            // A mount point is no entry of the folder, as a subfolder is none.
            if (!look.seen || look.status.kind != FileKind::Regular || look.status.mountRoot) continue;
            if (seen.Find(look.status.id) != SeenFiles::npos) continue;
            set.targets.push_back(Identify(fs, fd, numbersLast, pinRoom, look.status, 0, std::move(entries[i].name)));
            seen.Add(set.targets.size() - 1);
        }
    }
    return set;
}

CountedSet CountedSetOfFileList(FileSystem& fs, const std::vector<std::string>& paths, std::size_t pinRoom) {
    CountedSet set;
    if (TooManyToCount(paths.size())) {
        set.countFailure = CountFailure::OutOfMemory;
        return set;
    }
    // By the path up to the name, so that every shown path is as given.
    std::map<std::string, std::uint32_t, std::less<>> folderIndex;
    std::vector<SysError> folderErrors;  // why a folder could not be opened
    std::vector<bool> numbersLast;
    SeenFiles seen(set.targets);
    for (const std::string& path : paths) {
        std::string name = NameOf(path);
        const std::string_view prefix(path.data(), path.size() - name.size());
        auto found = folderIndex.find(prefix);
        if (found == folderIndex.end()) {
            const std::string folderPath = FolderOf(path);
            UniqueFd folder;
            const SysError e = fs.OpenFolder(folderPath, folder);
            if (e != 0) {
                LogFailure("open folder", folderPath, e);
                // Out of descriptors: the rest would be left for no fault of theirs.
                if (e == EMFILE || e == ENFILE) {
                    set.countFailure = CountFailure::TooManyFolders;
                    return set;
                }
            }
            folderErrors.push_back(e);
            numbersLast.push_back(!folder.valid() || fs.InodeNumbersLast(folder.get()));
            found = folderIndex.emplace(std::string(prefix), static_cast<std::uint32_t>(set.folders.size())).first;
            set.folders.push_back(std::move(folder));
            set.folderPrefixes.emplace_back(prefix);
        }
        const std::uint32_t index = found->second;
        FileStatus status;
        const SysError error =
            set.folders[index].valid() ? fs.StatAt(set.folders[index].get(), name, status) : folderErrors[index];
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
            set.notTargets.push_back(
                {path, status.kind == FileKind::Link ? LeftReason::SymbolicLink : LeftReason::NotRegular});
            continue;
        }
        // One file named twice is one target; a second name of it goes with it.
        if (const std::size_t first = seen.Find(status.id); first != SeenFiles::npos) {
            const Target& target = set.targets[first];
            if (target.folder == index && target.name == name) continue;
            OtherNames& others = set.otherChosenNames[first];
            const auto other = std::make_pair(index, std::move(name));
            if (std::find(others.begin(), others.end(), other) == others.end()) others.push_back(other);
            continue;
        }
        set.targets.push_back(
            Identify(fs, set.folders[index].get(), numbersLast[index], pinRoom, status, index, std::move(name)));
        seen.Add(set.targets.size() - 1);
    }
    return set;
}

}  // namespace purgix
