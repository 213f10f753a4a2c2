#include "engine/passes/group_commit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/passes/overwrite_pass.h"
#include "engine/api/shred_job.h"
#include "support/faulty_file_system.h"
#include "support/job_fixture.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::FaultyFileSystem;
using test::FsCall;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

class GroupCommitOfAJob : public test::JobTest {
protected:
    GroupCommitOfAJob() {
        // The tests below follow one way of committing each.
        options.groupCommitLimits.way = CommitWay::WholeFileSystem;
        for (const char* name : {"a", "b", "c"}) {
            WriteFile(dir / name, std::string(100, '.'));
            paths.push_back(dir / name);
        }
    }

    std::vector<std::string> paths;
};

// Small files are committed once per pass, large ones on their own; every
// pass is committed before the next begins and before any rename.
TEST_F(GroupCommitOfAJob, EveryPassIsCommittedBeforeTheNextAndBeforeRenaming) {
    const std::string large = dir / "large";
    WriteFile(large, std::string(kOverwriteBlockSize, '.'));
    paths.insert(paths.begin() + 1, large);
    std::vector<std::string> events;
    host.onStep = [&](int) { events.push_back("step"); };
    fs.onCall = [&](FsCall call) {
        if (call == FsCall::SyncFileSystem) events.push_back("group");
        if (call == FsCall::SyncData) events.push_back("file");
        if (call == FsCall::Rename) events.push_back("rename");
    };
    ShredFileList(host, fs, paths, passes, options);

    std::vector<std::string> expected;
    for (int pass = 0; pass < 10; ++pass)
        for (const char* event : {"step", "step", "file", "step", "step", "group"}) expected.push_back(event);
    for (int file = 0; file < 4; ++file) expected.push_back("rename");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::Count, test::HostCall::End}));
}

// When the group commit fails, each file of the group is committed on its
// own: the one that fails is named, its characters are not counted, and it
// is left alone from then on, never removed.
TEST_F(GroupCommitOfAJob, FailedGroupCommitNamesTheFileItFailedFor) {
    fs.Fail(FsCall::SyncFileSystem, 1, EIO);
    fs.FailFor(FsCall::SyncData, paths[1], EIO);
    const JobReport report = ShredFileList(host, fs, paths, passes, options);

    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::Count, test::HostCall::WriteFailure, test::HostCall::End}));
    EXPECT_EQ(host.PathsOf(test::HostCall::WriteFailure), std::vector{paths[1]});
    // Pass 1 of file b (101 characters) is not counted, and b is not written again.
    const std::uint64_t others = 2 * (10 * 100 + 55);
    EXPECT_EQ(report.charactersWritten, others);
    ASSERT_TRUE(host.end.has_value());
    EXPECT_EQ(host.end->filesDestroyed, 2u);
    EXPECT_EQ(host.end->charactersWritten, others);
    EXPECT_EQ(fs.Calls(FsCall::SyncData), 3);  // only in the pass whose group commit failed
    EXPECT_FALSE(Exists(paths[0]));
    EXPECT_TRUE(Exists(paths[1]));
    EXPECT_FALSE(Exists(paths[2]));
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::WriteFailed);
}

// The failure is logged with the system's own word for it, whatever it is.
TEST_F(GroupCommitOfAJob, FailedGroupCommitLogsTheSystemsOwnError) {
    for (const SysError error : {ENOSPC, EDQUOT, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        TempFolder local;
        WriteFile(local / "a", std::string(100, '.'));
        FaultyFileSystem files;
        files.Fail(FsCall::SyncFileSystem, 1, error);
        files.Fail(FsCall::SyncData, 1, error);
        ScriptedHost scripted;
        ::testing::internal::CaptureStderr();
        const JobReport report = ShredFileList(scripted, files, {local / "a"}, passes, options);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("purgix: cannot commit " + (local / "a") + ": " + std::strerror(error)), std::string::npos)
            << log;
        ASSERT_EQ(report.leftAlone.size(), 1u);
        EXPECT_EQ(report.leftAlone[0].reason, LeftReason::WriteFailed);
    }
}

