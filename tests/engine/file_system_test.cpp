#include "engine/file_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "support/faulty_file_system.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::FaultyFileSystem;
using test::FsCall;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

FileSystem& fs = RealFileSystem();

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void MakeSocket(const std::string& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(s);
}

class RealFileSystemTest : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(RealFileSystemTest, OpensOnlyRegularFilesAndNeverThroughALink) {
    WriteFile(dir / "plain", "12345");
    WriteFile(dir / "target", "secret");
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    MakeSocket(dir / "socket");

    UniqueFd fd;
    FileStatus status;
    ASSERT_EQ(fs.OpenRegularForUpdate(dir / "plain", fd, status), 0);
    EXPECT_TRUE(fd.valid());
    EXPECT_EQ(status.length, 5u);

    const std::map<std::string, SysError> refused = {
        {dir / "missing", ENOENT}, {dir / "link", ELOOP},     {dir / "fifo", EINVAL},
        {dir / "folder", EINVAL},  {dir / "socket", EINVAL}, {"/dev/null", EINVAL},
    };
    for (const auto& [path, error] : refused) {
        UniqueFd none;
        EXPECT_EQ(fs.OpenRegularForUpdate(path, none, status), error) << path;
        EXPECT_FALSE(none.valid()) << path;
    }
    EXPECT_EQ(ReadFile(dir / "target"), "secret");
}

TEST_F(RealFileSystemTest, WritesInPlaceAtAnOffset) {
    WriteFile(dir / "f", "abcdef");
    UniqueFd fd;
    FileStatus status;
    ASSERT_EQ(fs.OpenRegularForUpdate(dir / "f", fd, status), 0);
    std::size_t written = 0;
    ASSERT_EQ(fs.WriteAt(fd.get(), "XYZ", 3, 4, written), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(fs.SyncData(fd.get()), 0);
    EXPECT_EQ(fs.SyncFileSystem(fd.get()), 0);
    EXPECT_EQ(fs.Close(fd), 0);
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(ReadFile(dir / "f"), "abcdXYZ");
}

TEST_F(RealFileSystemTest, ClearReadOnlyAddsOnlyTheOwnersWriteBit) {
    WriteFile(dir / "ro", "x");
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0444), 0);
    EXPECT_EQ(fs.ClearReadOnly(dir / "ro"), 0);
    EXPECT_EQ(ModeOf(dir / "ro"), 0644u);

    WriteFile(dir / "odd", "x");
    ASSERT_EQ(::chmod((dir / "odd").c_str(), 0505), 0);
    EXPECT_EQ(fs.ClearReadOnly(dir / "odd"), 0);
    EXPECT_EQ(ModeOf(dir / "odd"), 0705u);

    // A link is not followed: what it points at keeps its bits.
    WriteFile(dir / "pointee", "x");
    ASSERT_EQ(::chmod((dir / "pointee").c_str(), 0400), 0);
    ASSERT_EQ(::symlink((dir / "pointee").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(fs.ClearReadOnly(dir / "link"), ELOOP);
    EXPECT_EQ(ModeOf(dir / "pointee"), 0400u);

    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0400), 0);
    EXPECT_EQ(fs.ClearReadOnly(dir / "fifo"), EINVAL);
    EXPECT_EQ(ModeOf(dir / "fifo"), 0400u);
}

TEST_F(RealFileSystemTest, RenameNeverReplaces) {
    WriteFile(dir / "a", "A");
    WriteFile(dir / "b", "B");
    EXPECT_EQ(fs.RenameNoReplace(dir / "a", dir / "b"), EEXIST);
    EXPECT_EQ(ReadFile(dir / "a"), "A");
    EXPECT_EQ(ReadFile(dir / "b"), "B");

    EXPECT_EQ(fs.RenameNoReplace(dir / "a", dir / "c"), 0);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "c"), "A");
    EXPECT_EQ(fs.RenameNoReplace(dir / "gone", dir / "d"), ENOENT);
}

