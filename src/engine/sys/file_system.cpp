/*
 * Carries out the engine's file operations as Linux system calls and reports failures as errno
 * values, 0 meaning success. Once asks an optional interruption hook before making a call, and
 * Retried repeats Once while it answers EINTR; for rename, link and unlink the folder is looked at
 * between tries instead. A descriptor opened for a caller is held in a local UniqueFd and moved
 * out at the end, so an early return closes it. Regular files are opened by comparing a look at
 * the name with a look at the descriptor. The hook, set at construction, is the only state the
 * file system object keeps.
 */
#include "engine/sys/file_system.h"

#include <fcntl.h>
#include <stdio.h>        // renameat2, RENAME_NOREPLACE
#include <linux/fs.h>     // FITRIM, FS_IOC_FIEMAP, FS_IOC_GETFLAGS, FS_INLINE_DATA_FL
#include <linux/magic.h>  // XFS_SUPER_MAGIC
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>  // fstatfs
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/sys/extent_map.h"
#include "engine/sys/interrupted_calls.h"
#include "engine/sys/storage_check.h"
#include "posix/helper_protocol.h"

namespace purgix {

// The descriptor held so far is closed before the other one is taken over, and its close error is
// dropped. Without the self check, Reset would close the very descriptor being moved and leave the
// object empty.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

// Leaves -1 behind, so the destructor closes nothing; from here on the caller must close the
// returned number.
int UniqueFd::Release() { return std::exchange(fd_, -1); }

// fd_ becomes -1 before close runs, so a second Reset, or the destructor after it, finds nothing
// to close and cannot hit a number the system has since given to another file.
SysError UniqueFd::Reset() {
    if (fd_ < 0) return 0;
    // Linux releases the descriptor even when close reports an error, so it
    // must not be retried.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
}

// "/tmp/a" has its last slash at 4 and gives "/tmp"; "/a" has it at 0, where an empty prefix would
// no longer mean the root, so "/" is returned.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// "/tmp/a" gives "a", and a path that ends in a slash gives an empty name. OpenExt4Reserve also
// uses this to take the device name off a link target.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// For calls that return 0 on success. The call has to be the argument itself or come right before,
// as any other call in between could change errno.
SysError ErrnoOf(int result) { return result == 0 ? 0 : errno; }

// Fills what fstat can tell. mountRoot keeps its default of false here, since struct stat has no
// field for it.
FileStatus StatusOf(const struct stat& st) {
    FileStatus status;
    status.kind = KindOfMode(st.st_mode);
    status.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    status.length = static_cast<std::uint64_t>(st.st_size);
    // st_blocks counts units of 512 bytes whatever the file system's block size is: 8 blocks are
    // 4096 bytes.
    status.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    status.links = static_cast<std::uint64_t>(st.st_nlink);
    status.ownerWritable = (st.st_mode & S_IWUSR) != 0;
    status.sticky = (st.st_mode & S_ISVTX) != 0;
    // The seconds are widened to 64 bits before the multiplication, so a narrower time_t cannot
    // overflow. 2 seconds and 5 nanoseconds become 2000000005.
    status.modified = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    status.changed = std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
    return status;
}

// The mount id is asked for along with the basic fields because IsMountRoot compares it when the
// kernel does not report the mount root attribute.
constexpr unsigned kStatxWanted = STATX_BASIC_STATS | STATX_MNT_ID;

// The same conversion as for struct stat, field by field, so that a status from StatAt can be
// compared with one from StatOpen.
FileStatus StatusOf(const struct statx& sx) {
    FileStatus status;
    status.kind = KindOfMode(sx.stx_mode);
    // statx gives the device as two numbers; makedev joins them into the form st_dev has, without
    // which the ids from the two kinds of look would never compare equal.
    status.id = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    status.length = sx.stx_size;
    status.allocated = sx.stx_blocks * 512;
    status.links = sx.stx_nlink;
    status.ownerWritable = (sx.stx_mode & S_IWUSR) != 0;
    status.sticky = (sx.stx_mode & S_ISVTX) != 0;
    status.modified = std::int64_t{sx.stx_mtime.tv_sec} * 1'000'000'000 + sx.stx_mtime.tv_nsec;
    status.changed = std::int64_t{sx.stx_ctime.tv_sec} * 1'000'000'000 + sx.stx_ctime.tv_nsec;
    return status;
}

// Tells a link apart from the other kinds that are not regular files, as callers are promised
// ELOOP for a link and EINVAL for the rest.
SysError KindError(FileKind kind) { return kind == FileKind::Link ? ELOOP : EINVAL; }

class PosixFileSystem final : public FileSystem {
public:
    // With the default empty function no interruption is simulated, and Once goes straight to the
    // system call.
    explicit PosixFileSystem(InterruptionOf interruption = {}) : interruption_(std::move(interruption)) {}