TEST_F(GroupCommitOfAJob, FailedGroupCommitWithEveryFileCommittedReportsNothing) {
    fs.Fail(FsCall::SyncFileSystem, 1, EIO);
    const JobReport report = ShredFileList(host, fs, paths, passes, options);
    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::Count, test::HostCall::End}));
    EXPECT_EQ(report.charactersWritten, 3u * (10 * 100 + 55));
}

TEST_F(GroupCommitOfAJob, PerFileCommitWhenTheGroupIsOff) {
    options.groupCommit = false;
    ShredFileList(host, fs, paths, passes, options);
    EXPECT_EQ(fs.Calls(FsCall::SyncFileSystem), 0);
    EXPECT_EQ(fs.Calls(FsCall::SyncData), 30);
}

// Committed on its own, a file whose commit fails is told and left alone,
// and nothing of that pass is counted for it.
TEST_F(GroupCommitOfAJob, FailedPerFileCommitIsToldAndCountsNothingOfThatPass) {
    options.groupCommit = false;
    fs.Fail(FsCall::SyncData, 1, EIO);
    const JobReport report = ShredFileList(host, fs, paths, passes, options);
    EXPECT_EQ(host.PathsOf(test::HostCall::WriteFailure), std::vector{paths[0]});
    EXPECT_EQ(report.charactersWritten, 2u * (10 * 100 + 55));
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, paths[0]);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::WriteFailed);
    EXPECT_EQ(report.leftAlone[0].error, EIO);
    EXPECT_TRUE(Exists(paths[0]));
}

// A full group says so before it takes more, so descriptors stay bounded.
TEST(GroupCommit, FullGroupCommitsBeforeTakingMore) {
    TempFolder dir;
    FaultyFileSystem fs;
    GroupCommitLimits limits;
    limits.maxFiles = 2;
    limits.way = CommitWay::WholeFileSystem;
    GroupCommit group(fs, limits);
    UniqueFd folder;
    ASSERT_EQ(fs.OpenFolder(dir.path(), folder), 0);
    std::vector<UniqueFd> open;
    for (int i = 0; i < 5; ++i) {
        const std::string name = std::to_string(i);
        WriteFile(dir / name, "x");
        UniqueFd fd;
        FileStatus status;
        ASSERT_EQ(fs.OpenRegularForUpdate(folder.get(), name, fd, status), 0);
        if (group.Full(1)) {
            EXPECT_TRUE(group.Commit().empty());
        }
        group.Add({fd.get(), static_cast<std::size_t>(i), 1, status.id.device});
        open.push_back(std::move(fd));
        EXPECT_LE(group.pending(), 2u);
    }
    EXPECT_EQ(fs.Calls(FsCall::SyncFileSystem), 2);
    EXPECT_TRUE(group.Commit().empty());
    EXPECT_EQ(group.pending(), 0u);
    EXPECT_EQ(fs.Calls(FsCall::SyncFileSystem), 3);
}

