#include "engine/sys/storage_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "posix/directory_reader.h"

namespace purgix {
namespace {

struct KnownFileSystem {
    std::string_view name;
    std::uint32_t magic;  // 0: known by its name only
    StorageKind kind;
};

// By the name the system gives, and by the magic number for when the name
// cannot be read. Children of fuse ("fuse.sshfs") are matched by prefix.
constexpr KnownFileSystem kKnown[] = {
    {"btrfs", 0x9123683E, StorageKind::CopyOnWrite},
    {"zfs", 0x2FC12FC1, StorageKind::CopyOnWrite},
    {"bcachefs", 0xCA451A4E, StorageKind::CopyOnWrite},
    {"f2fs", 0xF2F52010, StorageKind::CopyOnWrite},
    {"nilfs2", 0x3434, StorageKind::CopyOnWrite},
    {"nfs", 0x6969, StorageKind::NetworkOrUserSpace},
    {"nfs4", 0, StorageKind::NetworkOrUserSpace},
    {"cifs", 0xFF534D42, StorageKind::NetworkOrUserSpace},
    {"smb2", 0xFE534D42, StorageKind::NetworkOrUserSpace},
    {"smb3", 0, StorageKind::NetworkOrUserSpace},
    {"smbfs", 0x517B, StorageKind::NetworkOrUserSpace},
    {"fuse", 0x65735546, StorageKind::NetworkOrUserSpace},
    {"fuseblk", 0, StorageKind::NetworkOrUserSpace},
    {"virtiofs", 0, StorageKind::NetworkOrUserSpace},
    {"9p", 0x01021997, StorageKind::NetworkOrUserSpace},
    {"ceph", 0x00C36400, StorageKind::NetworkOrUserSpace},
    {"glusterfs", 0, StorageKind::NetworkOrUserSpace},
    {"afs", 0x6B414653, StorageKind::NetworkOrUserSpace},
    {"coda", 0x73757245, StorageKind::NetworkOrUserSpace},
    {"lustre", 0x0BD00BD0, StorageKind::NetworkOrUserSpace},
    {"orangefs", 0x20030528, StorageKind::NetworkOrUserSpace},
    {"overlay", 0x794C7630, StorageKind::Overlay},
    {"tmpfs", 0x01021994, StorageKind::Memory},
    {"ramfs", 0x858458F6, StorageKind::Memory},
};

// Deep enough for any real stack of partitions, device mappers and loop
// devices; a loop device backed, in the end, by a file on itself stops here.
constexpr int kMaxDeviceDepth = 16;

std::optional<StorageFinding> Classify(const FileSystemIdentity& fs) {
    for (const KnownFileSystem& known : kKnown)
        if (fs.typeName == known.name) return StorageFinding{known.kind, fs.typeName};
    if (fs.typeName.starts_with("fuse.")) return StorageFinding{StorageKind::NetworkOrUserSpace, fs.typeName};
    for (const KnownFileSystem& known : kKnown)
        if (known.magic != 0 && fs.magic == known.magic)
            return StorageFinding{known.kind, fs.typeName.empty() ? std::string(known.name) : fs.typeName};
    return std::nullopt;
}

std::string DeviceName(std::uint64_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// "8:1" as a sysfs dev file holds it.
std::optional<std::uint64_t> ParseDeviceName(std::string_view text) {
    unsigned maj = 0, min = 0;
    const char* end = text.data() + text.size();
    auto [colon, ec] = std::from_chars(text.data(), end, maj);
    if (ec != std::errc() || colon == end || *colon != ':') return std::nullopt;
    auto [last, ec2] = std::from_chars(colon + 1, end, min);
    if (ec2 != std::errc() || last != end) return std::nullopt;
    return makedev(maj, min);
}

class StorageCheck {
public:
    explicit StorageCheck(StorageProbe& probe) : probe_(probe) {}

    // The findings for a file system, then, where it has a block device
    // (major 0 numbers the file systems without one), for that device.
    void OnFileSystem(const FileSystemIdentity& fs) {
        if (std::optional<StorageFinding> finding = Classify(fs)) Add(*finding);
        if (major(fs.device) != 0 && OnFlash(fs.device, 0)) Add({StorageKind::Flash, TypeOf(fs)});
    }

    std::vector<StorageFinding> Take() { return std::move(findings_); }

private:
    // True when the data of block device `device` reaches any
    // non-rotational device; where the flag cannot be read, it does not. On
    // the way, the file system of a loop device's backing file adds its own
    // findings (an ext4 image in a file on tmpfs lives in memory).
    bool OnFlash(std::uint64_t device, int depth) {
        if (depth > kMaxDeviceDepth) return false;
        // A device met again, through another branch or as its own slave,
        // is not walked again: what it gave counts once.
        const auto [seen, first] = walked_.emplace(device, false);
        if (!first) return seen->second;
        const bool flash = WalkDevice(device, depth);
        walked_[device] = flash;
        return flash;
    }

    bool WalkDevice(std::uint64_t device, int depth) {
        const std::string block = "/sys/dev/block/" + DeviceName(device);
        // A partition's folder lies in its disk's folder.
        if (probe_.ReadSysFile(block + "/partition")) {
            const std::optional<std::string> disk = probe_.ReadSysFile(block + "/../dev");
            const std::optional<std::uint64_t> diskDevice = disk ? ParseDeviceName(*disk) : std::nullopt;
            return diskDevice && OnFlash(*diskDevice, depth + 1);
        }
        // A loop device writes into a file: the file's own file system counts.
        if (const std::optional<std::string> backing = probe_.ReadSysFile(block + "/loop/backing_file")) {
            const std::optional<FileSystemIdentity> fs = probe_.IdentifyFile(*backing);
            if (!fs) return false;
            if (std::optional<StorageFinding> finding = Classify(*fs)) Add(*finding);
            return major(fs->device) != 0 && OnFlash(fs->device, depth + 1);
        }
        // A device-mapper or md device spreads the data over the devices under it.
        const std::vector<std::string> under = probe_.ListSysFolder(block + "/slaves");
        if (!under.empty()) {
            bool flash = false;
            for (const std::string& name : under) {
                const std::optional<std::string> text = probe_.ReadSysFile(block + "/slaves/" + name + "/dev");
                const std::optional<std::uint64_t> part = text ? ParseDeviceName(*text) : std::nullopt;
                flash = (part && OnFlash(*part, depth + 1)) || flash;  // each branch may add findings
            }
            return flash;
        }
        return probe_.ReadSysFile(block + "/queue/rotational") == "0";
    }

    static std::string TypeOf(const FileSystemIdentity& fs) { return fs.typeName.empty() ? "?" : fs.typeName; }

    void Add(const StorageFinding& finding) {
        if (std::find(findings_.begin(), findings_.end(), finding) == findings_.end()) findings_.push_back(finding);
    }

    StorageProbe& probe_;
    std::vector<StorageFinding> findings_;
    std::map<std::uint64_t, bool> walked_;  // false while a device is being walked
};

class RealProbe final : public StorageProbe {
public:
    std::optional<FileSystemIdentity> IdentifyDescriptor(int fd) override {
        struct statfs fs {};
        struct statx sx {};
        if (::fstatfs(fd, &fs) != 0) return std::nullopt;
        if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) != 0) return std::nullopt;
        FileSystemIdentity identity;
        identity.magic = static_cast<std::uint32_t>(fs.f_type);
        identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        identity.typeName = MountType((sx.stx_mask & STATX_MNT_ID) != 0, sx.stx_mnt_id, identity.device);
        return identity;
    }

