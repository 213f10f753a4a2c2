// What one commit of a whole file system carries to its device.
//
// syncfs writes every file's data out, but only some file systems also
// flush the device's own write cache on it, and on FUSE and network file
// systems it reaches nothing: the kernel keeps the data it handed to the
// server, and only a file's own commit (fsync) asks the server to keep it.
// The group commit takes one syncfs per pass only where it does the whole
// work.
#pragma once

#include "engine/sys/storage_check.h"

namespace purgix {

enum class CommitScope {
    WholeFileSystem,  // ext2/3/4, xfs, btrfs, f2fs: syncfs writes the data and flushes the device
    NotNeeded,        // tmpfs, ramfs: the data lives in memory, there is no device
    // vfat, msdos, exfat, ntfs3: syncfs writes the data, but the device's
    // cache is flushed only by a file's commit: one after the syncfs.
    WholeThenOneFile,
    EachFile,  // FUSE, network and cluster file systems, and anything unknown
};

// By the type the system names, or by the magic number where no name is known.
CommitScope CommitScopeOf(const FileSystemIdentity& fs);

}  // namespace purgix