TEST_F(RealFileSystemTest, UnlinkRemovesALinkNotItsTarget) {
    WriteFile(dir / "pointee", "keep");
    ASSERT_EQ(::symlink((dir / "pointee").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(fs.Unlink(dir / "link"), 0);
    EXPECT_FALSE(Exists(dir / "link"));
    EXPECT_EQ(ReadFile(dir / "pointee"), "keep");
    EXPECT_EQ(fs.Unlink(dir / "link"), ENOENT);
    EXPECT_EQ(fs.SyncFolder(dir.path()), 0);
    EXPECT_EQ(fs.SyncFolder(dir / "pointee"), ENOTDIR);
}

// A held file outlives its last name until the handle closes; a link is
// held itself, and a FIFO is held without being opened (no blocking).
TEST_F(RealFileSystemTest, HoldKeepsARemovedFileUntilClosedAndFollowsNothing) {
    WriteFile(dir / "file", "12345");
    WriteFile(dir / "pointee", "keep");
    ASSERT_EQ(::symlink((dir / "pointee").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    UniqueFd held;
    ASSERT_EQ(fs.HoldForRemoval(dir / "file", held), 0);
    ASSERT_EQ(fs.Unlink(dir / "file"), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(held.get(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_size, 5);
    char byte = 0;
    EXPECT_LT(::read(held.get(), &byte, 1), 0);  // the handle cannot read
    EXPECT_LT(::write(held.get(), "x", 1), 0);   // nor write

    UniqueFd link;
    ASSERT_EQ(fs.HoldForRemoval(dir / "link", link), 0);
    ASSERT_EQ(::fstat(link.get(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    UniqueFd fifo;
    ASSERT_EQ(fs.HoldForRemoval(dir / "fifo", fifo), 0);
    EXPECT_EQ(fs.HoldForRemoval(dir / "missing", held), ENOENT);
    EXPECT_EQ(ReadFile(dir / "pointee"), "keep");
}

TEST_F(RealFileSystemTest, ListingShowsEveryEntryAndOnlyRealFoldersAsFolders) {
    WriteFile(dir / ".hidden", "");
    WriteFile(dir / "file", "");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link-to-sub").c_str()), 0);

    SysError error = -1;
    auto listing = fs.ListFolder(dir.path() + "/", error);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(error, 0);
    std::map<std::string, bool> seen;
    FolderEntry entry;
    while (listing->Next(entry)) seen[entry.name] = entry.isDirectory;
    const std::map<std::string, bool> expected = {
        {".", true}, {"..", true}, {".hidden", false}, {"file", false}, {"sub", true}, {"link-to-sub", false},
    };
    EXPECT_EQ(seen, expected);

    EXPECT_EQ(fs.ListFolder(dir / "missing", error), nullptr);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(RealFileSystemTest, FaultWrapperFailsTheChosenCallOnly) {
    WriteFile(dir / "a", "A");
    WriteFile(dir / "b", "B");
    FaultyFileSystem faulty;
    faulty.Fail(FsCall::Rename, 2, EIO);
    EXPECT_EQ(faulty.RenameNoReplace(dir / "a", dir / "a2"), 0);
    EXPECT_EQ(faulty.RenameNoReplace(dir / "b", dir / "b2"), EIO);
    EXPECT_TRUE(Exists(dir / "b"));
    EXPECT_EQ(faulty.RenameNoReplace(dir / "b", dir / "b2"), 0);
    EXPECT_EQ(faulty.Calls(FsCall::Rename), 3);

    faulty.FailFor(FsCall::Unlink, dir / "a2", EPERM);
    EXPECT_EQ(faulty.Unlink(dir / "a2"), EPERM);
    EXPECT_EQ(faulty.Unlink(dir / "b2"), 0);
    EXPECT_TRUE(Exists(dir / "a2"));
}

}  // namespace
}  // namespace purgix