    std::optional<FileSystemIdentity> IdentifyFile(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        std::optional<FileSystemIdentity> identity = IdentifyDescriptor(fd);
        ::close(fd);
        return identity;
    }

    std::optional<std::string> ReadSysFile(const std::string& path) override {
        std::ifstream in(path);
        std::string text;
        if (!in || !std::getline(in, text)) return std::nullopt;
        return text;
    }

    std::vector<std::string> ListSysFolder(const std::string& path) override {
        std::vector<DirectoryEntry> entries;
        std::vector<std::string> names;
        ReadDirectory(path, entries);
        for (const DirectoryEntry& entry : entries)
            if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
        return names;
    }

private:
    // The type of the mount with id `mountId`, or, when the system gave no
    // id, of the first mount of `device`. A line of /proc/self/mountinfo:
    //   36 35 98:0 /root /mnt rw,noatime master:1 - ext4 /dev/sda1 rw
    static std::string MountType(bool haveId, std::uint64_t mountId, std::uint64_t device) {
        std::ifstream in("/proc/self/mountinfo");
        const std::string id = std::to_string(mountId);
        const std::string deviceName = DeviceName(device);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string lineId, parent, lineDevice;
            fields >> lineId >> parent >> lineDevice;
            if (haveId ? lineId != id : lineDevice != deviceName) continue;
            const std::size_t dash = line.find(" - ");
            if (dash == std::string::npos) return {};
            std::istringstream rest(line.substr(dash + 3));
            std::string type;
            rest >> type;
            return type;
        }
        return {};
    }
};

constexpr std::uint32_t kMsdosMagic = 0x4D44;
constexpr std::uint32_t kExfatMagic = 0x2011BAB0;
constexpr std::uint32_t kFuseMagic = 0x65735546;

}  // namespace

bool RenumbersInodes(const FileSystemIdentity& fs) {
    const std::string_view type = fs.typeName;
    if (type.empty()) return fs.magic == kMsdosMagic || fs.magic == kExfatMagic || fs.magic == kFuseMagic;
    if (type == "msdos" || type == "vfat" || type == "exfat") return true;
    // The FUSE kernel forgets a file's inode when memory runs short, and a
    // server that numbers files itself numbers it anew when asked again.
    return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.") || type.starts_with("fuseblk.");
}

StorageProbe& RealStorageProbe() {
    static RealProbe probe;
    return probe;
}

std::vector<StorageFinding> CheckFolderStorage(int folderFd, StorageProbe& probe) {
    StorageCheck check(probe);
    if (const std::optional<FileSystemIdentity> fs = probe.IdentifyDescriptor(folderFd)) check.OnFileSystem(*fs);
    return check.Take();
}

}  // namespace purgix
