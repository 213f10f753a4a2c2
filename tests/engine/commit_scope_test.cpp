#include "engine/sys/commit_scope.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/api/shred_job.h"
#include "support/losing_writes_mount.h"
#include "support/mounted_folder.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::LosingWritesMount;
using test::MountedFolder;
using test::ReadFile;
using test::ScriptedHost;
using test::WriteFile;

TEST(CommitScope, OneSyncfsOnlyWhereItCarriesTheDataToTheDevice) {
    struct Case {
        const char* type;
        std::uint32_t magic;
        CommitScope scope;
    };
    // clang-format off
    const Case cases[] = {
        {"ext4",        0xEF53,     CommitScope::WholeFileSystem},
        {"ext2",        0xEF53,     CommitScope::WholeFileSystem},
        {"xfs",         0x58465342, CommitScope::WholeFileSystem},
        {"btrfs",       0x9123683E, CommitScope::WholeFileSystem},
        {"f2fs",        0xF2F52010, CommitScope::WholeFileSystem},
        {"tmpfs",       0x01021994, CommitScope::NotNeeded},
        {"ramfs",       0x858458F6, CommitScope::NotNeeded},
        {"vfat",        0x4D44,     CommitScope::WholeThenOneFile},
        {"exfat",       0x2011BAB0, CommitScope::WholeThenOneFile},
        {"ntfs3",       0x7366746E, CommitScope::WholeThenOneFile},
        {"fuse",        0x65735546, CommitScope::EachFile},
        {"fuseblk",     0x65735546, CommitScope::EachFile},
        {"fuse.sshfs",  0x65735546, CommitScope::EachFile},
        {"fuse.mergerfs", 0x65735546, CommitScope::EachFile},
        {"nfs4",        0x6969,     CommitScope::EachFile},
        {"cifs",        0xFF534D42, CommitScope::EachFile},
        {"smb3",        0xFE534D42, CommitScope::EachFile},
        {"9p",          0x01021997, CommitScope::EachFile},
        {"virtiofs",    0x6A656A63, CommitScope::EachFile},
        {"ceph",        0x00C36400, CommitScope::EachFile},
        {"ecryptfs",    0xF15F,     CommitScope::EachFile},
        {"newfs",       0x12345678, CommitScope::EachFile},
        // Where the name could not be read, the magic number says it.
        {"",            0xEF53,     CommitScope::WholeFileSystem},
        {"",            0x01021994, CommitScope::NotNeeded},
        {"",            0x4D44,     CommitScope::WholeThenOneFile},
        {"",            0x65735546, CommitScope::EachFile},
        {"",            0,          CommitScope::EachFile},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(CommitScopeOf({c.magic, c.type, 0}), c.scope) << c.type << " " << std::hex << c.magic;
}

// How many times `marker` occurs in the file at `path`.
std::size_t Occurrences(const std::string& path, const std::string& marker) {
    const std::string text = ReadFile(path);
    std::size_t count = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) ++count;
    return count;
}

// Small files on an ext4 image, seen through a FUSE file system that passes
// every call on, a commit only when it gets one: after the job, the image
// holds none of their old text, or the files that keep it are named as left.
// A syncfs on the FUSE mount never reaches the server, so the files' data
// would still be in the image's page cache when they are deleted.
TEST(CommitScopeOnFuse, EveryFileIsCommittedThroughTheServer) {
    for (const CommitWay way : {CommitWay::Measured, CommitWay::WholeFileSystem}) {
        MountedFolder image;
        if (!image.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << image.refusal();
        constexpr int kFiles = 200;
        std::size_t markers = 0;
        {
            LosingWritesMount mount;
            if (!mount.Mount("nothing is lost: no name starts so\n", image.path())) GTEST_SKIP() << mount.refusal();
            for (int i = 0; i < kFiles; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "file %03d", i);
                std::string text;
                while (text.size() < 3000) text += "OLD-TEXT-MARKER ";
                text.resize(3000);
                WriteFile(mount.root() + "/" + name, text);
            }
            // The old text is on the image's disk before the job begins.
            ::sync();
            ASSERT_GE(Occurrences(image.image(), "OLD-TEXT-MARKER"), std::size_t{kFiles * 150});

            ScriptedHost host;
            JobOptions options;
            options.groupCommitLimits.way = way;
            testing::internal::CaptureStderr();
            const JobReport report = ShredFolder(host, RealFileSystem(), mount.path(), 10, options);
            const std::string stderrText = testing::internal::GetCapturedStderr();
            EXPECT_EQ(report.ending, JobReport::Ending::Completed) << stderrText;
            EXPECT_EQ(report.filesDestroyed + report.leftAlone.size(), std::size_t{kFiles}) << stderrText;
            for (const LeftAlone& left : report.leftAlone) {
                const std::string name = left.path.substr(left.path.rfind('/') + 1);
                markers += Occurrences(mount.root() + "/" + name, "OLD-TEXT-MARKER");
            }
            ASSERT_TRUE(mount.Unmount());
        }
        // What reached the image's disk; the files still there, named as
        // left, may keep their old text.
        ASSERT_TRUE(image.Remount());
        EXPECT_EQ(Occurrences(image.image(), "OLD-TEXT-MARKER"), markers) << static_cast<int>(way);
    }
}

}  // namespace
}  // namespace purgix
