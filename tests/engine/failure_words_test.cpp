// What the job says of a failure is what happened: the system's own error,
// the name a file really has, and no failure made by the job itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/job_fixture.h"

namespace purgix {
namespace {

using test::Exists;
using test::FaultyFileSystem;
using test::FsCall;
using test::ReadFile;
using test::WriteFile;

using FailureWords = test::JobTest;

// A chosen file whose folder's path is longer than the system takes: the
// log says so, not that the file does not exist.
TEST_F(FailureWords, OverLongFolderPathIsSaidSo) {
    std::string path = dir.path();
    while (path.size() <= 4096) path += "/" + std::string(200, 'd');
    path += "/file";
    ::testing::internal::CaptureStderr();
    const JobReport report = RunFiles({path});
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("cannot look at " + path + ": " + std::strerror(ENAMETOOLONG)), std::string::npos) << log;
    EXPECT_EQ(log.find(std::strerror(ENOENT)), std::string::npos) << log;
    // Told before anything is asked, with the system's reason.
    ASSERT_EQ(report.notTargets.size(), 1u);
    EXPECT_EQ(report.notTargets[0].reason, LeftReason::CouldNotOpen);
    EXPECT_EQ(report.notTargets[0].error, ENAMETOOLONG);
}

// A target that could be deleted neither under the scratch name nor given
// its own name back is named, and logged, under the name it really has.
TEST_F(FailureWords, TargetStuckUnderTheScratchNameIsNamedSo) {
    WriteFile(dir / "a", std::string(10, '.'));
    WriteFile(dir / "b", std::string(10, '.'));
    fs.FailFor(FsCall::Unlink, dir / kScratchName, EPERM);
    fs.FailFor(FsCall::Rename, dir / kScratchName, EROFS);
    ::testing::internal::CaptureStderr();
    const JobReport report = RunFiles({dir / "a", dir / "b"});
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("cannot rename back " + (dir / kScratchName) + ": " + std::strerror(EROFS)), std::string::npos)
        << log;
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, dir / kScratchName);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::CouldNotDelete);
    EXPECT_EQ(ReadFile(dir / kScratchName).size(), 20u);  // the overwritten a
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / "b"));
    EXPECT_EQ(report.filesDestroyed, 1u);
}

// Where the look after the rename failed, the target is named with the
// look's reason, under the name it has then: its own where it was given
// back, otherwise the scratch name, its letters there.
TEST_F(FailureWords, TargetWhoseLookAfterTheRenameFailedIsNamedWhereItIs) {
    for (const bool givenBack : {true, false}) {
        SCOPED_TRACE(givenBack ? "given its name back" : "not given its name back");
        host = test::ScriptedHost();
        const std::string a = dir.Folder(givenBack ? "back" : "stuck") + "/a";
        const std::string scratch = a.substr(0, a.size() - 1) + kScratchName;
        WriteFile(a, std::string(10, '.'));
        fs.FailFor(FsCall::StatAt, scratch, EIO);
        if (!givenBack) fs.FailFor(FsCall::Rename, scratch, EROFS);
        ::testing::internal::CaptureStderr();
        const JobReport report = RunFiles({a});
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("cannot look at " + scratch + ": " + std::strerror(EIO)), std::string::npos) << log;
        const std::string where = givenBack ? a : scratch;
        ASSERT_TRUE(host.end.has_value());
        ASSERT_EQ(host.end->leftAlone.size(), 1u);
        EXPECT_EQ(host.end->leftAlone[0].path, where);
        EXPECT_EQ(host.end->leftAlone[0].reason, LeftReason::CouldNotDelete);
        EXPECT_EQ(host.end->leftAlone[0].error, EIO);
        EXPECT_EQ(ReadFile(where).size(), 20u);
        EXPECT_EQ(Exists(a), givenBack);
        EXPECT_EQ(report.filesDestroyed, 0u);
    }
}

}  // namespace
}  // namespace purgix
