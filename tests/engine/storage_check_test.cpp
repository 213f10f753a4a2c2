// The storage check over fed-in answers, then on real file systems.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/sys/storage_check.h"
#include "support/mounted_folder.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::TempFolder;

constexpr int kFolder = 3;  // the descriptor the fed-in probe knows
constexpr std::uint32_t kExt4 = 0xEF53;

// A machine made of answers: the folder's file system, backing files, and
// the /sys files of block devices, named "MAJ:MIN".
class FedProbe final : public StorageProbe {
public:
    FileSystemIdentity folder;
    std::map<std::string, FileSystemIdentity> files;
    std::map<std::string, std::string> sys;
    std::map<std::string, std::vector<std::string>> sysFolders;
    int sysLooks = 0;  // reads and listings of /sys

    // Only kFolder has an identity. Another descriptor gives nullopt, which stands for a folder
    // the system cannot identify.
    std::optional<FileSystemIdentity> IdentifyDescriptor(int fd) override {
        if (fd != kFolder) return std::nullopt;
        return folder;
    }
    // A path that no case registered gives nullopt, as a backing file that is gone would.
    std::optional<FileSystemIdentity> IdentifyFile(const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> ReadSysFile(const std::string& path) override {
        // Counted before the lookup, so a look at a path that is not there adds to sysLooks too.
        ++sysLooks;
        auto it = sys.find(path);
        if (it == sys.end()) return std::nullopt;
        return it->second;
    }
    // A device with no entry here lists nothing, which is how a plain disk without slaves looks to
    // the walk.
    std::vector<std::string> ListSysFolder(const std::string& path) override {
        ++sysLooks;
        auto it = sysFolders.find(path);
        return it == sysFolders.end() ? std::vector<std::string>{} : it->second;
    }

    // The maps match keys as plain strings, so a case must spell a path just as the check asks for
    // it; a ".." in a key is not resolved.
    static std::string Block(const std::string& device) { return "/sys/dev/block/" + device; }
    void Disk(const std::string& device, bool rotational) {
        // The value has no newline at its end, in keeping with RealStorageProbe: the last test
        // compares a file it read from /sys with a bare path.
        sys[Block(device) + "/queue/rotational"] = rotational ? "1" : "0";
    }
    // In /sys a partition's folder lies inside its disk's, so "../dev" holds the disk's number.
    // Partition("8:17", "8:16") stores "8:16" under "/sys/dev/block/8:17/../dev", and the flag is
    // then looked for at 8:16.
    void Partition(const std::string& device, const std::string& disk) {
        sys[Block(device) + "/partition"] = "1";
        sys[Block(device) + "/../dev"] = disk;
    }
    // A device-mapper or md device over `under` (name, device).
    void Over(const std::string& device, const std::vector<std::pair<std::string, std::string>>& under) {
        for (const auto& [name, part] : under) {
            // The folder listing gives the slave's name, and the "dev" file under that name gives
            // the number the walk goes on with. Both are needed to reach the lower device. Names
            // are appended, so a second call for the same device adds to its slaves.
            sysFolders[Block(device) + "/slaves"].push_back(name);
            sys[Block(device) + "/slaves/" + name + "/dev"] = part;
        }
    }
    // Sets both halves of the step: the path that /sys gives for the loop device, and the identity
    // of the file system holding that path. With the first half alone the backing file counts as
    // gone.
    void Loop(const std::string& device, const std::string& backing, const FileSystemIdentity& fs) {
        sys[Block(device) + "/loop/backing_file"] = backing;
        files[backing] = fs;
    }
};

// Major 0 is what Linux gives file systems without a block device, such as tmpfs or network
// mounts; the cases using it feed no /sys entries for it.
FileSystemIdentity OnDevice(std::uint32_t magic, const std::string& name, unsigned maj, unsigned min) {
    return {magic, name, makedev(maj, min)};
}

// Writes the findings in the order they came, so a case fixes their order and number as well as
// their kinds. No findings give an empty string. A finding of tmpfs with folderType xfs becomes
// "Memory tmpfs under xfs".
std::string Describe(const std::vector<StorageFinding>& findings) {
    std::string out;
    for (const StorageFinding& f : findings) {
        // Indexed by the numeric value of the finding's kind, so the names must stay in the order
        // of that enum.
        static const char* const kNames[] = {"CopyOnWrite", "NetworkOrUserSpace", "Overlay", "Memory", "Flash"};
        out += std::string(out.empty() ? "" : ", ") + kNames[static_cast<int>(f.kind)] + " " + f.fsType +
               (f.folderType.empty() ? "" : " under " + f.folderType);
    }
    return out;
}

struct Case {
    const char* label;
    // A plain function pointer: the lambdas below can capture nothing and get their machine only
    // through the probe.
    void (*machine)(FedProbe&);
    const char* expected;  // the findings, as Describe writes them
};

// clang-format off
const Case kCases[] = {
    {"btrfs by its name", [](FedProbe& p) { p.folder = OnDevice(0x9123683E, "btrfs", 0, 40); }, "CopyOnWrite btrfs"},
    {"zfs by magic alone",
     [](FedProbe& p) { p.folder = OnDevice(0x2FC12FC1, "", 0, 41); }, "CopyOnWrite zfs"},
    {"f2fs on a spinning disk", [](FedProbe& p) {
         // The spinning disk keeps a Flash finding out, so the expected text shows that the
         // copy-on-write finding comes from the file system itself.
         p.folder = OnDevice(0xF2F52010, "f2fs", 8, 0);
         p.Disk("8:0", true);
     }, "CopyOnWrite f2fs"},
    {"nilfs2 by magic", [](FedProbe& p) { p.folder = OnDevice(0x3434, "", 0, 42); }, "CopyOnWrite nilfs2"},
    {"bcachefs by magic", [](FedProbe& p) { p.folder = OnDevice(0xCA451A4E, "", 0, 42); }, "CopyOnWrite bcachefs"},
    {"nfs4 keeps the system's name", [](FedProbe& p) { p.folder = OnDevice(0x6969, "nfs4", 0, 50); },
     "NetworkOrUserSpace nfs4"},
    {"smb3 mount", [](FedProbe& p) { p.folder = OnDevice(0xFE534D42, "smb3", 0, 51); }, "NetworkOrUserSpace smb3"},
    {"cifs by magic", [](FedProbe& p) { p.folder = OnDevice(0xFF534D42, "", 0, 51); }, "NetworkOrUserSpace cifs"},
    {"a child of fuse", [](FedProbe& p) { p.folder = OnDevice(0x65735546, "fuse.sshfs", 0, 52); },
     "NetworkOrUserSpace fuse.sshfs"},
    {"fuseblk on a flash disk names both", [](FedProbe& p) {
         // One folder, two findings: the first from the file system's type, the second from the
         // walk 8:17 to 8:16, whose flag is 0. The order is part of the expected text.
         p.folder = OnDevice(0x65735546, "fuseblk", 8, 17);
         p.Partition("8:17", "8:16");
         p.Disk("8:16", false);
     }, "NetworkOrUserSpace fuseblk, Flash fuseblk"},
    {"9p", [](FedProbe& p) { p.folder = OnDevice(0x01021997, "9p", 0, 53); }, "NetworkOrUserSpace 9p"},
    {"ceph", [](FedProbe& p) { p.folder = OnDevice(0x00C36400, "ceph", 0, 54); }, "NetworkOrUserSpace ceph"},
    {"overlay", [](FedProbe& p) { p.folder = OnDevice(0x794C7630, "overlay", 0, 60); }, "Overlay overlay"},
    {"tmpfs", [](FedProbe& p) { p.folder = OnDevice(0x01021994, "tmpfs", 0, 70); }, "Memory tmpfs"},
    {"ramfs by magic", [](FedProbe& p) { p.folder = OnDevice(0x858458F6, "", 0, 71); }, "Memory ramfs"},
    {"ext4 on a spinning disk", [](FedProbe& p) {
         p.folder = OnDevice(kExt4, "ext4", 8, 0);
         p.Disk("8:0", true);
     }, ""},
    {"ext4 on a partition of a flash disk", [](FedProbe& p) {
         p.folder = OnDevice(kExt4, "ext4", 259, 1);
         p.Partition("259:1", "259:0");
         p.Disk("259:0", false);
         p.Disk("259:1", true);  // never read: a partition's own flag is its disk's
     }, "Flash ext4"},
    {"device mapper over a spinning and a flash disk", [](FedProbe& p) {
         // One flash disk among the slaves is enough for the finding, and it carries the type of
         // the folder's file system, xfs.
         p.folder = OnDevice(0x58465342, "xfs", 254, 0);
         p.Over("254:0", {{"sda", "8:0"}, {"nvme0n1", "259:0"}});
         p.Disk("8:0", true);
         p.Disk("259:0", false);
     }, "Flash xfs"},
    {"device mapper over spinning disks only", [](FedProbe& p) {
         p.folder = OnDevice(0x58465342, "xfs", 254, 0);
         p.Over("254:0", {{"sda", "8:0"}, {"sdb", "8:16"}});
         p.Disk("8:0", true);
         p.Disk("8:16", true);
     }, ""},
    {"md over partitions of flash disks, under a device mapper", [](FedProbe& p) {
         // The walk has to go down three steps: 254:3 to 9:0, then to the partitions 8:1 and 8:17,
         // then to their disks. Only the last branch, 8:17 to 8:16, ends on a flash disk, so
         // stopping at the first branch would miss it.
         p.folder = OnDevice(kExt4, "ext4", 254, 3);
         p.Over("254:3", {{"md0", "9:0"}});
         p.Over("9:0", {{"sda1", "8:1"}, {"sdb1", "8:17"}});
         p.Partition("8:1", "8:0");
         p.Partition("8:17", "8:16");
         p.Disk("8:0", true);
         p.Disk("8:16", false);
     }, "Flash ext4"},
    {"loop device backed by a file on a flash disk", [](FedProbe& p) {
         // From 7:0 the check goes to the backing file, takes that file's device 259:2, and from
         // there reaches the disk 259:0 with its flag of 0.
         p.folder = OnDevice(kExt4, "ext4", 7, 0);
         p.Loop("7:0", "/home/me/disk.img", OnDevice(kExt4, "ext4", 259, 2));
         p.Partition("259:2", "259:0");
         p.Disk("259:0", false);
         p.Disk("7:0", true);  // a loop device's own flag says nothing of where the data goes
     }, "Flash ext4"},
    {"loop device backed by a file on tmpfs", [](FedProbe& p) {
         // Here the finding comes from the identity of the backing file, not from a disk flag: the
         // data ends up on tmpfs, while the folder itself is xfs, so both types are named.
         p.folder = OnDevice(0x58465342, "xfs", 7, 1);
         p.Loop("7:1", "/tmp/disk.img", OnDevice(0x01021994, "tmpfs", 0, 30));
     }, "Memory tmpfs under xfs"},
    {"loop devices backed by files on each other", [](FedProbe& p) {
         // 7:2 leads to 7:3 and back to 7:2. The check must notice the circle to end at all, and
         // as no disk is ever reached there is nothing to find.
         p.folder = OnDevice(kExt4, "ext4", 7, 2);
         p.Loop("7:2", "/a.img", OnDevice(kExt4, "ext4", 7, 3));
         p.Loop("7:3", "/b.img", OnDevice(kExt4, "ext4", 7, 2));
     }, ""},
    {"loop device whose backing file is gone", [](FedProbe& p) {
         p.folder = OnDevice(kExt4, "ext4", 7, 4);
         // Linux adds " (deleted)" to the path of an unlinked backing file. No identity is
         // registered for it, so the walk stops there without a finding.
         p.sys["/sys/dev/block/7:4/loop/backing_file"] = "/gone.img (deleted)";
     }, ""},
    {"unreadable rotational flag", [](FedProbe& p) { p.folder = OnDevice(kExt4, "ext4", 8, 32); }, ""},
    {"partition whose disk cannot be read", [](FedProbe& p) {
         // Marked as a partition but given no "../dev", so its disk stays unknown and no flag is
         // found. What cannot be read yields no finding, not a guess of flash.
         p.folder = OnDevice(kExt4, "ext4", 8, 33);
         p.sys["/sys/dev/block/8:33/partition"] = "1";
     }, ""},
};
// clang-format on

TEST(StorageCheck, FindsTheKindsOfFedInMachines) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        // A new probe for each case, so no device or file of one machine is left over in the next.
        FedProbe probe;
        c.machine(probe);
        EXPECT_EQ(Describe(CheckFolderStorage(kFolder, probe)), c.expected);
    }
    FedProbe unreadable;
    EXPECT_TRUE(CheckFolderStorage(kFolder + 1, unreadable).empty());
}

