#include "engine/sys/storage_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <map>
#include <string_view>

#include "engine/sys/file_system_kinds.h"
#include "engine/sys/mount_table.h"
#include "posix/directory_reader.h"

namespace purgix {
namespace {

// Deep enough for any real stack of partitions, device mappers and loop
// devices; a loop device backed, in the end, by a file on itself stops here.
constexpr int kMaxDeviceDepth = 16;

// By the name the system gives (a FUSE server's "fuse.sshfs" included), and
// by the magic number where the name says nothing.
std::optional<StorageFinding> Classify(const FileSystemIdentity& fs) {
    if (const FileSystemKind* named = FileSystemKindByName(fs.typeName); named != nullptr && named->storage)
        return StorageFinding{*named->storage, fs.typeName, {}};
    if (const FileSystemKind* known = FileSystemKindByMagic(fs.magic); known != nullptr && known->storage)
        return StorageFinding{*known->storage, fs.typeName.empty() ? std::string(known->name) : fs.typeName, {}};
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
        folderType_ = TypeOf(fs);
        if (major(fs.device) != 0 && OnFlash(fs.device, 0)) Add({StorageKind::Flash, folderType_, {}});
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
            if (std::optional<StorageFinding> finding = Classify(*fs)) {
                finding->folderType = folderType_;
                Add(*finding);
            }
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
    std::string folderType_;                // of the file system being looked at
    std::map<std::uint64_t, bool> walked_;  // false while a device is being walked
};

// The system's calls, made again when a signal interrupted them.
template <class Call>
int Retried(Call call) {
    int result = 0;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

class RealProbe final : public StorageProbe {
public:
    std::optional<FileSystemIdentity> IdentifyDescriptor(int fd) override {
        struct statfs fs {};
        struct statx sx {};
        if (Retried([&] { return ::fstatfs(fd, &fs); }) != 0) return std::nullopt;
        if (Retried([&] { return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx); }) != 0)
            return std::nullopt;
        FileSystemIdentity identity;
        identity.magic = static_cast<std::uint32_t>(fs.f_type);
        identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        identity.typeName = MountType((sx.stx_mask & STATX_MNT_ID) != 0, sx.stx_mnt_id, identity.device);
        return identity;
    }

    std::optional<FileSystemIdentity> IdentifyFile(const std::string& path) override {
        const int fd = Retried([&] { return ::open(path.c_str(), O_PATH | O_CLOEXEC); });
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
    // id, of the first mount of `device`.
    static std::string MountType(bool haveId, std::uint64_t mountId, std::uint64_t device) {
        const std::string deviceName = DeviceName(device);
        for (const MountEntry& mount : ReadMountTable())
            if (haveId ? mount.id == mountId : mount.device == deviceName) return mount.type;
        return {};
    }
};

}  // namespace

bool RenumbersInodes(const FileSystemIdentity& fs) {
    // The FUSE kernel forgets a file's inode when memory runs short, and a
    // server that numbers files itself numbers it anew when asked again.
    const FileSystemKind* kind = FileSystemKindOf(fs);
    return kind != nullptr && kind->renumbersInodes;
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
