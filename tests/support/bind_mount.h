// A folder bind-mounted onto a fresh folder for one test, read-only when
// asked, and always unmounted afterwards. Declare it after the TempFolder
// that holds its mount point, so that it is gone before that folder is
// removed. Mounting needs root; a test skips with `refusal()` otherwise.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/privileges.h"

namespace purgix::test {

class BindMount {
public:
    // Binds `source` onto `mountPoint`, an empty folder that exists.
    BindMount(const std::string& source, const std::string& mountPoint, bool readOnly) : mountPoint_(mountPoint) {
        if (::mount(source.c_str(), mountPoint_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            refusal_ = MountRefusal("a bind mount", errno);
            return;
        }
        mounted_ = true;
        if (readOnly &&
            ::mount(nullptr, mountPoint_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            refusal_ = "read-only remount refused: " + std::string(std::strerror(errno));
            Unmount();
        }
    }
    ~BindMount() { Unmount(); }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& refusal() const { return refusal_; }
    const std::string& path() const { return mountPoint_; }

private:
    void Unmount() {
        if (mounted_ && ::umount(mountPoint_.c_str()) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    std::string mountPoint_;
    std::string refusal_;
    bool mounted_ = false;
};

}  // namespace purgix::test
