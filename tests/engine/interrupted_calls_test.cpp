// A signal that interrupts a system call of the real file system (EINTR),
// before the call did its work or after: the file system makes it again, or,
// where a second call would answer for the first one's work (a rename or an
// unlink already made), looks through the held folder; either way it
// answers, and the job goes on, as if no signal came.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/sys/interrupted_calls.h"
#include "support/case_names.h"
#include "support/faulty_file_system.h"
#include "support/job_fixture.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

std::string NameOf(Interruption how) {
    switch (how) {
        case Interruption::None: return "None";
        case Interruption::BeforeTheCall: return "BeforeTheCall";
        case Interruption::AfterTheCall: return "AfterTheCall";
    }
    return "?";
}

}  // namespace

// Found by the test names' printer, beside the type.
void PrintTo(Interruption how, std::ostream* os);
void PrintTo(Interruption how, std::ostream* os) { *os << NameOf(how); }

namespace test {
namespace {

class InterruptedCall : public ::testing::TestWithParam<Interruption> {
protected:
    void SetUp() override { ASSERT_EQ(fs.OpenFolder(dir.path(), held), 0); }
    int folder() const { return held.get(); }
    // Interrupts the next system call of `kind`.
    void InterruptNext(SystemCall kind) { fs.Interrupt(kind, fs.SystemCalls(kind) + 1, GetParam()); }

    TempFolder dir;
    FaultyFileSystem fs;
    UniqueFd held;
};

TEST_P(InterruptedCall, RenameAndUnlinkAnswerForWhatWasDone) {
    WriteFile(dir / "a", "A");
    WriteFile(dir / "taken", "T");
    InterruptNext(SystemCall::Rename);
    EXPECT_EQ(fs.RenameNoReplace(folder(), "a", "b"), 0);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "b"), "A");
    // A name that is taken stays refused, interrupted or not.
    InterruptNext(SystemCall::Rename);
    EXPECT_EQ(fs.RenameNoReplace(folder(), "b", "taken"), EEXIST);
    EXPECT_EQ(ReadFile(dir / "b"), "A");
    EXPECT_EQ(ReadFile(dir / "taken"), "T");
    // So does a name that is missing.
    InterruptNext(SystemCall::Rename);
    EXPECT_EQ(fs.RenameNoReplace(folder(), "missing", "c"), ENOENT);
    EXPECT_FALSE(Exists(dir / "c"));

    InterruptNext(SystemCall::Unlink);
    EXPECT_EQ(fs.Unlink(folder(), "b"), 0);
    EXPECT_FALSE(Exists(dir / "b"));
    EXPECT_TRUE(Exists(dir / "taken"));
    EXPECT_EQ(fs.InterruptionsMade(), 4);
}

TEST_P(InterruptedCall, LooksOpensListingsWritesAndCommitsAreMadeAgain) {
    WriteFile(dir / "a", "AAAA");
    FileStatus before;
    ASSERT_EQ(fs.StatAt(folder(), "a", before), 0);

    InterruptNext(SystemCall::Look);
    FileStatus status;
    EXPECT_EQ(fs.StatAt(folder(), "a", status), 0);
    EXPECT_EQ(status.id, before.id);
    EXPECT_EQ(status.length, 4u);

    InterruptNext(SystemCall::ListRead);
    std::vector<FolderEntry> entries;
    EXPECT_EQ(fs.ListFolder(folder(), entries), 0);
    EXPECT_EQ(entries.size(), 3u) << "., .. and a";

    InterruptNext(SystemCall::Open);
    UniqueFd file;
    ASSERT_EQ(fs.OpenRegularForUpdate(folder(), "a", file, status), 0);
    EXPECT_EQ(status.id, before.id);

    InterruptNext(SystemCall::Write);
    std::size_t written = 0;
    EXPECT_EQ(fs.WriteAt(file.get(), "BB", 2, 1, written), 0);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(ReadFile(dir / "a"), "ABBA");

    InterruptNext(SystemCall::Commit);
    EXPECT_EQ(fs.SyncData(file.get()), 0);
    InterruptNext(SystemCall::Commit);
    EXPECT_EQ(fs.SyncFolder(folder()), 0);

    InterruptNext(SystemCall::Control);
    int extents = 0;
    const SysError mapped = fs.ForEachExtent(file.get(), FIEMAP_FLAG_SYNC, [&extents](const fiemap_extent&) {
        ++extents;
        return true;
    });
    // tmpfs has no extent map to give: it refuses alike, interrupted or not.
    EXPECT_TRUE(mapped == 0 || mapped == EOPNOTSUPP) << mapped;
    EXPECT_EQ(fs.InterruptionsMade(), 7);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedCall,
                         ::testing::Values(Interruption::BeforeTheCall, Interruption::AfterTheCall),
                         [](const ::testing::TestParamInfo<Interruption>& info) { return NameOf(info.param); });

// A job whose system calls a signal interrupts where it counts.
struct JobInterruption {
    const char* label;
    SystemCall kind;
    Interruption how;
    // Interrupted at the first call of `kind` after the target's rename, not
    // at the first call of the job.
    bool afterTheRename;
    friend void PrintTo(const JobInterruption& c, std::ostream* os) { *os << c.label; }
};

class InterruptedJob : public JobTest, public ::testing::WithParamInterface<JobInterruption> {};

TEST_P(InterruptedJob, DestroysEveryTargetAsIfNoSignalCame) {
    const JobInterruption& c = GetParam();
    // One target: what comes after its rename is its own.
    MakeFile("letter.txt", 5000);
    if (c.afterTheRename)
        fs.onCall = [this, &c](FsCall call) {
            if (call == FsCall::Rename) fs.Interrupt(c.kind, fs.SystemCalls(c.kind) + 1, c.how);
        };
    else fs.Interrupt(c.kind, 1, c.how);
    const JobReport report = RunFolder();
    fs.onCall = nullptr;
    EXPECT_EQ(fs.InterruptionsMade(), 1);
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_TRUE(report.leftAlone.empty());
    EXPECT_FALSE(Exists(dir / "letter.txt"));
    EXPECT_FALSE(Exists(dir / kScratchName)) << "no letters left under the scratch name";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calls, InterruptedJob, ::testing::Values(
    JobInterruption{"TheFoldersListing", SystemCall::ListRead, Interruption::BeforeTheCall, false},
    JobInterruption{"TheLookAfterTheRename", SystemCall::Look, Interruption::AfterTheCall, true},
    JobInterruption{"TheRenameOnceDone", SystemCall::Rename, Interruption::AfterTheCall, false},
    JobInterruption{"TheRenameNotMade", SystemCall::Rename, Interruption::BeforeTheCall, false},
    JobInterruption{"TheUnlinkOnceDone", SystemCall::Unlink, Interruption::AfterTheCall, false},
    JobInterruption{"TheFirstWrite", SystemCall::Write, Interruption::BeforeTheCall, false},
    JobInterruption{"TheFirstCommit", SystemCall::Commit, Interruption::AfterTheCall, false}),
    purgix::test::CaseName{});
// clang-format on

}  // namespace
}  // namespace test
}  // namespace purgix
