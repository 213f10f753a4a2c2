// What the storage check found over the targets of a job, as the windows
// see it: the kinds of storage where overwriting cannot reach all the old
// data, the files with other names, with holes unseen, short of room, or
// sharing their blocks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace purgix {

enum class StorageKind {
    CopyOnWrite,         // btrfs, zfs, bcachefs, and log-structured f2fs, nilfs2
    NetworkOrUserSpace,  // nfs, cifs/smb, fuse and its children, 9p, ceph...
    Overlay,             // overlayfs: a lower-layer file is copied up, never written
    Memory,              // tmpfs, ramfs: pages may go to swap
    Flash,               // a non-rotational device: its controller may keep old blocks
};

// One reason to warn, with the file-system type as the system names it
// ("btrfs", "nfs4", "tmpfs", "fuse.sshfs"). Where that is the file system
// an image lies on (a loop device's backing file) rather than the folder's
// own, `folderType` is the type of the folder's ("vfat" for a vfat mount
// whose image lies on tmpfs); empty otherwise.
struct StorageFinding {
    StorageKind kind;
    std::string fsType;
    std::string folderType;
    bool operator==(const StorageFinding&) const = default;
};

// What the check found over all the targets of a job.
class StorageSummary {
public:
    struct Count {
        StorageFinding finding;
        std::uint64_t targets = 0;
    };

    // The files with other names that are named, the first ones.
    static constexpr std::size_t kHardLinkedNamed = 20;

    // One target: the findings of its folder, its link count (st_nlink) and
    // its path. A target with other names is counted apart, and named:
    // overwriting destroys the content under those names too, and those
    // names remain.
    void AddTarget(const std::vector<StorageFinding>& findings, std::uint64_t linkCount, const std::string& path);
    // Leaves out flash storage, once the person asked not to hear of it.
    void ForgetFlash();

    // A target with holes on a file system that cannot tell where its data
    // lies: every pass writes its whole length and fills them. With its
    // length and the bytes its blocks take.
    void AddHolesUnseen(const std::string& path, std::uint64_t length, std::uint64_t data) {
        holesUnseen_.Add(path, {length, data});
    }
    // A target whose passes need more room than its file system has free:
    // the room they need, and the room free.
    void AddShortOfRoom(const std::string& path, std::uint64_t needed, std::uint64_t free) {
        shortOfRoom_.Add(path, {needed, free});
    }
    // A target whose blocks another copy shares (a reflink copy, a snapshot).
    void AddShared(const std::string& path) { shared_.Add(path, {}); }

    bool Empty() const {
        return counts_.empty() && hardLinked_ == 0 && holesUnseen_.count == 0 && shortOfRoom_.count == 0 &&
               shared_.count == 0;
    }
    bool HasFlash() const;
    // By kind, then type name.
    const std::vector<Count>& Counts() const { return counts_; }
    std::uint64_t HardLinked() const { return hardLinked_; }
    // The paths of the first kHardLinkedNamed of them.
    const std::vector<std::string>& HardLinkedPaths() const { return hardLinkedPaths_; }

    // Targets counted, and the paths of the first kHardLinkedNamed of them,
    // each with the two sizes its reason tells (none for shared blocks).
    struct Named {
        using Sizes = std::pair<std::uint64_t, std::uint64_t>;
        std::uint64_t count = 0;
        std::vector<std::string> paths;
        std::vector<Sizes> sizes;
        void Add(const std::string& path, Sizes of) {
            ++count;
            if (paths.size() >= kHardLinkedNamed) return;
            paths.push_back(path);
            sizes.push_back(of);
        }
    };
    const Named& HolesUnseen() const { return holesUnseen_; }
    const Named& ShortOfRoom() const { return shortOfRoom_; }
    const Named& Shared() const { return shared_; }

private:
    Named holesUnseen_;
    Named shortOfRoom_;
    Named shared_;
    std::vector<Count> counts_;
    std::uint64_t hardLinked_ = 0;
    std::vector<std::string> hardLinkedPaths_;
};

}  // namespace purgix
