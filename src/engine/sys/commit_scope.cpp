#include "engine/sys/commit_scope.h"

#include <string_view>

namespace purgix {
namespace {

struct KnownScope {
    std::string_view name;
    std::uint32_t magic;  // 0: known by its name only
    CommitScope scope;
};

// clang-format off
constexpr KnownScope kScopes[] = {
    {"ext2",  0xEF53,     CommitScope::WholeFileSystem},
    {"ext3",  0,          CommitScope::WholeFileSystem},
    {"ext4",  0,          CommitScope::WholeFileSystem},
    {"xfs",   0x58465342, CommitScope::WholeFileSystem},
    {"btrfs", 0x9123683E, CommitScope::WholeFileSystem},
    {"f2fs",  0xF2F52010, CommitScope::WholeFileSystem},
    {"tmpfs", 0x01021994, CommitScope::NotNeeded},
    {"ramfs", 0x858458F6, CommitScope::NotNeeded},
    {"vfat",  0x4D44,     CommitScope::WholeThenOneFile},
    {"msdos", 0,          CommitScope::WholeThenOneFile},
    {"exfat", 0x2011BAB0, CommitScope::WholeThenOneFile},
    {"ntfs3", 0,          CommitScope::WholeThenOneFile},
};
// clang-format on

}  // namespace

CommitScope CommitScopeOf(const FileSystemIdentity& fs) {
    // A FUSE mount is named "fuse", "fuseblk" or "fuse.<driver>", whatever
    // the driver serves: none of them is in the table.
    if (!fs.typeName.empty()) {
        for (const KnownScope& known : kScopes)
            if (fs.typeName == known.name) return known.scope;
        return CommitScope::EachFile;
    }
    for (const KnownScope& known : kScopes)
        if (known.magic != 0 && fs.magic == known.magic) return known.scope;
    return CommitScope::EachFile;
}

}  // namespace purgix
