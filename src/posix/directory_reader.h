// Reads the entries of one folder straight from the file system, so that every
// name keeps its exact bytes. Used by the job's folder walk and by the folder
// browser alike. No toolkit.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace purgix {

// errno value of a call; 0 when it succeeded.
using SysError = int;

// What an entry is, without following a symbolic link.
enum class EntryKind { Directory, Regular, Link, Other };

// What a file's mode (st_mode) says it is.
EntryKind KindOfMode(mode_t mode);

struct DirectoryEntry {
    std::string name;  // bytes as stored
    EntryKind kind = EntryKind::Other;
};

// Every entry of the folder at `path`, "." and ".." included, in directory
// order. Returns 0, or the errno of the open or of a read that failed part
// way (then `entries` holds what was read before). A read a signal
// interrupted (EINTR) is made again.
SysError ReadDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// The same for a folder held open as `folderFd`, which stays open and whose
// own position is not moved: the listing reads through a duplicate, from
// the first entry. `interrupted`, asked before each read, makes it answer
// EINTR without reading, as a signal would (tests only).
SysError ReadDirectory(int folderFd, std::vector<DirectoryEntry>& entries,
                       const std::function<bool()>& interrupted = {});

}  // namespace purgix
