// The names of destroyed files in an ext4 journal: erased after the job,
// directly or through the helper, as the person decided; told where not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/beyond/journal_erase.h"
#include "posix/helper_protocol.h"
#include "support/case_names.h"
#include "support/job_fixture.h"
#include "support/mounted_folder.h"

namespace purgix::test {
namespace {

// Checks that erasing an ext4 journal takes the names of destroyed files off the raw disk image,
// and that names remain there when the erase did not happen. One parameterised test runs a whole
// job on a mounted image for each way of answering and reaching the erase, then remounts and
// counts the names in the image's bytes. The other test leaves the job out: it starts the helper
// program directly, with a folder or a file as its standard input, and compares the exit status
// with the protocol's values. Both skip when the first ext4 image cannot be mounted.
const std::string kHelper = std::string(PURGIX_BINARY_DIR) + "/purgix-helper";

std::size_t Occurrences(const std::string& data, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = data.find(needle); at != std::string::npos; at = data.find(needle, at + 1)) ++count;
    return count;
}

// How the job was set to erase the journal, and what it should come to.
struct EraseCase {
    const char* label;
    bool answer;                   // to the question
    bool here;                     // in the job's own process first
    const char* elevator;          // "" runs the helper directly
    JournalOutcome outcome;        // Erased, or why the journal was left
    SysError injected = 0;         // the failure of the erase in the job's process
    const char* helper = nullptr;  // the helper's path: the one built here
    // GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
    // instead of the struct's raw bytes.
    friend void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.label; }
};

// Where the helper cannot be started at all, the question is not asked.
bool Unreachable(JournalOutcome outcome) {
    return outcome == JournalOutcome::NoPkexec || outcome == JournalOutcome::PkexecNotSetuid ||
           outcome == JournalOutcome::NoHelper;
}

class JournalOfAJob : public JobTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(JournalOfAJob, OldNamesLeaveTheImageOnlyWhereTheJournalWasErased) {
    const EraseCase& c = GetParam();
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q -J size=8", "ext4")) GTEST_SKIP() << disk.refusal();
    std::vector<std::string> paths;
    for (int i = 1; i <= 8; ++i) {
        paths.push_back(disk.path() + "/old-name-of-a-letter-" + std::to_string(i) + ".txt");
        WriteFile(paths.back(), "dear");
    }
    ::sync();
    host.journalAnswer = c.answer;
    options.journals = true;
    options.journalEraseHere = c.here;
    hooks.elevator = c.elevator;
    hooks.helper = c.helper != nullptr ? c.helper : kHelper;
    if (c.injected != 0) fs.Fail(FsCall::EraseJournal, 1, c.injected);
    const JobReport report = RunFiles(paths);
    EXPECT_EQ(report.filesDestroyed, 8u) << "the job's own result, whatever became of the journal";
    EXPECT_EQ(fs.Calls(FsCall::EraseJournal), c.here && c.answer ? 1 : 0);
    EXPECT_EQ(host.journalPlaces.size(), Unreachable(c.outcome) ? 0u : 1u)
        << "asked only where the helper can be reached";
    const JournalPlace place = host.journalPlaces.empty() && !report.journalsLeft.empty() ? report.journalsLeft[0].place
                               : host.journalPlaces.empty()                               ? JournalPlace{}
                                                                                          : host.journalPlaces[0];
    EXPECT_EQ(place.mountPoint, disk.path());
    EXPECT_EQ(place.type, "ext4");
    EXPECT_TRUE(place.device.starts_with("/dev/loop")) << place.device;
    if (c.outcome == JournalOutcome::Erased) {
        EXPECT_EQ(report.journalsErased, 1u);
        EXPECT_TRUE(report.journalsLeft.empty());
    } else {
        EXPECT_EQ(report.journalsErased, 0u);
        EXPECT_EQ(report.journalsLeft, (std::vector<JournalLeft>{{place, c.outcome}}));
    }
    ASSERT_TRUE(disk.Remount());
    const std::size_t names = Occurrences(ReadFile(disk.image()), "old-name-of-a-letter-");
    if (c.outcome == JournalOutcome::Erased) EXPECT_EQ(names, 0u);
    else EXPECT_GT(names, 0u) << "the journal keeps the names it was not asked to lose";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, JournalOfAJob, ::testing::Values(
    EraseCase{"here", true, true, "", JournalOutcome::Erased},
    EraseCase{"through the helper", true, false, "", JournalOutcome::Erased},
    EraseCase{"kept", false, true, "", JournalOutcome::Kept},
    EraseCase{"no pkexec", true, false, "/nonexistent/pkexec", JournalOutcome::NoPkexec},
    EraseCase{"failing here", true, true, "", JournalOutcome::Failed, EIO},
    EraseCase{"pkexec not setuid", true, false, "/bin/true", JournalOutcome::PkexecNotSetuid},
    EraseCase{"no helper", true, false, "", JournalOutcome::NoHelper, 0, "/nonexistent/purgix-helper"}), purgix::test::CaseName{});
// clang-format on

using JournalContentsOfAJob = JobTest;

