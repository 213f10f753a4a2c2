// Makes a real file the system refuses to open for writing, whoever asks:
// an immutable file (root may set the flag; ext4, xfs and btrfs keep it).
// A test that runs as an unprivileged user asks the server of
// immutable_flag_service.h, when one was started for it. The flag is taken
// off again when the object goes, so the file can be removed.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/immutable_flag_service.h"

namespace purgix::test {

class ImmutableFile {
public:
    explicit ImmutableFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            made_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
            const bool needsRoot = !made_ && errno == EPERM;
            if (needsRoot) made_ = byServer_ = AskImmutableFlag(FlagRequest::Set, fd_) == 0;
            if (!made_)
                refusal_ = needsRoot ? "making a file immutable needs root (or the tests' flag server)"
                                     : "this file system keeps no immutable flag (ext4, xfs and btrfs do)";
        } else {
            refusal_ = "this file system keeps no file flags";
        }
    }
    ~ImmutableFile() {
        int flags = 0;
        if (made_ && byServer_) {
            AskImmutableFlag(FlagRequest::Clear, fd_);
        } else if (made_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // False when this user or file system cannot make the file immutable.
    bool made() const { return made_; }
    // Why not, when it was not made.
    const std::string& refusal() const { return refusal_; }

private:
    int fd_;
    bool made_ = false;
    bool byServer_ = false;
    std::string refusal_;  // the flag was set by the server, which takes it off too
};

}  // namespace purgix::test
