#include "engine/file_system.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "posix/directory_reader.h"

namespace purgix {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

int UniqueFd::Release() { return std::exchange(fd_, -1); }

SysError UniqueFd::Reset() {
    if (fd_ < 0) return 0;
    // Linux releases the descriptor even when close reports an error, so it
    // must not be retried.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
}

namespace {

SysError ErrnoOf(int result) { return result == 0 ? 0 : errno; }

SysError KindError(mode_t mode) { return S_ISLNK(mode) ? ELOOP : EINVAL; }

// A listing read to its end when it was opened.
class ReadListing final : public FolderListing {
public:
    explicit ReadListing(std::vector<DirectoryEntry> entries) : entries_(std::move(entries)) {}

    bool Next(FolderEntry& entry) override {
        if (next_ == entries_.size()) return false;
        const DirectoryEntry& read = entries_[next_++];
        entry.name = read.name;
        entry.isDirectory = read.kind == EntryKind::Directory;
        return true;
    }

private:
    std::vector<DirectoryEntry> entries_;
    std::size_t next_ = 0;
};

class PosixFileSystem final : public FileSystem {
public:
    SysError OpenRegularForUpdate(const std::string& path, UniqueFd& fd, FileStatus& status) override {
        // Look before opening, so that a device or FIFO is never opened at
        // all; the check after the open catches a name swapped in between.
        struct stat before {};
        if (::lstat(path.c_str(), &before) != 0) return errno;
        if (!S_ISREG(before.st_mode)) return KindError(before.st_mode);
        UniqueFd opened(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!opened.valid()) return errno;
        struct stat st {};
        if (::fstat(opened.get(), &st) != 0) return errno;
        if (!S_ISREG(st.st_mode) || st.st_dev != before.st_dev || st.st_ino != before.st_ino) return EINVAL;
        status.length = static_cast<std::uint64_t>(st.st_size);
        status.device = static_cast<std::uint64_t>(st.st_dev);
        fd = std::move(opened);
        return 0;
    }

    SysError WriteAt(int fd, const char* data, std::size_t size, std::uint64_t offset,
                     std::size_t& written) override {
        written = 0;
        ssize_t n;
        do {
            n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        } while (n < 0 && errno == EINTR);
        if (n < 0) return errno;
        written = static_cast<std::size_t>(n);
        return 0;
    }

    SysError SyncData(int fd) override { return ErrnoOf(::fdatasync(fd)); }
    SysError SyncFileSystem(int fd) override { return ErrnoOf(::syncfs(fd)); }
    SysError Close(UniqueFd& fd) override { return fd.Reset(); }

    SysError ClearReadOnly(const std::string& path) override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno;
        if (!S_ISREG(st.st_mode)) return KindError(st.st_mode);
        if (st.st_mode & S_IWUSR) return 0;
        // AT_SYMLINK_NOFOLLOW: a link swapped in after the look is refused,
        // not followed.
        return ErrnoOf(::fchmodat(AT_FDCWD, path.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW));
    }

    SysError RenameNoReplace(const std::string& from, const std::string& to) override {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        // The file system cannot rename without replacing. A hard link fails
        // when the new name exists, so link-then-unlink never replaces.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            const SysError error = errno;
            ::unlink(to.c_str());
            return error;
        }
        if (errno == EEXIST) return EEXIST;
        // No hard links either: look first, then rename.
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) return EEXIST;
        if (errno != ENOENT) return errno;
        return ErrnoOf(::rename(from.c_str(), to.c_str()));
    }

    SysError HoldForRemoval(const std::string& path, UniqueFd& handle) override {
        UniqueFd opened(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!opened.valid()) return errno;
        handle = std::move(opened);
        return 0;
    }

    SysError Unlink(const std::string& path) override { return ErrnoOf(::unlink(path.c_str())); }

    SysError SyncFolder(const std::string& folder) override {
        UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid()) return errno;
        if (::fsync(fd.get()) != 0) return errno;
        return fd.Reset();
    }

    std::unique_ptr<FolderListing> ListFolder(const std::string& folder, SysError& error) override {
        std::vector<DirectoryEntry> entries;
        error = ReadDirectory(folder, entries);
        // A folder that cannot be opened gives no listing; one whose reading
        // failed part way gives what was read.
        if (error != 0 && entries.empty()) return nullptr;
        error = 0;
        return std::make_unique<ReadListing>(std::move(entries));
    }
};

}  // namespace

FileSystem& RealFileSystem() {
    static PosixFileSystem instance;
    return instance;
}

}  // namespace purgix
