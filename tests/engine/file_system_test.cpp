#include "engine/sys/file_system.h"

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

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type bits, which lets callers compare with plain octal permissions.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Binding is what creates the entry in the folder, and the entry stays after the descriptor is
// closed. A failed ASSERT here returns from this helper only; the calling test goes on.
void MakeSocket(const std::string& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below also takes the terminating zero: the path and that one
    // byte must both fit.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(s);
}

class RealFileSystemCalls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fs.OpenFolder(dir.path(), held), 0); }
    int folder() const { return held.get(); }
    // ASSERT cannot be used in a function that returns a value, so a failed lookup is recorded and
    // the id of an unfilled status is returned.
    FileId IdOf(const std::string& name) {
        FileStatus status;
        EXPECT_EQ(fs.StatAt(folder(), name, status), 0) << name;
        return status.id;
    }

    TempFolder dir;
    UniqueFd held;
};

TEST_F(RealFileSystemCalls, OpensOnlyRegularFilesAndNeverThroughALink) {
    WriteFile(dir / "plain", "12345");
    WriteFile(dir / "target", "secret");
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    MakeSocket(dir / "socket");

    UniqueFd fd;
    FileStatus status;
    ASSERT_EQ(fs.OpenRegularForUpdate(folder(), "plain", fd, status), 0);
    EXPECT_TRUE(fd.valid());
    EXPECT_EQ(status.length, 5u);
    EXPECT_EQ(status.id, IdOf("plain"));
    EXPECT_EQ(status.links, 1u);

    const std::map<std::string, SysError> refused = {
        {"missing", ENOENT}, {"link", ELOOP}, {"fifo", EINVAL}, {"folder", EINVAL}, {"socket", EINVAL},
    };
    for (const auto& [name, error] : refused) {
        UniqueFd none;
        EXPECT_EQ(fs.OpenRegularForUpdate(folder(), name, none, status), error) << name;
        EXPECT_FALSE(none.valid()) << name;
    }
    UniqueFd dev;
    ASSERT_EQ(fs.OpenFolder("/dev", dev), 0);
    UniqueFd none;
    EXPECT_EQ(fs.OpenRegularForUpdate(dev.get(), "null", none, status), EINVAL);
    EXPECT_EQ(ReadFile(dir / "target"), "secret");
}

TEST_F(RealFileSystemCalls, WritesInPlaceAtAnOffset) {
    WriteFile(dir / "f", "abcdef");
    UniqueFd fd;
    FileStatus status;
    ASSERT_EQ(fs.OpenRegularForUpdate(folder(), "f", fd, status), 0);
    std::size_t written = 0;
    ASSERT_EQ(fs.WriteAt(fd.get(), "XYZ", 3, 4, written), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(fs.SyncData(fd.get()), 0);
    EXPECT_EQ(fs.SyncFileSystem(fd.get()), 0);
    ASSERT_EQ(fs.StatAt(folder(), "f", status), 0);
    EXPECT_EQ(status.length, 7u);
    EXPECT_EQ(fd.Reset(), 0);
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(ReadFile(dir / "f"), "abcdXYZ");
}

TEST_F(RealFileSystemCalls, ClearReadOnlyAddsOnlyTheOwnersWriteBitOfTheExpectedFile) {
    WriteFile(dir / "ro", "x");
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0444), 0);
    EXPECT_EQ(fs.ClearReadOnly(folder(), "ro", IdOf("ro")), 0);
    EXPECT_EQ(ModeOf(dir / "ro"), 0644u);

    WriteFile(dir / "odd", "x");
    ASSERT_EQ(::chmod((dir / "odd").c_str(), 0505), 0);
    EXPECT_EQ(fs.ClearReadOnly(folder(), "odd", IdOf("odd")), 0);
    EXPECT_EQ(ModeOf(dir / "odd"), 0705u);

    // A link is not followed: what it points at keeps its bits.
    WriteFile(dir / "pointee", "x");
    ASSERT_EQ(::chmod((dir / "pointee").c_str(), 0400), 0);
    ASSERT_EQ(::symlink((dir / "pointee").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(fs.ClearReadOnly(folder(), "link", IdOf("pointee")), ELOOP);
    EXPECT_EQ(ModeOf(dir / "pointee"), 0400u);

    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0400), 0);
    EXPECT_EQ(fs.ClearReadOnly(folder(), "fifo", IdOf("fifo")), EINVAL);
    EXPECT_EQ(ModeOf(dir / "fifo"), 0400u);

    // A name that now holds another file (a hard link to it) is refused.
    const FileId before = IdOf("odd");
    ASSERT_EQ(::unlink((dir / "odd").c_str()), 0);
    ASSERT_EQ(::link((dir / "pointee").c_str(), (dir / "odd").c_str()), 0);
    EXPECT_EQ(fs.ClearReadOnly(folder(), "odd", before), ESTALE);
    EXPECT_EQ(ModeOf(dir / "pointee"), 0400u);
}

TEST_F(RealFileSystemCalls, RenameNeverReplaces) {
    WriteFile(dir / "a", "A");
    WriteFile(dir / "b", "B");
    EXPECT_EQ(fs.RenameNoReplace(folder(), "a", "b"), EEXIST);
    EXPECT_EQ(ReadFile(dir / "a"), "A");
    EXPECT_EQ(ReadFile(dir / "b"), "B");

    EXPECT_EQ(fs.RenameNoReplace(folder(), "a", "c"), 0);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "c"), "A");
    EXPECT_EQ(fs.RenameNoReplace(folder(), "gone", "d"), ENOENT);
}

