// Reads of one block device throttled for this test process, as on a slow
// USB stick or memory card: the cgroup v1 blkio controller where it is
// mounted, else cgroup v2's io.max. The process is moved into a cgroup of
// its own and back to where it was at the end. Needs root; a test skips with
// `refusal()` where neither controller can be used.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace purgix::test {

class ThrottledReads {
public:
    ThrottledReads() = default;
    ~ThrottledReads() {
        if (group_.empty()) return;
        Write(home_ + "/cgroup.procs", std::to_string(::getpid()));
        ::rmdir(group_.c_str());
    }
    ThrottledReads(const ThrottledReads&) = delete;
    ThrottledReads& operator=(const ThrottledReads&) = delete;

    // Reads of `device` (as st_dev gives it) by this process go at
    // `bytesPerSecond` at most from now on.
    bool Start(std::uint64_t device, std::uint64_t bytesPerSecond) {
        const std::string name = "purgix-test-" + std::to_string(::getpid());
        const std::string numbers = std::to_string(major(device)) + ":" + std::to_string(minor(device));
        const std::string v1 = "/sys/fs/cgroup/blkio";
        if (Exists(v1 + "/blkio.throttle.read_bps_device")) {
            return Enter(v1, v1 + "/" + name, "blkio.throttle.read_bps_device",
                         numbers + " " + std::to_string(bytesPerSecond));
        }
        const std::string v2 = "/sys/fs/cgroup";
        if (Exists(v2 + "/cgroup.subtree_control") && Write(v2 + "/cgroup.subtree_control", "+io"))
            return Enter(v2, v2 + "/" + name, "io.max", numbers + " rbps=" + std::to_string(bytesPerSecond));
        refusal_ = "neither cgroup v1 blkio nor cgroup v2 io can throttle reads here";
        return false;
    }

    const std::string& refusal() const { return refusal_; }

private:
    static bool Exists(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
    static bool Write(const std::string& path, const std::string& text) {
        std::ofstream out(path);
        out << text << std::flush;
        return static_cast<bool>(out);
    }

    bool Enter(const std::string& root, const std::string& group, const std::string& limitFile,
               const std::string& limit) {
        if (::mkdir(group.c_str(), 0755) != 0) {
            refusal_ = "no cgroup could be made under " + root;
            return false;
        }
        group_ = group;
        home_ = root;
        if (!Write(group + "/" + limitFile, limit) || !Write(group + "/cgroup.procs", std::to_string(::getpid()))) {
            refusal_ = "the cgroup under " + root + " refused the throttle";
            return false;
        }
        return true;
    }

    std::string group_;  // made here, removed at the end
    std::string home_;   // where the process goes back to
    std::string refusal_;
};

}  // namespace purgix::test
