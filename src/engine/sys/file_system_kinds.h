// One table of the file systems the engine knows, and what each one means to
// a job: where its data may lie beyond the reach of an overwrite (its storage
// kind), what one commit of it carries, whether its journal can be erased,
// whether its freed ranges may be told to the device, whether it shares
// extents and whether it numbers files anew.
//
// A file system is found by the type the mount table names (a FUSE server's
// subtype included: "fuse.sshfs" is a FUSE file system), and by its magic
// number (statfs f_type) where no name is known. Several share a magic
// (ext2, ext3 and ext4; vfat and msdos; fuse and fuseblk): there the first
// row of the magic stands for all of them, and what differs between them is
// read where it decides (whether an ext file system runs a journal).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/api/storage_summary.h"
#include "engine/sys/commit_scope.h"
#include "engine/sys/storage_check.h"

namespace purgix {

enum class JournalErase {
    None,            // no journal of the names
    WhereJournaled,  // ext2/3/4: erasable where the file system runs its journal (has_journal)
    NotOnline,       // xfs: its log keeps the names, and cannot be erased while mounted
    TreeBlocks,      // btrfs: no journal, but its old tree blocks keep the names until written over
};

struct FileSystemKind {
    std::string_view name;  // the mount table's type
    std::uint32_t magic;    // statfs f_type; 0: known by its name only
    // Why an overwrite may not reach the old data; none for an ordinary one.
    std::optional<StorageKind> storage;
    CommitScope scope;
    JournalErase journal;
    // The extents it maps are bytes of its device, the space FITRIM takes.
    bool trimsFreedRanges;
    // A file may share its blocks with another (reflinks, snapshots).
    bool sharesExtents;
    // A file keeps its inode number only while a descriptor holds it.
    bool renumbersInodes;
};

// The row of the file system named `type` in the mount table ("fuse.sshfs"
// and "fuseblk.ntfs" are FUSE's rows); null when it is not in the table.
const FileSystemKind* FileSystemKindByName(std::string_view type);
// The first row of `magic`; null when none has it.
const FileSystemKind* FileSystemKindByMagic(std::uint32_t magic);
// By the name where the mount table gave one, else by the magic.
const FileSystemKind* FileSystemKindOf(const FileSystemIdentity& fs);

// Whether the ext file system on block device `device` runs its journal
// (the superblock's has_journal, as the kernel shows it for a mounted one:
// /proc/fs/jbd2/NAME-INODE lists each journal it runs).
bool RunsJournal(std::uint64_t device);

}  // namespace purgix