// A kept ext4 journal that holds the files' contents too is said to: every
// file's when mounted data=journal, the small files' where their data lay in
// their inodes (inline_data); names only otherwise, or once erased.
TEST_F(JournalContentsOfAJob, AreSaidWhereAKeptJournalHoldsThem) {
    // clang-format off
    const struct { const char* label; const char* mkfs; const char* mountWith; bool answer; std::vector<bool> contents; } cases[] = {
        {"names only", "mkfs.ext4 -q", "", false, {}},
        {"inline data", "mkfs.ext4 -q -O inline_data -I 1024", "", false, {false}},
        {"data=journal", "mkfs.ext4 -q", "data=journal", false, {true}},
        {"erased", "mkfs.ext4 -q -O inline_data -I 1024", "", true, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MountedFolder disk;
        disk.MountOptions(c.mountWith);
        if (!disk.MountImage(c.mkfs, "ext4")) GTEST_SKIP() << disk.refusal();
        WriteFile(disk.path() + "/note.txt", std::string(500, 'n'));
        host = ScriptedHost();
        host.journalAnswer = c.answer;
        options.journals = true;
        hooks.elevator = "";
        hooks.helper = kHelper;
        const JobReport report = RunFiles({disk.path() + "/note.txt"});
        EXPECT_EQ(report.filesDestroyed, 1u);
        std::vector<bool> contents;
        for (const JournalContents& held : report.journalContents) {
            EXPECT_EQ(held.place.mountPoint, disk.path());
            contents.push_back(held.everyFile);
        }
        EXPECT_EQ(contents, c.contents);
    }
}

// pkexec answers 127 both for a refusal and where it could not ask anyone:
// what it wrote tells them apart, and a failure that is no refusal is told
// in its own words. A stand-in for pkexec writes what pkexec writes.
TEST(JournalErase, PkexecsOwnWordsTellARefusalFromAFailure) {
    TempFolder dir;
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // clang-format off
    const struct { const char* label; const char* errors; int status; JournalOutcome outcome; const char* said; } cases[] = {
        {"no agent", "Error executing command as another user: No authentication agent found.\n", 127,
         JournalOutcome::PkexecFailed, "Error executing command as another user: No authentication agent found."},
        {"refused", "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n", 127,
         JournalOutcome::NotAuthorised, ""},
        {"dismissed", "", 126, JournalOutcome::Dismissed, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string elevator = dir / "pkexec";
        WriteFile(elevator,
                  std::string("#!/bin/sh\nprintf '") + c.errors + "' >&2\nexit " + std::to_string(c.status) + "\n");
        ASSERT_EQ(::chmod(elevator.c_str(), 0700), 0);
        JobOptions options;
        options.journalEraseHere = false;
        JobHooks hooks;
        hooks.elevator = elevator;
        hooks.helper = kHelper;
        std::string said;
        EXPECT_EQ(EraseJournal(RealFileSystem(), folder, options, hooks, &said), c.outcome);
        EXPECT_EQ(said, c.said);
    }
    ::close(folder);
}

// btrfs has no journal to erase, but its old tree blocks keep the names:
// said after the job as xfs's log is, with no question.
using BtrfsTreeBlocks = JobTest;

TEST_F(BtrfsTreeBlocks, AreToldAfterTheJobWithNoQuestion) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.btrfs -q", "btrfs", "128M")) GTEST_SKIP() << disk.refusal();
    WriteFile(disk.path() + "/letter.txt", "dear");
    options.journals = true;
    options.storageWarning = false;
    const JobReport report = RunFiles({disk.path() + "/letter.txt"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(host.CountOf(HostCall::Journal), 0);
    ASSERT_EQ(report.journalsLeft.size(), 1u);
    EXPECT_EQ(report.journalsLeft[0].outcome, JournalOutcome::TreeBlocks);
    EXPECT_EQ(report.journalsLeft[0].place.mountPoint, disk.path());
    EXPECT_EQ(report.journalsLeft[0].place.type, "btrfs");
}

// The helper's answer to `operation` on `input` (opened read-only as its
// standard input), run directly.
int HelperExitOn(const std::string& input, const char* operation, int flags = O_RDONLY | O_DIRECTORY) {
    // O_CLOEXEC closes this descriptor at the exec, while the copy that dup2 puts on 0 does not
    // inherit the flag: the helper gets the input as its standard input alone.
    const int fd = ::open(input.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return -1;
    // The child leaves by _exit when the exec fails, so that it neither flushes the test program's
    // buffers a second time nor runs its exit handlers. The parent then sees 99.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fd, 0);
        ::execl(kHelper.c_str(), kHelper.c_str(), operation, static_cast<char*>(nullptr));
        ::_exit(99);
    }
    ::close(fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit status lies between 0 and 255, so -1 cannot be mistaken for an answer of the helper:
    // it means a failed open or a helper ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Helper, DoesWhatItNamesOnExt4AndRefusesTheRest) {
    MountedFolder withJournal, without;
    if (!withJournal.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << withJournal.refusal();
    ASSERT_TRUE(without.MountImage("mkfs.ext4 -q -O ^has_journal", "ext4"));
    TempFolder memory("/dev/shm");
    // This file lies on the file system that the "erased" case accepts, so only its not being a
    // folder can be refused. It is opened without O_DIRECTORY, which would fail in open before the
    // helper ran.
    WriteFile(withJournal.path() + "/file", "x");
    // clang-format off
    const struct { const char* label; std::string input; const char* operation; int flags; HelperExit exit; } cases[] = {
        {"erased", withJournal.path(), kHelperEraseJournal, O_RDONLY | O_DIRECTORY, HelperExit::Done},
        {"no journal", without.path(), kHelperEraseJournal, O_RDONLY | O_DIRECTORY, HelperExit::NoJournal},
        {"tmpfs", memory.path(), kHelperEraseJournal, O_RDONLY | O_DIRECTORY, HelperExit::WrongFileSystem},
        {"a file", withJournal.path() + "/file", kHelperEraseJournal, O_RDONLY, HelperExit::NotAFolder},
        {"another operation", withJournal.path(), "format", O_RDONLY | O_DIRECTORY, HelperExit::BadOperation},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(HelperExitOn(c.input, c.operation, c.flags), static_cast<int>(c.exit)) << c.label;
}

}  // namespace
}  // namespace purgix::test
