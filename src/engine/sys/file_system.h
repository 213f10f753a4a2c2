// The file system as the shredding engine sees it.
//
// Every call the engine makes on files and folders goes through FileSystem,
// and so do its looks at what holds them (the file system, its mount), its
// controls (FIEMAP, FITRIM, the journal's checkpoint) and its watches
// (inotify), so that a test can wrap the real one and fail, delay or
// interrupt one chosen call. The real one makes again every call a signal
// interrupted (EINTR). Results are
// errno values: 0 for success, never an exception. Files are reached by name
// relative to a folder the job holds open, so nothing that happens to the
// folder's path afterwards can redirect the job; nothing here follows a
// symbolic link to act on what it points at.
#pragma once

#include <linux/fiemap.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/byte_range.h"
#include "engine/sys/commit_scope.h"
#include "engine/sys/mount_entry.h"
#include "engine/sys/storage_check.h"
#include "posix/directory_reader.h"

namespace purgix {

// What direct reads are aligned to: the largest logical block of the
// devices in use, and a multiple of every smaller one.
inline constexpr std::size_t kDirectAlignment = 4096;

// Owns one open descriptor; closes it when destroyed.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int Release();
    // Closes the descriptor now; the errno of close, 0 when none was open.
    SysError Reset();

private:
    int fd_ = -1;
};

// Which file a name holds: the same device and inode are the same file,
// whatever it is called.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// What a name is, as the folder reader tells it: a link is a link.
using FileKind = EntryKind;

// What a name or an open file is.
struct FileStatus {
    FileKind kind = FileKind::Other;
    FileId id;
    std::uint64_t length = 0;
    // Bytes of storage its blocks take (st_blocks): fewer than its length
    // where it has holes.
    std::uint64_t allocated = 0;
    std::uint64_t links = 1;  // names the file has
    bool ownerWritable = true;
    // A folder whose names only their owners may remove (S_ISVTX), as a
    // trash shared by all users is.
    bool sticky = false;
    // Last change of the file's data, in nanoseconds since the epoch.
    std::int64_t modified = 0;
    // Last change of the file's data or attributes (its change time), in
    // nanoseconds since the epoch: no program can set it back.
    std::int64_t changed = 0;
    // The name is where another file system, or a bind mount of a file, is
    // mounted: what it shows is not an entry of its folder.
    bool mountRoot = false;
};