TEST_F(RealFileSystemCalls, UnlinkRemovesALinkNotItsTarget) {
    WriteFile(dir / "pointee", "keep");
    ASSERT_EQ(::symlink((dir / "pointee").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(fs.Unlink(folder(), "link"), 0);
    EXPECT_FALSE(Exists(dir / "link"));
    EXPECT_EQ(ReadFile(dir / "pointee"), "keep");
    EXPECT_EQ(fs.Unlink(folder(), "link"), ENOENT);
    EXPECT_EQ(fs.SyncFolder(folder()), 0);
    UniqueFd notFolder;
    EXPECT_EQ(fs.OpenFolder(dir / "pointee", notFolder), ENOTDIR);
}

// The held folder is the folder, whatever its path becomes: renamed away
// and replaced by a link to another folder, it is still the one acted on.
TEST_F(RealFileSystemCalls, HeldFolderIsNotRedirectedByItsPath) {
    TempFolder other;
    WriteFile(dir / "mine", "1");
    WriteFile(other / "mine", "2");
    const std::string moved = dir.path() + ".moved";
    ASSERT_EQ(::rename(dir.path().c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(other.path().c_str(), dir.path().c_str()), 0);
    EXPECT_EQ(fs.Unlink(folder(), "mine"), 0);
    EXPECT_TRUE(Exists(other / "mine"));
    EXPECT_FALSE(Exists(moved + "/mine"));
    ASSERT_EQ(::unlink(dir.path().c_str()), 0);
    ASSERT_EQ(::rename(moved.c_str(), dir.path().c_str()), 0);
}

// A held file outlives its last name until the handle closes; a link is
// held itself, and a FIFO is held without being opened (no blocking).
TEST_F(RealFileSystemCalls, HoldKeepsARemovedFileUntilClosedAndFollowsNothing) {
    WriteFile(dir / "file", "12345");
    WriteFile(dir / "pointee", "keep");
    ASSERT_EQ(::symlink((dir / "pointee").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    UniqueFd held;
    ASSERT_EQ(fs.HoldForRemoval(folder(), "file", held), 0);
    ASSERT_EQ(fs.Unlink(folder(), "file"), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(held.get(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_size, 5);
    char byte = 0;
    EXPECT_LT(::read(held.get(), &byte, 1), 0);  // the handle cannot read
    EXPECT_LT(::write(held.get(), "x", 1), 0);   // nor write

    UniqueFd link;
    ASSERT_EQ(fs.HoldForRemoval(folder(), "link", link), 0);
    ASSERT_EQ(::fstat(link.get(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    UniqueFd fifo;
    ASSERT_EQ(fs.HoldForRemoval(folder(), "fifo", fifo), 0);
    EXPECT_EQ(fs.HoldForRemoval(folder(), "missing", held), ENOENT);
    EXPECT_EQ(ReadFile(dir / "pointee"), "keep");
}

TEST_F(RealFileSystemCalls, ListingShowsEveryEntryWithWhatItIs) {
    WriteFile(dir / ".hidden", "");
    WriteFile(dir / "file", "");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link-to-sub").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    std::vector<FolderEntry> entries;
    // Twice: each listing starts from the first entry.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(fs.ListFolder(folder(), entries), 0);
        std::map<std::string, FileKind> seen;
        for (const FolderEntry& entry : entries) seen[entry.name] = entry.kind;
        const std::map<std::string, FileKind> expected = {
            {".", FileKind::Directory},  {"..", FileKind::Directory},  {".hidden", FileKind::Regular},
            {"file", FileKind::Regular}, {"sub", FileKind::Directory}, {"link-to-sub", FileKind::Link},
            {"fifo", FileKind::Other},
        };
        EXPECT_EQ(seen, expected);
    }
    UniqueFd missing;
    EXPECT_EQ(fs.OpenFolder(dir / "missing", missing), ENOENT);
}

TEST_F(RealFileSystemCalls, FaultWrapperFailsTheChosenCallOnly) {
    WriteFile(dir / "a", "A");
    WriteFile(dir / "b", "B");
    FaultyFileSystem faulty;
    faulty.Fail(FsCall::Rename, 2, EIO);
    EXPECT_EQ(faulty.RenameNoReplace(folder(), "a", "a2"), 0);
    EXPECT_EQ(faulty.RenameNoReplace(folder(), "b", "b2"), EIO);
    EXPECT_TRUE(Exists(dir / "b"));
    EXPECT_EQ(faulty.RenameNoReplace(folder(), "b", "b2"), 0);
    EXPECT_EQ(faulty.Calls(FsCall::Rename), 3);

    faulty.FailFor(FsCall::Unlink, dir / "a2", EPERM);
    EXPECT_EQ(faulty.Unlink(folder(), "a2"), EPERM);
    EXPECT_EQ(faulty.Unlink(folder(), "b2"), 0);
    EXPECT_TRUE(Exists(dir / "a2"));
}

// Edge cases: a bare name lies in ".", a file in the root keeps "/" as its folder, and a trailing
// slash leaves an empty name, so "a/b/" splits into "a/b" and "".
TEST(PathParts, FolderAndName) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{"/a/b", "/a", "b"}, {"b", ".", "b"}, {"/b", "/", "b"}, {"a/b/", "a/b", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(NameOf(c.path), c.name) << c.path;
    }
}

}  // namespace
}  // namespace purgix