// A device that lists itself among its own slaves, or is reached by two
// branches, is walked once: the walk ends after a few looks, its findings whole.
TEST(StorageCheck, DeviceWalkRemembersWhereItHasBeen) {
    FedProbe probe;
    probe.folder = OnDevice(0x58465342, "xfs", 254, 0);
    // Four entries but two distinct devices, one being 254:0 itself; 9:0 lists itself as well. A
    // walk that followed each entry would not end.
    probe.Over("254:0", {{"dm-0", "254:0"}, {"again", "254:0"}, {"md0", "9:0"}, {"md0-too", "9:0"}});
    probe.Over("9:0", {{"sda1", "8:1"}, {"md0", "9:0"}});
    probe.Partition("8:1", "8:0");
    probe.Disk("8:0", false);
    // Two branches lead to the flash disk 8:0, yet one finding is expected.
    EXPECT_EQ(Describe(CheckFolderStorage(kFolder, probe)), "Flash xfs");
    // A loose upper bound, not the exact count: it leaves room for other ways of reading the same
    // few devices.
    EXPECT_LT(probe.sysLooks, 40);
}

// FAT and exFAT in the kernel and every FUSE mount are known by their type
// or, where it cannot be read, their magic; no other file system is taken
// for them.
TEST(StorageCheck, KnowsTheFileSystemsThatNumberFilesAnew) {
    struct Identity {
        std::uint32_t magic;
        const char* type;
        bool renumbers;
    };
    // Entries with an empty type test the magic alone, in both directions: kExt4 without a name
    // must still give false. The ntfs3 entry keeps the kernel's own driver apart from
    // "fuseblk.ntfs".
    for (const Identity& c :
         {Identity{0x4D44, "vfat", true}, Identity{0x4D44, "msdos", true}, Identity{0x4D44, "", true},
          Identity{0x2011BAB0, "exfat", true}, Identity{0x2011BAB0, "", true}, Identity{0x65735546, "fuseblk", true},
          Identity{0x65735546, "fuseblk.exfat", true}, Identity{0x65735546, "fuseblk.ntfs", true},
          Identity{0x65735546, "fuse.exfat", true}, Identity{0x65735546, "", true}, Identity{kExt4, "ext4", false},
          Identity{kExt4, "", false}, Identity{0x58465342, "xfs", false}, Identity{0x65735546, "fuse.sshfs", true},
          Identity{0x65735546, "fuse", true}, Identity{0x65735546, "fuse.bindfs", true},
          Identity{0x7366746E, "ntfs3", false}, Identity{0x01021994, "tmpfs", false}}) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.magic));
        EXPECT_EQ(RenumbersInodes({c.magic, c.type, 0}), c.renumbers);
    }
}