// One commit per file system the group's files lie on.
TEST(GroupCommit, CommitsEachFileSystemOnce) {
    TempFolder disk;
    struct stat shm {
    }, tmp{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(disk.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    FaultyFileSystem fs;
    GroupCommitLimits limits;
    limits.way = CommitWay::WholeFileSystem;
    GroupCommit group(fs, limits);
    std::vector<std::string> made;
    std::vector<UniqueFd> open;
    for (const std::string& path : {disk / "1", disk / "2", std::string("/dev/shm/purgix-group-test")}) {
        WriteFile(path, "x");
        made.push_back(path);
        UniqueFd folder;
        UniqueFd fd;
        FileStatus status;
        ASSERT_EQ(fs.OpenFolder(FolderOf(path), folder), 0);
        ASSERT_EQ(fs.OpenRegularForUpdate(folder.get(), NameOf(path), fd, status), 0);
        group.Add({fd.get(), open.size(), 1, status.id.device});
        open.push_back(std::move(fd));
    }
    EXPECT_TRUE(group.Commit().empty());
    EXPECT_EQ(fs.Calls(FsCall::SyncFileSystem), 2);
    ::unlink(made.back().c_str());
}

// File by file, every file of the group is committed once a pass, nothing
// waits for the whole file system, and a failure is seen on its own file:
// that file is named and left, the others go.
TEST_F(GroupCommitOfAJob, EachFileIsCommittedOnItsOwn) {
    options.groupCommitLimits.way = CommitWay::EachFile;
    fs.FailFor(FsCall::SyncData, paths[2], EIO);
    const JobReport report = ShredFileList(host, fs, paths, passes, options);

    EXPECT_EQ(fs.Calls(FsCall::SyncFileSystem), 0);
    EXPECT_EQ(fs.Calls(FsCall::SyncData), 2 * 10 + 1);
    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::Count, test::HostCall::WriteFailure, test::HostCall::End}));
    EXPECT_EQ(host.PathsOf(test::HostCall::WriteFailure), std::vector{paths[2]});
    EXPECT_EQ(report.charactersWritten, 2u * (10 * 100 + 55));
    EXPECT_FALSE(Exists(paths[0]));
    EXPECT_FALSE(Exists(paths[1]));
    EXPECT_TRUE(Exists(paths[2]));
}

// What one pass's commit of three small files asks, by what the file
// system's own commit carries: one syncfs only where it reaches the device
// (with one file's commit after it where only that flushes the device),
// nothing in memory unless asked, each file everywhere else.
TEST_F(GroupCommitOfAJob, EachFileSystemIsCommittedAsFarAsItsCommitCarries) {
    struct Case {
        CommitScope scope;
        CommitWay way;
        int syncfsPerPass;
        int fileCommitsPerPass;
    };
    // clang-format off
    const Case cases[] = {
        {CommitScope::WholeFileSystem,  CommitWay::WholeFileSystem, 1, 0},
        {CommitScope::WholeThenOneFile, CommitWay::WholeFileSystem, 1, 1},
        {CommitScope::EachFile,         CommitWay::WholeFileSystem, 0, 3},
        {CommitScope::EachFile,         CommitWay::Measured,        0, 3},
        {CommitScope::NotNeeded,        CommitWay::Measured,        0, 0},
        {CommitScope::NotNeeded,        CommitWay::WholeFileSystem, 1, 0},
        {CommitScope::NotNeeded,        CommitWay::EachFile,        0, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scope) * 10 + static_cast<int>(c.way));
        TempFolder folder;
        FaultyFileSystem files;
        files.scope = c.scope;
        std::vector<std::string> made;
        for (const char* name : {"a", "b", "c"}) {
            WriteFile(folder / name, std::string(100, '.'));
            made.push_back(folder / name);
        }
        ScriptedHost quiet;
        options.groupCommitLimits.way = c.way;
        const JobReport report = ShredFileList(quiet, files, made, passes, options);
        EXPECT_EQ(report.filesDestroyed, 3u);
        EXPECT_EQ(files.Calls(FsCall::SyncFileSystem), 10 * c.syncfsPerPass);
        EXPECT_EQ(files.Calls(FsCall::SyncData), 10 * c.fileCommitsPerPass);
    }
}

// Where one syncfs is followed by one file's commit, a failure of that
// commit has every file committed on its own, to find those it was for.
TEST_F(GroupCommitOfAJob, AFailedCommitAfterTheSyncfsIsLookedForInEachFile) {
    fs.scope = CommitScope::WholeThenOneFile;
    fs.Fail(FsCall::SyncData, 1, EIO);
    const JobReport report = ShredFileList(host, fs, paths, passes, options);
    EXPECT_EQ(fs.Calls(FsCall::SyncFileSystem), 10);
    EXPECT_EQ(fs.Calls(FsCall::SyncData), 10 + 3);
    EXPECT_EQ(report.filesDestroyed, 3u);
}

