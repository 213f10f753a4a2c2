// What a test can do as the user it runs as, and why not where it cannot:
// the system's tools in the sbin folders (mkfs.*), which a person's PATH
// lacks; mounts, which need root; FUSE, which needs /dev/fuse; and the
// unmount of a FUSE file system a person mounted, which only fusermount does.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace purgix::test {

inline bool IsRoot() { return ::geteuid() == 0; }

// `command` for the shell, every part of it with the sbin folders after the PATH.
inline std::string WithSbin(const std::string& command) {
    return "PATH=\"${PATH:-/usr/bin:/bin}:/usr/sbin:/sbin\"; export PATH; " + command;
}

// Whether `program` is found on the PATH or in the sbin folders.
inline bool Installed(const std::string& program) {
    return std::system(WithSbin("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Why `what` ("loop-mounting ext4") failed with `error`: not being root, where
// that is the reason.
inline std::string MountRefusal(const std::string& what, int error) {
    if (!IsRoot() && (error == EPERM || error == EACCES)) return what + " needs root";
    return what + " was refused: " + std::strerror(error);
}

// Empty where this user may open /dev/fuse, else why not.
inline std::string FuseRefusal() {
    if (::access("/dev/fuse", R_OK | W_OK) == 0) return {};
    if (::access("/dev/fuse", F_OK) != 0) return "there is no /dev/fuse (no FUSE in the kernel)";
    return "/dev/fuse is not open to this user (a FUSE mount needs it, or root)";
}

// Unmounts a FUSE mount: directly as root, through fusermount as its user.
inline void UnmountFuse(const std::string& mountPoint) {
    if (::umount(mountPoint.c_str()) == 0) return;
    if (!IsRoot()) {
        const std::string path = "'" + mountPoint + "' 2>/dev/null";
        if (std::system(("fusermount3 -u " + path + " || fusermount -u " + path).c_str()) == 0) return;
    }
    ::umount2(mountPoint.c_str(), MNT_DETACH);
}

}  // namespace purgix::test
