// A real file system that loses writes, for one test: losing_writes_fs.py
// (FUSE, beside this file) mounts a fresh folder at a fresh mount point and
// passes every call through, except that files whose names start with the
// prefix take writes and commits without keeping anything. Always unmounted
// afterwards. A test skips with `refusal()` when it cannot be mounted (no
// python3-fusepy, no /dev/fuse, not root).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/privileges.h"
#include "support/temp_folder.h"

extern char** environ;

namespace purgix::test {

class LosingWritesMount {
public:
    LosingWritesMount() = default;
    ~LosingWritesMount() {
        if (mounted_) UnmountFuse(mountPoint_);
        if (child_ > 0) {
            if (!mounted_) ::kill(child_, SIGTERM);
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
    }
    LosingWritesMount(const LosingWritesMount&) = delete;
    LosingWritesMount& operator=(const LosingWritesMount&) = delete;

    // With `rootParent`, the folder behind the mount is made there (on a
    // loop image, to look at what reached its disk) instead of beside the mount point.
    bool Mount(const std::string& prefix, const std::string& rootParent = {}) {
        const std::string python = "/usr/bin/python3";
        const std::string script = std::string(PURGIX_SOURCE_DIR) + "/tests/support/losing_writes_fs.py";
        if (std::system((python + " -c 'import fusepy' 2>/dev/null").c_str()) != 0) {
            refusal_ = "python3-fusepy is not installed";
            return false;
        }
        if (refusal_ = FuseRefusal(); !refusal_.empty()) return false;
        root_ = rootParent.empty() ? folder_.Folder("root") : rootParent + "/root";
        if (!rootParent.empty() && ::mkdir(root_.c_str(), 0700) != 0) {
            refusal_ = "no folder could be made behind the mount";
            return false;
        }
        mountPoint_ = folder_.Folder("mnt");
        struct stat before {};
        ::stat(mountPoint_.c_str(), &before);
        const char* argv[] = {python.c_str(),      script.c_str(), root_.c_str(),
                              mountPoint_.c_str(), prefix.c_str(), nullptr};
        if (::posix_spawn(&child_, python.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            child_ = -1;
            refusal_ = "the FUSE file system could not be started";
            return false;
        }
        // Mounted once the mount point is another device; the program ends
        // at once when mounting is refused.
        for (int i = 0; i < 400; ++i) {
            struct stat now {};
            if (::stat(mountPoint_.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                mounted_ = true;
                return true;
            }
            int status = 0;
            if (::waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        refusal_ = "mounting the FUSE file system was refused";
        return false;
    }

    const std::string& path() const { return mountPoint_; }
    // The folder behind the mount: what the file system really holds.
    const std::string& root() const { return root_; }
    const std::string& refusal() const { return refusal_; }
    // Unmounts now (the server then ends); true when it was mounted.
    bool Unmount() {
        if (!mounted_) return false;
        UnmountFuse(mountPoint_);
        mounted_ = false;
        return true;
    }

private:
    // On the disk the build lies on, as for loop images.
    TempFolder folder_{PURGIX_BINARY_DIR};
    std::string root_;
    std::string mountPoint_;
    std::string refusal_;
    pid_t child_ = -1;
    bool mounted_ = false;
};

}  // namespace purgix::test