// Each failed file comes back with the error of its own commit, whichever
// way the group was committed.
TEST(GroupCommit, FailedFilesCarryTheirOwnErrors) {
    for (const CommitWay way : {CommitWay::EachFile, CommitWay::WholeFileSystem}) {
        SCOPED_TRACE(way == CommitWay::EachFile ? "each file" : "whole file system");
        TempFolder dir;
        FaultyFileSystem fs;
        GroupCommitLimits limits;
        limits.way = way;
        GroupCommit group(fs, limits);
        if (way == CommitWay::WholeFileSystem) fs.Fail(FsCall::SyncFileSystem, 1, EIO);
        fs.FailFor(FsCall::SyncData, dir / "3", ENOSPC);
        fs.FailFor(FsCall::SyncData, dir / "7", EIO);
        UniqueFd folder;
        ASSERT_EQ(fs.OpenFolder(dir.path(), folder), 0);
        std::vector<UniqueFd> open;
        for (std::size_t i = 0; i < 40; ++i) {
            WriteFile(dir / std::to_string(i), "x");
            UniqueFd fd;
            FileStatus status;
            ASSERT_EQ(fs.OpenRegularForUpdate(folder.get(), std::to_string(i), fd, status), 0);
            group.Add({fd.get(), i, 1, status.id.device});
            open.push_back(std::move(fd));
        }
        std::vector<GroupCommit::Pending> failed = group.Commit();
        std::sort(failed.begin(), failed.end(), [](const auto& a, const auto& b) { return a.target < b.target; });
        ASSERT_EQ(failed.size(), 2u);
        EXPECT_EQ(failed[0].target, 3u);
        EXPECT_EQ(failed[0].error, ENOSPC);
        EXPECT_EQ(failed[0].fd, open[3].get());
        EXPECT_EQ(failed[1].target, 7u);
        EXPECT_EQ(failed[1].error, EIO);
        EXPECT_EQ(fs.Calls(FsCall::SyncData), 40);
        EXPECT_EQ(group.pending(), 0u);
    }
}

TEST(GroupCommit, UnwrittenBytesAreDirtyAndWritebackTogether) {
    const std::string meminfo =
        "MemTotal:       24680640 kB\nDirty:             73520 kB\nWriteback:          1024 kB\n"
        "WritebackTmp:          7 kB\n";
    EXPECT_EQ(UnwrittenBytesOf(meminfo), std::optional<std::uint64_t>((73520u + 1024u) * 1024u));
    EXPECT_EQ(UnwrittenBytesOf("Dirty: 5 kB\n"), std::optional<std::uint64_t>(5 * 1024u));
    EXPECT_EQ(UnwrittenBytesOf("MemTotal: 1 kB\n"), std::nullopt);
    EXPECT_EQ(UnwrittenBytesOf(""), std::nullopt);
}

// The whole file system is committed only while what others left unwritten
// there costs the device no more than committing the files one by one.
TEST(GroupCommit, WholeFileSystemOnlyWhenLittleElseWaits) {
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
    struct Case {
        std::uint64_t unwritten, own;
        std::size_t files;
        bool whole;
    };
    for (const Case& c : {
             Case{16 * MiB, 16 * MiB, 2000, true},     // only the job's own pages
             Case{20 * MiB, 16 * MiB, 2000, true},     // a little of others' beside
             Case{2048 * MiB, 16 * MiB, 2000, false},  // 2 GB of another file
             Case{40 * MiB, 0, 3, false},              // a few files: never worth the wait
             Case{8 * MiB, 16 * MiB, 2000, true},      // counts lag behind the writes
         }) {
        SCOPED_TRACE(c.unwritten / MiB);
        EXPECT_EQ(WholeFileSystemCommitPays(c.unwritten, c.own, c.files), c.whole);
    }
}

}  // namespace
}  // namespace purgix
