// Reads the entries of one folder straight from the file system, so that every
// name keeps its exact bytes. Used by the job's folder walk and by the folder
// browser alike. No toolkit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace purgix {

// What an entry is, without following a symbolic link.
enum class EntryKind { Directory, Regular, Link, Other };

struct DirectoryEntry {
    std::string name;  // bytes as stored
    EntryKind kind = EntryKind::Other;
};

// Every entry of the folder at `path`, "." and ".." included, in directory
// order. Returns 0, or the errno of the open or of a read that failed part
// way (then `entries` holds what was read before).
int ReadDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// The same for a folder held open as `folderFd`, which stays open and whose
// own position is not moved: the listing reads through a duplicate, from
// the first entry.
int ReadDirectory(int folderFd, std::vector<DirectoryEntry>& entries);

// The same, handing each entry to `take` as it is read instead of keeping
// a list: a folder of a million entries is read without a copy of it.
int ReadDirectory(int folderFd, const std::function<void(const char* name, EntryKind kind)>& take);

}  // namespace purgix