// Real file systems, mounted for the test.
class RealStorage : public testing::Test {
protected:
    // Needs a mount that succeeded. The descriptor stays open until the check returns, as the
    // check works from it. EXPECT is used because gtest's ASSERT macros need a function returning
    // void.
    std::vector<StorageFinding> CheckMounted() {
        const int fd = ::open(mount_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        std::vector<StorageFinding> findings = CheckFolderStorage(fd, RealStorageProbe());
        ::close(fd);
        return findings;
    }

    test::MountedFolder mount_;
};

TEST_F(RealStorage, TmpfsIsMemory) {
    if (!mount_.Mount("purgix-test", "tmpfs", "size=1m")) GTEST_SKIP() << mount_.refusal();
    EXPECT_EQ(Describe(CheckMounted()), "Memory tmpfs");
}

TEST_F(RealStorage, BtrfsImageIsCopyOnWrite) {
    // The whole text is compared, so a Flash finding beside this one would fail the test, whatever
    // disk the image lies on.
    if (!mount_.MountImage("mkfs.btrfs -q", "btrfs")) GTEST_SKIP() << mount_.refusal();
    EXPECT_EQ(Describe(CheckMounted()), "CopyOnWrite btrfs");
}

// The image lies on this machine's disk; the finding is only for a flash disk.
TEST_F(RealStorage, Ext4ImageFollowsTheDiskOfItsBackingFile) {
    if (!mount_.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << mount_.refusal();
    struct stat st {};
    // Taken from the folder that holds the image file, not from the mount point, whose device
    // would be the loop device.
    ASSERT_EQ(::stat(mount_.folder().path().c_str(), &st), 0);
    const std::string block =
        "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // Read without the probe, so the expected answer does not depend on the code under test. A
    // whole disk has its own queue folder; a partition's is in its parent.
    std::string disk = test::ReadFile(block + "/queue/rotational");
    if (disk.empty()) disk = test::ReadFile(block + "/../queue/rotational");  // a partition
    // Without a clear flag at either path there is no answer to compare with, so the test skips
    // instead of failing on such a machine.
    if (disk != "1\n" && disk != "0\n") GTEST_SKIP() << "the build folder is not on a plain disk or partition";
    EXPECT_EQ(Describe(CheckMounted()), disk == "1\n" ? "" : "Flash ext4");

    // What the check read on the way: the mount's own name and device, and
    // the loop device's backing file.
    const int fd = ::open(mount_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::optional<FileSystemIdentity> fs = RealStorageProbe().IdentifyDescriptor(fd);
    ::close(fd);
    ASSERT_TRUE(fs);
    EXPECT_EQ(fs->typeName, "ext4");
    EXPECT_EQ(fs->magic, kExt4);
    EXPECT_EQ(major(fs->device), 7u);  // a loop device
    // The minor number picks the loop device this mount uses. The path is made canonical because
    // the kernel reports it with symbolic links resolved.
    EXPECT_EQ(
        RealStorageProbe().ReadSysFile("/sys/dev/block/7:" + std::to_string(minor(fs->device)) + "/loop/backing_file"),
        std::filesystem::canonical(mount_.folder() / "image").string());
    const std::optional<FileSystemIdentity> backing = RealStorageProbe().IdentifyFile(mount_.folder() / "image");
    ASSERT_TRUE(backing);
    // The probe's device for the image must be the one the expected flag was looked up for above.
    EXPECT_EQ(backing->device, st.st_dev);
}

}  // namespace
}  // namespace purgix