    SysError OpenFolder(const std::string& path, UniqueFd& folder) override {
        // The new descriptor stays in a local until it is known to be valid, so on failure the
        // caller's folder keeps what it held before.
        UniqueFd opened(
            Retried(SystemCall::Open, [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
        if (!opened.valid()) return errno;
        folder = std::move(opened);
        return 0;
    }

    SysError ListFolder(int folder, std::vector<FolderEntry>& entries) override {
        if (!interruption_) return ReadDirectory(folder, entries);
        // The reader takes a yes or no, so an interruption before the call and one after it look
        // the same to a listing.
        return ReadDirectory(folder, entries,
                             [this] { return interruption_(SystemCall::ListRead) != Interruption::None; });
    }

    SysError StatAt(int folder, const std::string& name, FileStatus& status) override {
        struct statx sx {};
        // Asked of the server itself on FUSE and network file systems, not
        // of what this machine cached (local file systems ignore the flag).
        if (Retried(SystemCall::Look, [&] {
                return ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_FORCE_SYNC,
                               kStatxWanted, &sx);
            }) != 0)
            return errno;
        status = StatusOf(sx);
        // Set after the conversion because it depends on the folder too: the name's mount may have
        // to be compared with the folder's.
        status.mountRoot = IsMountRoot(folder, sx);
        return 0;
    }

    SysError StatOpen(int fd, FileStatus& status) override {
        struct stat st {};
        if (Retried(SystemCall::Look, [&] { return ::fstat(fd, &st); }) != 0) return errno;
        status = StatusOf(st);
        return 0;
    }

    bool InodeNumbersLast(int folder) override {
        const std::optional<FileSystemIdentity> fs = RealStorageProbe().IdentifyDescriptor(folder);
        // A file system that cannot be identified is taken to keep its inode numbers.
        return !fs || !RenumbersInodes(*fs);
    }

    SysError OpenRegularForUpdate(int folder, const std::string& name, UniqueFd& fd, FileStatus& status) override {
        return OpenChecked(folder, name, O_RDWR, fd, status);
    }

    SysError OpenRegularForReading(int folder, const std::string& name, UniqueFd& fd, FileStatus& status) override {
        return OpenChecked(folder, name, O_RDONLY, fd, status);
    }

    SysError ClearReadOnly(int folder, const std::string& name, const FileId& expected) override {
        // Opened for reading only, which a read-only file allows, so that the
        // mode is changed on the very file looked at and never through a link.
        UniqueFd fd;
        FileStatus status;
        if (SysError e = OpenChecked(folder, name, O_RDONLY, fd, status)) return e;
        // The id comes from the opened descriptor, not from a second look at the name, so a file
        // renamed into place since the caller's look is answered with ESTALE and its mode stays as
        // it was.
        if (!(status.id == expected)) return ESTALE;
        if (status.ownerWritable) return 0;
        // FileStatus carries only the owner's write bit, so the full mode is read again from the
        // descriptor before it is changed.
        struct stat st {};
        if (Retried(SystemCall::Look, [&] { return ::fstat(fd.get(), &st); }) != 0) return errno;
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits:
        // 0100444 becomes 0444, and with the owner's write bit 0644.
        return ErrnoOf(Retried(SystemCall::Mode, [&] { return ::fchmod(fd.get(), (st.st_mode & 07777) | S_IWUSR); }));
    }

    // A short write is a success with written below size, so the caller has to go on from offset +
    // written. On failure written is 0.
    SysError WriteAt(int fd, const char* data, std::size_t size, std::uint64_t offset, std::size_t& written) override {
        written = 0;
        const ssize_t n =
            Retried(SystemCall::Write, [&] { return ::pwrite(fd, data, size, static_cast<off_t>(offset)); });
        if (n < 0) return errno;
        written = static_cast<std::size_t>(n);
        return 0;
    }

    SysError StartWriteBack(int fd) override {
        // Offset 0 with length 0 means the whole file, from its start to its end.
        return ErrnoOf(Retried(SystemCall::Commit, [&] { return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }));
    }
    // As in WriteAt, fewer bytes than asked for is still a success; read stays 0 on an error, so
    // the returned value has to be checked before taking 0 as the end of the file.
    SysError ReadAt(int fd, char* data, std::size_t size, std::uint64_t offset, std::size_t& read) override {
        read = 0;
        const ssize_t n =
            Retried(SystemCall::Read, [&] { return ::pread(fd, data, size, static_cast<off_t>(offset)); });
        if (n < 0) return errno;
        read = static_cast<std::size_t>(n);
        return 0;
    }

    SysError SetDirectReads(int fd, bool direct) override {
        // F_SETFL replaces the status flags as a set, so the present ones are fetched first and
        // only O_DIRECT is changed among them.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0) return errno;
        return ErrnoOf(::fcntl(fd, F_SETFL, direct ? flags | O_DIRECT : flags & ~O_DIRECT));
    }

    // posix_fadvise returns the error number itself and does not set errno, so its result is
    // passed on without ErrnoOf.
    SysError DropCachedPages(int fd) override { return ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); }

    // Alternates between the next data and the next hole. With length 10000 and a hole from 4096
    // to 8192, the first round adds [0, 4096), the second finds data at 8192 and the end of the
    // file as its hole, and adds [8192, 10000). The seeks move the descriptor's offset, which
    // ReadAt and WriteAt do not use.
    SysError DataRanges(int fd, std::uint64_t length, std::vector<ByteRange>& ranges) override {
        ranges.clear();
        for (std::uint64_t at = 0; at < length;) {
            const off_t data = ::lseek(fd, static_cast<off_t>(at), SEEK_DATA);
            if (data < 0) {
                if (errno == ENXIO) return 0;  // nothing but a hole from `at` to the end
                if (errno == EINVAL && at == 0) {
                    // The file system has no SEEK_DATA: all of it counts as data.
                    ranges.push_back({0, length});
                    return 0;
                }
                return errno;
            }
            const auto begin = static_cast<std::uint64_t>(data);
            // The file may reach beyond the length asked about; data that starts past it is not
            // reported.
            if (begin >= length) return 0;
            const off_t hole = ::lseek(fd, data, SEEK_HOLE);
            if (hole < 0) return errno;
            // Cut at length for the same reason: a hole found at 12288 with length 10000 ends the
            // range at 10000.
            const std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), length);
            if (end <= begin) return EIO;  // no progress: never spin
            ranges.push_back({begin, end});
            at = end;
        }
        return 0;
    }

