// The one table of file systems: found by the mount table's type, a FUSE
// server's subtype included, and by the magic number where no name is known.
#include "engine/sys/file_system_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace purgix {
namespace {

TEST(FileSystemKinds, FoundByTypeOrSubtypeAndByMagicWhereNoNameIsKnown) {
    struct Case {
        const char* type;
        std::uint32_t magic;
        const char* row;  // the row found, "" for none
    };
    // clang-format off
    const Case cases[] = {
        {"ext3",         0xEF53,     "ext3"},
        {"",             0xEF53,     "ext2"},     // a shared magic stands for its first row
        {"fuse.sshfs",   0x65735546, "fuse"},
        {"fuseblk.ntfs", 0x65735546, "fuseblk"},
        {"",             0x65735546, "fuse"},
        {"nfs4",         0x6969,     "nfs4"},
        {"ext4.backup",  0xEF53,     ""},         // only FUSE names a subtype
        {"unknownfs",    0xEF53,     ""},         // a name, however unknown, is not overruled by the magic
        {"",             0x12345678, ""},
        {"",             0,          ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FileSystemKind* kind = FileSystemKindOf({c.magic, c.type, 0});
        EXPECT_EQ(kind != nullptr ? std::string(kind->name) : std::string(), c.row) << c.type << " " << c.magic;
    }
}

TEST(FileSystemKinds, JournalsAndTrimsWhereTheyCanBeHad) {
    for (const char* ext : {"ext2", "ext3", "ext4"}) {
        const FileSystemKind* kind = FileSystemKindByName(ext);
        ASSERT_NE(kind, nullptr) << ext;
        EXPECT_EQ(kind->journal, JournalErase::WhereJournaled) << ext << ": its superblock decides";
        EXPECT_TRUE(kind->trimsFreedRanges) << ext;
    }
    EXPECT_EQ(FileSystemKindByName("xfs")->journal, JournalErase::NotOnline);
    EXPECT_TRUE(FileSystemKindByName("xfs")->trimsFreedRanges);
    for (const char* other : {"btrfs", "vfat", "exfat", "tmpfs", "fuse.sshfs", "nfs4", "f2fs"}) {
        const FileSystemKind* kind = FileSystemKindByName(other);
        ASSERT_NE(kind, nullptr) << other;
        const JournalErase expected =
            std::string_view(other) == "btrfs" ? JournalErase::TreeBlocks : JournalErase::None;
        EXPECT_EQ(kind->journal, expected) << other;
        EXPECT_FALSE(kind->trimsFreedRanges) << other << ": its extents are not its device's bytes, or it has none";
    }
}

}  // namespace
}  // namespace purgix
