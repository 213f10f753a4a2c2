// The one folder reader of the program, on real folders: every entry with
// its exact bytes and kind, by path and by descriptor, and the errno of a
// folder that cannot be read.
#include "posix/directory_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace purgix {
namespace {

std::map<std::string, EntryKind> Kinds(const std::vector<DirectoryEntry>& entries) {
    std::map<std::string, EntryKind> kinds;
    for (const DirectoryEntry& entry : entries) kinds[entry.name] = entry.kind;
    return kinds;
}

TEST(DirectoryReader, ListsEveryEntryWithItsBytesAndKindByPathAndByDescriptor) {
    test::TempFolder dir;
    const std::string odd = "caf\xe9 \xff\x01name";  // not UTF-8, with a control byte
    dir.File(odd);
    dir.File(".dot");
    dir.Folder("sub");
    dir.Link("sub", "link");
    dir.Link("nowhere", "dangling");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::map<std::string, EntryKind> expected = {{".", EntryKind::Directory},   {"..", EntryKind::Directory},
                                                       {odd, EntryKind::Regular},     {".dot", EntryKind::Regular},
                                                       {"sub", EntryKind::Directory}, {"link", EntryKind::Link},
                                                       {"dangling", EntryKind::Link}, {"pipe", EntryKind::Other}};

    std::vector<DirectoryEntry> entries = {{"stale", EntryKind::Other}};
    ASSERT_EQ(ReadDirectory(dir.path(), entries), 0);
    EXPECT_EQ(Kinds(entries), expected);
    EXPECT_EQ(entries.size(), expected.size()) << "the earlier contents are dropped";

    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int round = 0; round < 2; ++round) {  // the descriptor's own position is not moved
        ASSERT_EQ(ReadDirectory(fd, entries), 0);
        EXPECT_EQ(Kinds(entries), expected);
    }
    ::close(fd);
}

TEST(DirectoryReader, AFolderThatCannotBeReadGivesItsErrno) {
    test::TempFolder dir;
    const std::string file = dir.File("file");
    std::vector<DirectoryEntry> entries = {{"stale", EntryKind::Other}};
    EXPECT_EQ(ReadDirectory(dir / "missing", entries), ENOENT);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(ReadDirectory(file, entries), ENOTDIR);
    EXPECT_EQ(ReadDirectory(-1, entries), EBADF);
}

}  // namespace
}  // namespace purgix
