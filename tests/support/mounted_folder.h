// A file system mounted in a temporary folder for one test, always unmounted
// afterwards (mount(8) detaches the loop device it set up). Mounting needs
// root; a test skips with `refusal()` when it is refused.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/temp_folder.h"

namespace purgix::test {

class MountedFolder {
public:
    MountedFolder() = default;
    ~MountedFolder() {
        if (mounted_ && ::umount(mountPoint_.c_str()) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    // Mounts `type` (a file system without a device, as tmpfs) at a fresh folder.
    bool Mount(const std::string& source, const std::string& type, const std::string& options) {
        mountPoint_ = folder_.Folder("mnt");
        if (::mount(source.c_str(), mountPoint_.c_str(), type.c_str(), 0, options.c_str()) != 0) {
            refusal_ = "mounting " + type + " was refused: " + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        return true;
    }

    // Makes a file system with `mkfs` in a 128 MiB image and loop-mounts it.
    bool MountImage(const std::string& mkfs, const std::string& type) {
        const std::string image = folder_ / "image";
        if (std::system(("truncate -s 128M '" + image + "' && " + mkfs + " '" + image + "' >/dev/null 2>&1").c_str()) !=
            0) {
            refusal_ = mkfs + " is not available";
            return false;
        }
        mountPoint_ = folder_.Folder("mnt");
        // mount(8) sets up the loop device and, with autoclear, detaches it at unmount.
        if (std::system(("mount -o loop -t " + type + " '" + image + "' '" + mountPoint_ + "' 2>/dev/null").c_str()) !=
            0) {
            refusal_ = "loop-mounting " + type + " was refused (not root, no loop devices, or no " + type +
                       " in the kernel)";
            return false;
        }
        mounted_ = true;
        return true;
    }

    const std::string& path() const { return mountPoint_; }
    const std::string& refusal() const { return refusal_; }
    // The folder the image and the mount point lie in.
    const TempFolder& folder() const { return folder_; }

private:
    // On the disk the build lies on, not in a temporary folder that may be
    // in memory: a loop device's backing file must be on a real disk.
    TempFolder folder_{PURGIX_BINARY_DIR};
    std::string mountPoint_;
    std::string refusal_;
    bool mounted_ = false;
};

}  // namespace purgix::test
