// The file system as the shredding engine sees it.
//
// Every call the engine makes on files and folders goes through FileSystem,
// so that a test can wrap the real one and fail one chosen call. Results are
// errno values: 0 for success, never an exception. Nothing here follows a
// symbolic link to act on what it points at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace purgix {

// errno value of a call; 0 when it succeeded.
using SysError = int;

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

// What an open file is: its size, and the file system it lies on.
struct FileStatus {
    std::uint64_t length = 0;
    std::uint64_t device = 0;
};

// One entry of a folder listing: its bare name, and whether it is a folder
// itself (never true for a link, whatever the link points at).
struct FolderEntry {
    std::string name;
    bool isDirectory = false;
};

// One open listing of a folder; closed when destroyed.
class FolderListing {
public:
    virtual ~FolderListing() = default;
    // The next entry, "." and ".." included; false after the last one.
    virtual bool Next(FolderEntry& entry) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing regular file for reading and writing, without
    // following a link, without blocking and without creating it. ENOENT when missing; ELOOP for a link; EINVAL for anything
    // that is not a regular file (folder, FIFO, socket, device).
    virtual SysError OpenRegularForUpdate(const std::string& path, UniqueFd& fd, FileStatus& status) = 0;
    // One positional write; `written` is what the system accepted.
    virtual SysError WriteAt(int fd, const char* data, std::size_t size, std::uint64_t offset,
                             std::size_t& written) = 0;
    // Commits the file's data to the device (fdatasync).
    virtual SysError SyncData(int fd) = 0;
    // Commits the whole file system that holds `fd` (syncfs).
    virtual SysError SyncFileSystem(int fd) = 0;
    // Closes the descriptor, reporting what close reported.
    virtual SysError Close(UniqueFd& fd) = 0;

    // Adds the owner's write permission to a regular file, keeping its other
    // bits. A link is never followed; EINVAL for anything not a regular file.
    virtual SysError ClearReadOnly(const std::string& path) = 0;
    // Renames `from` to `to`, failing with EEXIST when `to` exists: never
    // replaces anything.
    virtual SysError RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // Opens a handle on what `path` names that can neither read nor write
    // it (O_PATH; a link is held itself). While the handle is open, removing
    // the last name leaves freeing the file's blocks to the handle's close.
    virtual SysError HoldForRemoval(const std::string& path, UniqueFd& handle) = 0;
    // Removes one name (a link is removed itself, not what it points at).
    virtual SysError Unlink(const std::string& path) = 0;
    // Commits a folder's entries, so that renames and deletions in it last.
    virtual SysError SyncFolder(const std::string& folder) = 0;
    // Lists a folder; null when it cannot be read (`error` says why).
    virtual std::unique_ptr<FolderListing> ListFolder(const std::string& folder,
                                                      SysError& error) = 0;
};

// The file system of the machine, through POSIX calls.
FileSystem& RealFileSystem();

}  // namespace purgix