// One entry of a folder listing: its bare name and what it is (a link is a
// link, whatever it points at).
using FolderEntry = DirectoryEntry;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens the folder at `path` to hold it (links in the path are followed,
    // as the person chose it). ENOTDIR when it is no folder.
    [[nodiscard]] virtual SysError OpenFolder(const std::string& path, UniqueFd& folder) = 0;
    // Every entry of the held folder, "." and ".." included, from the first.
    // A listing that fails part way returns its error.
    [[nodiscard]] virtual SysError ListFolder(int folder, std::vector<FolderEntry>& entries) = 0;
    // What `name` in the held folder is, without following a link.
    [[nodiscard]] virtual SysError StatAt(int folder, const std::string& name, FileStatus& status) = 0;
    // What the open file `fd` is now (its length at this moment).
    [[nodiscard]] virtual SysError StatOpen(int fd, FileStatus& status) = 0;
    // False where the file system numbers a file anew once it leaves the
    // kernel's cache (FAT, exFAT, and every FUSE file system):
    // there a file keeps its inode number only while a descriptor holds it.
    [[nodiscard]] virtual bool InodeNumbersLast(int folder) = 0;

    // Opens regular file `name` of the held folder for reading and writing,
    // without following a link, without blocking and without creating it.
    // ENOENT when missing; ELOOP for a link; EINVAL for anything that is not
    // a regular file, also when the name changed between look and open.
    [[nodiscard]] virtual SysError OpenRegularForUpdate(int folder, const std::string& name, UniqueFd& fd,
                                                        FileStatus& status) = 0;
    // Opens regular file `name` of the held folder for reading only, as
    // OpenRegularForUpdate opens it: to look at it before anything is
    // written, or to read it back (closing it is no sign of a write).
    [[nodiscard]] virtual SysError OpenRegularForReading(int folder, const std::string& name, UniqueFd& fd,
                                                         FileStatus& status) = 0;
    // Adds the owner's write permission to `name` of the held folder, keeping
    // its other bits, only while the name holds the file `expected`: ESTALE
    // when it holds another. Works through an opened descriptor (fchmod).
    [[nodiscard]] virtual SysError ClearReadOnly(int folder, const std::string& name, const FileId& expected) = 0;
    // One positional write; `written` is what the system accepted.
    [[nodiscard]] virtual SysError WriteAt(int fd, const char* data, std::size_t size, std::uint64_t offset,
                                           std::size_t& written) = 0;
    // Starts writing the file's data to the device without waiting for it
    // (sync_file_range); a failure shows at the commit that follows.
    [[nodiscard]] virtual SysError StartWriteBack(int fd) = 0;
    // One positional read; `read` is what the system gave, 0 at the end.
    [[nodiscard]] virtual SysError ReadAt(int fd, char* data, std::size_t size, std::uint64_t offset,
                                          std::size_t& read) = 0;
    // Makes the reads of `fd` come from the device past the page cache
    // (O_DIRECT), or through it again; direct reads need buffers, offsets and
    // sizes aligned to kDirectAlignment. EINVAL where the file system does
    // not read directly.
    [[nodiscard]] virtual SysError SetDirectReads(int fd, bool direct) = 0;
    // Drops the file's pages from the page cache, so that the next reads
    // fetch them from the device; only pages already committed can go.
    [[nodiscard]] virtual SysError DropCachedPages(int fd) = 0;
    // The parts of [0, `length`) of the open file that hold data, in order,
    // as the file system tells them (SEEK_DATA, SEEK_HOLE); where it cannot
    // tell holes, the whole length.
    [[nodiscard]] virtual SysError DataRanges(int fd, std::uint64_t length, std::vector<ByteRange>& ranges) = 0;
    // Gives back the blocks of `range` of the open file, keeping its length
    // (fallocate PUNCH_HOLE): the range reads as zeros from then on.
    [[nodiscard]] virtual SysError PunchHole(int fd, const ByteRange& range) = 0;
    // Bytes free for an ordinary program on the file system holding `fd`,
    // and its block size.
    [[nodiscard]] virtual SysError FreeSpace(int fd, std::uint64_t& bytes, std::uint64_t& blockSize) = 0;
    // Commits the file's data to the device (fdatasync).
    [[nodiscard]] virtual SysError SyncData(int fd) = 0;
    // Commits the whole file system that holds `fd` (syncfs).
    [[nodiscard]] virtual SysError SyncFileSystem(int fd) = 0;
    // What committing the whole file system that holds `fd` carries to its device.
    [[nodiscard]] virtual CommitScope CommitScopeOf(int fd) = 0;

    // Renames `from` to `to`, both in the held folder, failing with EEXIST
    // when `to` exists: never replaces anything.
    [[nodiscard]] virtual SysError RenameNoReplace(int folder, const std::string& from, const std::string& to) = 0;
    // Opens a handle on what `name` of the held folder is that can neither
    // read nor write it (O_PATH; a link is held itself). While the handle is
    // open, removing the last name leaves freeing the file's blocks to the
    // handle's close, and the file keeps its inode number.
    [[nodiscard]] virtual SysError HoldForRemoval(int folder, const std::string& name, UniqueFd& handle) = 0;
    // Removes one name of the held folder (a link itself, never a folder).
    [[nodiscard]] virtual SysError Unlink(int folder, const std::string& name) = 0;
    // Commits the held folder's entries, so that renames and deletions last;
    // an error when they may not have reached the disk.
    [[nodiscard]] virtual SysError SyncFolder(int folder) = 0;

    // What holds the files, and the file system's own controls: for the
    // checks before the confirmation, the freed ranges, the journal's erase
    // and the trim once the deletions are committed.
    //
    // A second descriptor of `fd` (above the standard ones, closed on exec).
    [[nodiscard]] virtual SysError Duplicate(int fd, UniqueFd& copy) = 0;
    // The file system that holds `fd`: its magic number, its mount's type
    // and its device.
    [[nodiscard]] virtual SysError IdentifyFileSystem(int fd, FileSystemIdentity& identity) = 0;
    // The mount `fd` lies on, found by its mount id; ENOENT where the mount
    // table does not show it.
    [[nodiscard]] virtual SysError MountOf(int fd, MountEntry& mount) = 0;
    // Calls `each` with every extent of the open file `fd` in order (FIEMAP,
    // asked with `flags`) until `each` returns false or the last is seen.
    [[nodiscard]] virtual SysError ForEachExtent(int fd, std::uint32_t flags,
                                                 const std::function<bool(const fiemap_extent&)>& each) = 0;
    // Commits the journal of the ext4 file system holding `folder` and
    // zeroes it (EXT4_IOC_CHECKPOINT); EPERM without CAP_SYS_ADMIN.
    [[nodiscard]] virtual SysError EraseJournal(int folder) = 0;
    // Tells the device of the file system holding `folder` that the free
    // blocks of `range` (in the file system's addresses) are free (FITRIM);
    // EPERM without CAP_SYS_ADMIN.
    [[nodiscard]] virtual SysError TrimRange(int folder, const ByteRange& range) = 0;

    // Watches of held folders (inotify), for the target watch.
    //
    // A new set of watches, read without blocking.
    [[nodiscard]] virtual SysError OpenWatch(UniqueFd& watch) = 0;
    // Watches the held `folder` for `events` (IN_* bits); `id` names the
    // watch in the events read (one folder held twice has one id).
    [[nodiscard]] virtual SysError AddWatch(int watch, int folder, std::uint32_t events, int& id) = 0;
    // The events waiting, up to `size` bytes; `read` 0 when none waits.
    [[nodiscard]] virtual SysError ReadWatch(int watch, char* buffer, std::size_t size, std::size_t& read) = 0;
    virtual void RemoveWatch(int watch, int id) = 0;

    // The folders no one shreds whole, known before anything is counted.
    //
    // Holds the folder `path` names, relative to the held folder `at` (or to
    // the working folder where `at` is -1), links followed, without reading
    // it (O_PATH): the looks at it need no permission to list it. `status`
    // is what it is.
    [[nodiscard]] virtual SysError HoldFolder(int at, const std::string& path, UniqueFd& folder,
                                              FileStatus& status) = 0;
    // The path the kernel shows for the held `fd` (/proc/self/fd).
    [[nodiscard]] virtual SysError ShownPath(int fd, std::string& path) = 0;

    // The programs the job starts (the elevator before the helper).
    //
    // 0 when this process may run the file at `path` (access X_OK).
    [[nodiscard]] virtual SysError MayRun(const std::string& path) = 0;

    // The places a destroyed file leaves things in (thumbnail caches, the
    // recent-file lists): reached one name at a time, never through a link.
    // Opens folder `name` of the held folder without following a link: ELOOP
    // for a link, ENOTDIR for anything else that is no folder.
    [[nodiscard]] virtual SysError OpenFolderAt(int folder, const std::string& name, UniqueFd& opened) = 0;
    // Makes an empty regular file `name` of the held folder, open for
    // writing, only where no name is (EEXIST otherwise, also for a link):
    // the FAT refill's files.
    [[nodiscard]] virtual SysError CreateEmptyFile(int folder, const std::string& name, UniqueFd& file,
                                                   FileStatus& status) = 0;

    // The free-space job's fill and its own folder.
    //
    // Opens a fill file for reading and writing in the held folder: with no
    // `name`, one that has no name at all (O_TMPFILE: nothing of it is left
    // once it is closed, whatever ends the process), EOPNOTSUPP (or EISDIR)
    // where the file system has none; else a new regular file `name`, only
    // where no name is (EEXIST otherwise).
    [[nodiscard]] virtual SysError OpenFillFile(int folder, const std::string& name, UniqueFd& file) = 0;
    // Makes folder `name` in the held folder, for this user alone; EEXIST
    // where a name is.
    [[nodiscard]] virtual SysError MakeFolderAt(int folder, const std::string& name) = 0;
    // Removes the empty folder `name` of the held folder.
    [[nodiscard]] virtual SysError RemoveFolderAt(int folder, const std::string& name) = 0;
    // The blocks of the file system holding `fd` (statvfs): its size, what is
    // free, what an ordinary program may still take, in bytes.
    struct Space {
        std::uint64_t total = 0;
        std::uint64_t free = 0;       // every free block, root's reserve included
        std::uint64_t available = 0;  // what a user who is not root may take
        std::uint64_t blockSize = 0;
    };
    [[nodiscard]] virtual SysError SpaceOf(int fd, Space& space) = 0;
    // The clusters ext4 keeps on block device `device` for its own metadata,
    // which no write of data may take (/sys/fs/ext4/NAME/reserved_clusters).
    [[nodiscard]] virtual SysError Ext4Reserve(std::uint64_t device, std::uint64_t& clusters) = 0;

    // Whether the helper can be given its rights (the elevator's file).
    //
    // `setuidRoot` whether the file at `path` (links followed) is owned by
    // root with its set-user-id bit: only then can it start the helper as root.
    [[nodiscard]] virtual SysError RunsAsRoot(const std::string& path, bool& setuidRoot) = 0;
    // Whether this process runs as root (its effective user), so needs no helper.
    virtual bool RunsPrivileged() = 0;

    // What a kept journal holds besides the names.
    //
    // Whether the open file's data lies in its inode (ext4's inline_data,
    // FS_INLINE_DATA_FL), which the journal then keeps as it keeps the inode.
    virtual bool DataInline(int fd) = 0;
};

// The file system of the machine, through POSIX calls.
FileSystem& RealFileSystem();

// The folder part of a path, without its last "/" ("." for a bare name, "/"
// for a name in the root), and the name after it.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace purgix
