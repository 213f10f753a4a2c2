// Before the confirmation: the room the passes need.
//
// A pass writes a file with holes over its data only, where the file system
// tells where that lies; one that cannot tell (ntfs-3g, FUSE drivers without
// lseek) reports all of it as data, so every pass writes the whole length
// and the holes are filled for good. On a copy-on-write file system a pass
// writes each file's data to new blocks before the old ones are freed. Such
// files are named in the storage warning, and those whose passes need more
// room than their file system has free too.
#pragma once

#include <vector>

#include "engine/job/counted_set.h"
#include "engine/sys/file_system.h"
#include "engine/confirm/storage_warning.h"

namespace purgix {

// Looks at the targets of `set` that had holes at the count, and, where
// `copyOnWrite` says so of their folder, at every target; adds what it
// finds to `summary`.
void CheckRoom(FileSystem& fs, const CountedSet& set, const std::vector<bool>& copyOnWrite, StorageSummary& summary);

}  // namespace purgix
