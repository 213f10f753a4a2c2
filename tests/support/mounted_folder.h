// A file system mounted in a temporary folder for one test, always unmounted
// afterwards (mount(8) detaches the loop device it set up). Mounting needs
// root (FUSE: /dev/fuse); a test skips with `refusal()`, which says why.
//
// A loop device discards where the file system under its image punches
// holes, as the build's disk does: a job's trim then leaves holes in the
// image where the passes wrote (the job fixture turns the trim off). An
// image in memory (`InMemory`, a ramfs, which punches none) gives a loop
// device that does not discard.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "support/privileges.h"
#include "support/temp_folder.h"

namespace purgix::test {

class MountedFolder {
public:
    MountedFolder() = default;
    ~MountedFolder() {
        Unmount();
        // A cast to void does not quiet the fortified system()'s unused-result warning.
        if (!loopDevice_.empty() && std::system(("losetup -d '" + loopDevice_ + "' 2>/dev/null").c_str()) != 0) {}
        if (!memory_.empty() && ::umount(memory_.c_str()) != 0) ::umount2(memory_.c_str(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    // Mounts `type` (a file system without a device, as tmpfs) at a fresh folder.
    bool Mount(const std::string& source, const std::string& type, const std::string& options) {
        mountPoint_ = folder_.Folder("mnt");
        if (::mount(source.c_str(), mountPoint_.c_str(), type.c_str(), 0, options.c_str()) != 0) {
            refusal_ = MountRefusal("mounting " + type, errno);
            return false;
        }
        mounted_ = true;
        return true;
    }

    // Makes a file system with `mkfs` in a 128 MiB image and loop-mounts it.
    // (xfs wants 300 MiB at least: `size` says how large the image is.)
    bool MountImage(const std::string& mkfs, const std::string& type, const std::string& size = "128M") {
        if (!IsRoot()) {
            refusal_ = "loop-mounting " + type + " needs root";
            return false;
        }
        if (!MakeImage(mkfs, size)) return false;
        type_ = type;
        mountPoint_ = folder_.Folder("mnt");
        return MountAgain();
    }

    // Makes an exFAT image and mounts it through exfat-fuse, as a USB stick
    // is mounted where the kernel has no exFAT driver.
    bool MountExfatThroughFuse(const std::string& size = "128M") {
        if (!IsRoot()) {
            refusal_ = "setting up a loop device for exFAT needs root";
            return false;
        }
        if (!MakeImage("mkfs.exfat", size)) return false;
        FILE* losetup = ::popen(("losetup -f --show '" + image() + "' 2>/dev/null").c_str(), "r");
        char line[256] = {};
        if (losetup != nullptr) {
            if (std::fgets(line, sizeof line, losetup) == nullptr) line[0] = 0;
            ::pclose(losetup);
        }
        loopDevice_ = line;
        while (!loopDevice_.empty() && loopDevice_.back() == '\n') loopDevice_.pop_back();
        if (loopDevice_.empty()) {
            refusal_ = "no loop device could be set up (not root, or no loop devices)";
            return false;
        }
        mountPoint_ = folder_.Folder("mnt");
        if (std::system(("mount.exfat-fuse '" + loopDevice_ + "' '" + mountPoint_ + "' >/dev/null 2>&1").c_str()) !=
            0) {
            refusal_ = Installed("mount.exfat-fuse") ? "mounting exFAT through exfat-fuse was refused (no /dev/fuse)"
                                                     : "exfat-fuse is not installed (scripts/install-deps)";
            return false;
        }
        mounted_ = fuse_ = true;
        return true;
    }

    // The image made next lies in memory, on a ramfs: its loop device does
    // not discard. False where ramfs cannot be mounted.
    bool InMemory() {
        memory_ = folder_.Folder("memory");
        if (::mount("purgix-test", memory_.c_str(), "ramfs", 0, "mode=0700") != 0) {
            refusal_ = MountRefusal("mounting a ramfs", errno);
            memory_.clear();
            return false;
        }
        return true;
    }

    // More options of the image's mounts ("discard").
    void MountOptions(const std::string& options) { options_ = options; }

    // The discard limit of the mounted image's loop device (0: it discards nothing).
    std::uint64_t DiscardMaxBytes() const {
        struct stat status {};
        if (::stat(mountPoint_.c_str(), &status) != 0) return 0;
        std::ifstream limit("/sys/dev/block/" + std::to_string(major(status.st_dev)) + ":" +
                            std::to_string(minor(status.st_dev)) + "/queue/discard_max_bytes");
        std::uint64_t bytes = 0;
        return limit >> bytes ? bytes : 0;
    }

    // Makes a FAT32 image and mounts it through fusefat, as a FAT stick is
    // mounted where the kernel has no vfat driver.
    bool MountFatThroughFuse() {
        refusal_ = FuseRefusal();
        if (refusal_.empty() && !Installed("fusefat")) refusal_ = "fusefat is not installed (scripts/install-deps)";
        if (!refusal_.empty() || !MakeImage("mkfs.vfat -F 32", "64M")) return false;
        mountPoint_ = folder_.Folder("mnt");
        if (std::system(("fusefat -o rw+ '" + image() + "' '" + mountPoint_ + "' >/dev/null 2>&1").c_str()) != 0) {
            refusal_ = "mounting FAT through fusefat was refused";
            return false;
        }
        mounted_ = fuse_ = true;
        return true;
    }

    // Unmounts the image for good: what it then holds is what reached it.
    void Release() { Unmount(); }

    // Unmounts the image and mounts it again: what it then shows is what
    // had reached the disk.
    bool Remount() {
        Unmount();
        return MountAgain();
    }

    std::string image() const { return memory_.empty() ? folder_ / "image" : memory_ + "/image"; }

    const std::string& path() const { return mountPoint_; }
    const std::string& refusal() const { return refusal_; }
    // The folder the image and the mount point lie in.
    const TempFolder& folder() const { return folder_; }

private:
    bool MakeImage(const std::string& mkfs, const std::string& size) {
        const std::string program = mkfs.substr(0, mkfs.find(' '));
        if (!Installed(program)) {
            refusal_ = program + " is not installed (scripts/install-deps)";
            return false;
        }
        if (std::system(
                WithSbin("truncate -s " + size + " '" + image() + "' && " + mkfs + " '" + image() + "' >/dev/null 2>&1")
                    .c_str()) != 0) {
            refusal_ = mkfs + " failed on a " + size + " image";
            return false;
        }
        return true;
    }

    bool MountAgain() {
        // mount(8) sets up the loop device and, with autoclear, detaches it at unmount.
        const std::string options = options_.empty() ? "loop" : "loop," + options_;
        if (std::system(
                ("mount -o " + options + " -t " + type_ + " '" + image() + "' '" + mountPoint_ + "' 2>/dev/null")
                    .c_str()) != 0) {
            refusal_ = "loop-mounting " + type_ + " was refused (not root, no loop devices, or no " + type_ +
                       " in the kernel)";
            return false;
        }
        mounted_ = true;
        return true;
    }

    void Unmount() {
        if (mounted_ && fuse_) UnmountFuse(mountPoint_);
        else if (mounted_ && ::umount(mountPoint_.c_str()) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
    }

    // On the disk the build lies on, not in a temporary folder that may be
    // in memory: a loop device's backing file must be on a real disk.
    TempFolder folder_{PURGIX_BINARY_DIR};
    std::string mountPoint_;
    std::string refusal_;
    std::string type_;
    std::string loopDevice_;  // set up here, for a FUSE driver
    std::string memory_;      // the ramfs the image lies in, if any
    std::string options_;     // more mount options
    bool mounted_ = false;
    bool fuse_ = false;  // mounted by a FUSE driver
};

}  // namespace purgix::test
