// What a test can do as the user it runs as, and why not where it cannot:
// the system's tools in the sbin folders (mkfs.*), which a person's PATH
// lacks; mounts, which need root; FUSE, which needs /dev/fuse; and the
// unmount of a FUSE file system a person mounted, which only fusermount does.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// Runs `work` in a forked child and gives back the text it returned. What
// the child changes about itself (another user, a mount namespace) goes
// with it.
inline std::string OutputOfAChild(const std::function<std::string()>& work) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string said = work();
        if (::write(pipe[1], said.data(), said.size()) < 0) {}
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char chunk[512];
    for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

// In such a child: root becomes nobody, whom permissions bind as they bind
// a person; anyone else stays who they are. False where that failed.
inline bool BecomeNobodyIfRoot() {
    return !IsRoot() || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

}  // namespace purgix::test