    SysError PunchHole(int fd, const ByteRange& range) override {
        // fallocate refuses a length of 0 with EINVAL, so an empty range is answered here as done.
        if (range.size() == 0) return 0;
        return ErrnoOf(Retried(SystemCall::Space, [&] {
            return ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(range.begin),
                               static_cast<off_t>(range.size()));
        }));
    }

    SysError FreeSpace(int fd, std::uint64_t& bytes, std::uint64_t& blockSize) override {
        struct statfs where {};
        if (Retried(SystemCall::Space, [&] { return ::fstatfs(fd, &where); }) != 0) return errno;
        blockSize = static_cast<std::uint64_t>(where.f_bsize);
        // f_bavail counts fragments of f_frsize bytes, and f_bsize stands in where that is 0. 1000
        // available fragments of 4096 bytes are 4096000 bytes. Blocks reserved for root are not in
        // this count.
        bytes = static_cast<std::uint64_t>(where.f_bavail) *
                static_cast<std::uint64_t>(where.f_frsize ? where.f_frsize : where.f_bsize);
        return 0;
    }

    SysError SyncData(int fd) override {
        return ErrnoOf(Retried(SystemCall::Commit, [&] { return ::fdatasync(fd); }));
    }
    SysError SyncFileSystem(int fd) override {
        return ErrnoOf(Retried(SystemCall::Commit, [&] { return ::syncfs(fd); }));
    }
    CommitScope CommitScopeOf(int fd) override {
        const std::optional<FileSystemIdentity> fs = RealStorageProbe().IdentifyDescriptor(fd);
        // An unidentified file system gets EachFile. The qualified name is needed because this
        // method hides the free function of the same name.
        return fs ? purgix::CommitScopeOf(*fs) : CommitScope::EachFile;
    }

    SysError RenameNoReplace(int folder, const std::string& from, const std::string& to) override {
        // Made with Once, not Retried, since repeating a rename that has taken effect gives a
        // different answer; the loop below decides whether a repeat is due.
        int result = Once(SystemCall::Rename,
                          [&] { return ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE); });
        while (result != 0 && errno == EINTR) {
            // The interrupted rename may have been made: then `from` is gone
            // and `to` holds it, and a second one would answer ENOENT. The
            // held folder tells, not the answer.
            if (Look(folder, from) == ENOENT) return Look(folder, to) == 0 ? 0 : ENOENT;
            result = Once(SystemCall::Rename,
                          [&] { return ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE); });
        }
        if (result == 0) return 0;
        // These three errors say that the flag is not supported and lead on to the hard link. Any
        // other, such as EEXIST for a taken name, is the final answer.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        // The file system cannot rename without replacing. A hard link fails
        // when the new name exists, so link-then-unlink never replaces.
        if (const SysError linked = LinkNoReplace(folder, from, to); linked == 0) {
            // The file has both names at this point. If the old one cannot be removed, the new one
            // is taken away again and the first error is reported, not that of the clean-up.
            const SysError error = Unlink(folder, from);
            if (error == 0) return 0;
            (void)Unlink(folder, to);
            return error;
        } else if (linked == EEXIST) {
            return EEXIST;
        }
        // No hard links either: look first, then rename.
        if (const SysError e = Look(folder, to); e != ENOENT) return e == 0 ? EEXIST : e;
        result = Once(SystemCall::Rename, [&] { return ::renameat(folder, from.c_str(), folder, to.c_str()); });
        while (result != 0 && errno == EINTR) {
            if (Look(folder, from) == ENOENT) return Look(folder, to) == 0 ? 0 : ENOENT;
            result = Once(SystemCall::Rename, [&] { return ::renameat(folder, from.c_str(), folder, to.c_str()); });
        }
        return ErrnoOf(result);
    }

    SysError HoldForRemoval(int folder, const std::string& name, UniqueFd& handle) override {
        UniqueFd opened(
            Retried(SystemCall::Open, [&] { return ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
        if (!opened.valid()) return errno;
        handle = std::move(opened);
        return 0;
    }

    SysError Unlink(int folder, const std::string& name) override {
        // An ENOENT from an uninterrupted call is returned as an error; a missing name counts as
        // removed only after an interrupted try.
        int result = Once(SystemCall::Unlink, [&] { return ::unlinkat(folder, name.c_str(), 0); });
        while (result != 0 && errno == EINTR) {
            // The interrupted unlink may have been made: a second one would
            // answer ENOENT. The held folder tells, not the answer.
            if (Look(folder, name) == ENOENT) return 0;
            result = Once(SystemCall::Unlink, [&] { return ::unlinkat(folder, name.c_str(), 0); });
        }
        return ErrnoOf(result);
    }

    SysError SyncFolder(int folder) override {
        if (const SysError e = ErrnoOf(Retried(SystemCall::Commit, [&] { return ::fsync(folder); }))) return e;
        // A shut-down xfs says a folder's commit succeeded with its changes
        // never written; the commit of the whole file system says it failed.
        // Elsewhere (ext4 refuses the folder's commit itself) it is not made:
        // it would wait for every other program's unwritten data too.
        struct statfs where {};
        // When the file system's type cannot be read, the condition fails and the whole file
        // system is committed, as on xfs.
        if (Retried(SystemCall::Space, [&] { return ::fstatfs(folder, &where); }) == 0 &&
            where.f_type != XFS_SUPER_MAGIC)
            return 0;
        return ErrnoOf(Retried(SystemCall::Commit, [&] { return ::syncfs(folder); }));
    }

    SysError Duplicate(int fd, UniqueFd& copy) override {
        // The system picks the lowest free number from 3 up. Both descriptors share one open file
        // description, so the file offset and flags such as O_DIRECT, changed through one, change
        // for the other.
        UniqueFd opened(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
        if (!opened.valid()) return errno;
        copy = std::move(opened);
        return 0;
    }

    SysError IdentifyFileSystem(int fd, FileSystemIdentity& identity) override {
        const std::optional<FileSystemIdentity> fs = RealStorageProbe().IdentifyDescriptor(fd);
        // The lookup may fail with errno at 0, which would read as success, so EIO takes its
        // place.
        if (!fs) return errno != 0 ? errno : EIO;
        identity = *fs;
        return 0;
    }

    SysError MountOf(int fd, MountEntry& mount) override {
        std::optional<MountEntry> found = purgix::MountOf(fd);
        if (!found) return ENOENT;
        mount = std::move(*found);
        return 0;
    }

    SysError ForEachExtent(int fd, std::uint32_t flags,
                           const std::function<bool(const fiemap_extent&)>& each) override {
        // The walk reads errno when this call fails, so nothing may run between the ioctl and the
        // return of the lambda that could change it.
        return purgix::ForEachExtent(fd, flags, each, [this](int file, fiemap* map) {
            return Retried(SystemCall::Control, [&] { return ::ioctl(file, FS_IOC_FIEMAP, map); });
        });
    }

    SysError EraseJournal(int folder) override {
        // The ioctl takes the address of its flags, so they need a variable of their own.
        __u32 flags = kExt4CheckpointZeroOut;
        return ErrnoOf(Retried(SystemCall::Control, [&] { return ::ioctl(folder, kExt4IocCheckpoint, &flags); }));
    }

    SysError TrimRange(int folder, const ByteRange& range) override {
        // The 0 is the shortest free extent worth trimming, so none is skipped for its size. The
        // kernel writes the number of bytes trimmed back into this structure, where it is dropped.
        fstrim_range trim{range.begin, range.size(), 0};
        return ErrnoOf(Retried(SystemCall::Control, [&] { return ::ioctl(folder, FITRIM, &trim); }));
    }

    SysError OpenWatch(UniqueFd& watch) override {
        UniqueFd opened(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!opened.valid()) return errno;
        watch = std::move(opened);
        return 0;
    }

    SysError AddWatch(int watch, int folder, std::uint32_t events, int& id) override {
        // The folder as held, whatever became of its path.
        const std::string path = "/proc/self/fd/" + std::to_string(folder);
        // For a folder already watched, the system returns the id it has and replaces its event
        // bits, unless events contains IN_MASK_ADD.
        id = ::inotify_add_watch(watch, path.c_str(), events);
        return id < 0 ? errno : 0;
    }

    SysError ReadWatch(int watch, char* buffer, std::size_t size, std::size_t& read) override {
        read = 0;
        // inotify hands out whole events only. A buffer too small for the next one gives EINVAL,
        // which is returned as an error and not as an empty read.
        const ssize_t n = Retried(SystemCall::Watch, [&] { return ::read(watch, buffer, size); });
        if (n < 0) return errno == EAGAIN ? 0 : errno;  // EAGAIN: nothing waits
        read = static_cast<std::size_t>(n);
        return 0;
    }

    void RemoveWatch(int watch, int id) override { (void)::inotify_rm_watch(watch, id); }

    SysError HoldFolder(int at, const std::string& path, UniqueFd& folder, FileStatus& status) override {
        UniqueFd opened(Retried(SystemCall::Open, [&] {
            // Any negative at selects the working folder, not just -1. An absolute path ignores at
            // altogether.
            return ::openat(at < 0 ? AT_FDCWD : at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }));
        if (!opened.valid()) return errno;
        struct stat st {};
        // errno is copied into the result before opened closes on the way out, so that close
        // cannot alter it. Both outputs are still untouched here.
        if (Retried(SystemCall::Look, [&] { return ::fstat(opened.get(), &st); }) != 0) return errno;
        status = StatusOf(st);
        folder = std::move(opened);
        return 0;
    }

    SysError ShownPath(int fd, std::string& path) override {
        char shown[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), shown, sizeof shown);
        if (length < 0) return errno;
        // readlink cuts a long path without saying so and adds no ending zero. A completely filled
        // buffer may therefore be a cut path and is refused, so 4095 bytes is the longest path
        // returned.
        if (static_cast<std::size_t>(length) >= sizeof shown) return ENAMETOOLONG;
        path.assign(shown, static_cast<std::size_t>(length));
        return 0;
    }

    SysError MayRun(const std::string& path) override {
        // access checks with the real user and group ids, not the effective ones.
        return ErrnoOf(Retried(SystemCall::Look, [&] { return ::access(path.c_str(), X_OK); }));
    }
    SysError RunsAsRoot(const std::string& path, bool& setuidRoot) override {
        struct stat status {};
        if (Retried(SystemCall::Look, [&] { return ::stat(path.c_str(), &status); }) != 0) return errno;
        setuidRoot = status.st_uid == 0 && (status.st_mode & S_ISUID) != 0;
        return 0;
    }
    bool RunsPrivileged() override { return ::geteuid() == 0; }
    // A failed ioctl gives false as well, so a file system without these flags reads as one that
    // does not store data inline.
    bool DataInline(int fd) override {
        int flags = 0;
        return Retried(SystemCall::Control, [&] { return ::ioctl(fd, FS_IOC_GETFLAGS, &flags); }) == 0 &&
               (flags & FS_INLINE_DATA_FL) != 0;
    }

    SysError OpenFolderAt(int folder, const std::string& name, UniqueFd& opened) override {
        UniqueFd held(Retried(SystemCall::Open, [&] {
            return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }));
        if (!held.valid()) {
            // Kept before the look below, which can overwrite errno.
            const SysError error = errno;
            // With O_DIRECTORY a link answers ENOTDIR, as any other non-folder does.
            struct stat st {};
            if (error == ENOTDIR && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                return ELOOP;
            return error;
        }
        opened = std::move(held);
        return 0;
    }

    SysError CreateEmptyFile(int folder, const std::string& name, UniqueFd& file, FileStatus& status) override {
        UniqueFd made(Retried(SystemCall::Open, [&] {
            // O_EXCL together with O_CREAT makes an existing name fail, a link with no target
            // included. The mode 0600, which the umask can only narrow, lets no other user open
            // the file.
            return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }));
        if (!made.valid()) return errno;
        struct stat st {};
        if (Retried(SystemCall::Look, [&] { return ::fstat(made.get(), &st); }) != 0) return errno;
        status = StatusOf(st);
        file = std::move(made);
        return 0;
    }

    SysError OpenFillFile(int folder, const std::string& name, UniqueFd& file) override {
        UniqueFd made(Retried(SystemCall::Open, [&] {
            // With O_TMPFILE, O_EXCL has another meaning: the unnamed file can never be given a
            // name by linking it into a folder later.
            if (name.empty()) return ::openat(folder, ".", O_RDWR | O_TMPFILE | O_EXCL | O_CLOEXEC, 0600);
            return ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }));
        if (!made.valid()) return errno;
        file = std::move(made);
        return 0;
    }

    SysError MakeFolderAt(int folder, const std::string& name) override {
        return ErrnoOf(Once(SystemCall::Open, [&] { return ::mkdirat(folder, name.c_str(), 0700); }));
    }

    SysError RemoveFolderAt(int folder, const std::string& name) override {
        // Not retried: if the interrupted call had removed the folder, a second one would answer
        // ENOENT. An interruption reaches the caller as EINTR.
        return ErrnoOf(Once(SystemCall::Unlink, [&] { return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR); }));
    }

    SysError SpaceOf(int fd, Space& space) override {
        struct statvfs where {};
        if (Retried(SystemCall::Space, [&] { return ::fstatvfs(fd, &where); }) != 0) return errno;
        const std::uint64_t unit = where.f_frsize ? where.f_frsize : where.f_bsize;
        // All three counts are in the same unit. With a unit of 4096, 100 free blocks of which 90
        // are available give 409600 and 368640 bytes; the difference is what is kept back for
        // root.
        space = {static_cast<std::uint64_t>(where.f_blocks) * unit, static_cast<std::uint64_t>(where.f_bfree) * unit,
                 static_cast<std::uint64_t>(where.f_bavail) * unit, unit};
        return 0;
    }

    SysError Ext4Reserve(std::uint64_t device, std::uint64_t& clusters) override {
        UniqueFd file;
        if (const SysError error = OpenExt4Reserve(device, O_RDONLY, file)) return error;
        char text[32] = {};
        // One byte of the zeroed buffer is left unread, so the text always ends in a zero for
        // strtoull, which stops at the newline: "4096\n" gives 4096. An empty read is reported as
        // EIO, not as a reserve of 0.
        const ssize_t got = Retried(SystemCall::Read, [&] { return ::pread(file.get(), text, sizeof text - 1, 0); });
        if (got <= 0) return got < 0 ? errno : EIO;
        clusters = std::strtoull(text, nullptr, 10);
        return 0;
    }

private:
    // One call of `kind`, as interrupted as the hook says: -1 with EINTR
    // when it is, the call made or not.
    template <class Call>
    std::invoke_result_t<Call&> Once(SystemCall kind, Call call) const {
        // The hook is asked once for each try, so under Retried it sees every repeat as a new call
        // of the same kind.
        const Interruption interruption = interruption_ ? interruption_(kind) : Interruption::None;
        decltype(call()) result = -1;
        switch (interruption) {
            // The real result and the errno the system left go back unchanged, a true EINTR among
            // them.
            case Interruption::None: return call();
            case Interruption::BeforeTheCall: break;
            case Interruption::AfterTheCall:
                result = call();
                // A descriptor opened is closed, as an interrupted open holds none.
                if (kind == SystemCall::Open && result >= 0) ::close(static_cast<int>(result));
                break;
        }
        // Set last, because a call made above may have left its own errno. The caller then sees
        // the same -1 and EINTR as from a real signal, whether the call took effect or not.
        errno = EINTR;
        return decltype(result){-1};
    }

    // Calls that a signal may interrupt, and that do the same when made
    // again, are simply made again.
    template <class Call>
    std::invoke_result_t<Call&> Retried(SystemCall kind, Call call) const {
        decltype(call()) result;
        do {
            result = Once(kind, call);
        } while (result < 0 && errno == EINTR);
        return result;
    }

    // ext4 names its folder under /sys by the block device's own name.
    SysError OpenExt4Reserve(std::uint64_t device, int flags, UniqueFd& file) const {
        const std::string block =
            "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
        char target[4096];
        // One byte is held back for the zero written below, since readlink adds none and NameOf
        // needs an ended string.
        const ssize_t size = ::readlink(block.c_str(), target, sizeof target - 1);
        if (size <= 0) return size < 0 ? errno : ENOENT;
        target[size] = 0;
        const std::string path = "/sys/fs/ext4/" + NameOf(target) + "/reserved_clusters";
        file = UniqueFd(Retried(SystemCall::Open, [&] { return ::open(path.c_str(), flags | O_CLOEXEC); }));
        return file.valid() ? 0 : errno;
    }

    // 0 when `name` of `folder` exists (a link is looked at itself), else the errno.
    SysError Look(int folder, const std::string& name) const {
        struct stat st {};
        return ErrnoOf(
            Retried(SystemCall::Look, [&] { return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW); }));
    }

    // Links `to` to the file `from` names, never replacing.
    SysError LinkNoReplace(int folder, const std::string& from, const std::string& to) const {
        // Flag 0 means that a link named by from is itself given the second name, not the file it
        // points at.
        int result = Once(SystemCall::Rename, [&] { return ::linkat(folder, from.c_str(), folder, to.c_str(), 0); });
        while (result != 0 && errno == EINTR) {
            // Made when `to` is the very file `from` is.
            struct stat source {
            }, link{};
            // After an interruption a plain repeat would answer EEXIST for a link this call had
            // made itself. The same device and inode under both names show that it was made;
            // otherwise the link is tried again, and a foreign file at to then gives EEXIST.
            if (Retried(SystemCall::Look,
                        [&] { return ::fstatat(folder, from.c_str(), &source, AT_SYMLINK_NOFOLLOW); }) == 0 &&
                Retried(SystemCall::Look, [&] { return ::fstatat(folder, to.c_str(), &link, AT_SYMLINK_NOFOLLOW); }) ==
                    0 &&
                source.st_dev == link.st_dev && source.st_ino == link.st_ino)
                return 0;
            result = Once(SystemCall::Rename, [&] { return ::linkat(folder, from.c_str(), folder, to.c_str(), 0); });
        }
        return ErrnoOf(result);
    }

    // Whether `name` of `folder`, looked at as `sx`, is a mount point: the
    // system says so, or, where it cannot, the name's mount is not the folder's.
    bool IsMountRoot(int folder, const struct statx& sx) const {
        // The mask tells whether the kernel can report this attribute at all; a clear attribute
        // bit means "no mount point" only when the mask bit is set.
        if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        // Without the attribute and without a mount id there is nothing to compare, and the name
        // counts as an ordinary entry.
        if (!(sx.stx_mask & STATX_MNT_ID)) return false;
        struct statx own {};
        // The empty name with AT_EMPTY_PATH looks at the held folder itself. A folder on mount 30
        // with a name on mount 45 makes the name a mount root; a failed look gives false.
        return Retried(SystemCall::Look, [&] { return ::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &own); }) == 0 &&
               (own.stx_mask & STATX_MNT_ID) && own.stx_mnt_id != sx.stx_mnt_id;
    }

    // Opens `name` of `folder` as a regular file with `flags`, checking that the
    // file opened is the one looked at: a name swapped in between is refused.
    SysError OpenChecked(int folder, const std::string& name, int flags, UniqueFd& fd, FileStatus& status) const {
        struct stat before {};
        if (Retried(SystemCall::Look, [&] { return ::fstatat(folder, name.c_str(), &before, AT_SYMLINK_NOFOLLOW); }) !=
            0)
            return errno;
        // Checked before the open, because opening a device or a pipe can have effects of its own.
        if (!S_ISREG(before.st_mode)) return KindError(KindOfMode(before.st_mode));
        UniqueFd opened(Retried(SystemCall::Open, [&] {
            // The name may change after the look. O_NOFOLLOW then refuses a link, O_NONBLOCK keeps
            // a pipe from holding up the open, and O_NOCTTY keeps a terminal from becoming the
            // controlling one.
            return ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }));
        if (!opened.valid()) return errno;
        struct stat st {};
        if (Retried(SystemCall::Look, [&] { return ::fstat(opened.get(), &st); }) != 0) return errno;
        // The kind is checked again on the descriptor, which from here on is what counts.
        if (!S_ISREG(st.st_mode)) return EINVAL;
        if (st.st_dev != before.st_dev || st.st_ino != before.st_ino) {
            // Where inode numbers do not last, the file may have been numbered
            // anew in between; the open descriptor keeps its number now, so the
            // name must show it, else the name changed.
            struct stat again {};
            if (Retried(SystemCall::Look,
                        [&] { return ::fstatat(folder, name.c_str(), &again, AT_SYMLINK_NOFOLLOW); }) != 0 ||
                again.st_dev != st.st_dev || again.st_ino != st.st_ino)
                return EINVAL;
        }
        // Taken from the descriptor, not from the first look, so the status describes the file
        // handed out. Both outputs are set only once all checks have passed.
        status = StatusOf(st);
        fd = std::move(opened);
        return 0;
    }

    InterruptionOf interruption_;  // none: no call is interrupted but by the system
};

}  // namespace

FileSystem& RealFileSystem() {
    // Built on the first call, which the language makes safe between threads, and shared by all
    // callers. It has no hook, so only real signals interrupt its calls.
    static PosixFileSystem instance;
    return instance;
}

// Makes a separate object that the caller owns. The hook is stored in it and must stay callable
// for as long as the object is used.
std::unique_ptr<FileSystem> InterruptiblePosixFileSystem(InterruptionOf interruption) {
    return std::make_unique<PosixFileSystem>(std::move(interruption));
}

}  // namespace purgix
