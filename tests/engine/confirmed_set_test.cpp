// The job touches only what the person confirmed, whatever happens to the
// paths meanwhile, and counts only what it destroyed. The races are made
// deterministic by a host that acts between two targets.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/api/shred_job.h"
#include "support/case_names.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/immutable_file.h"
#include "support/job_fixture.h"
#include "support/manifest.h"
#include "support/scripted_host.h"
#include "support/synthetic_folder.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::FakeClock;
using test::FaultyFileSystem;
using test::FsCall;
using test::HostCall;
using test::Manifest;
using test::ReadFile;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

const std::string kDots(10, '.');

// A chosen folder and, beside it, a folder outside the choice whose files
// must come through every job untouched.
class JobFixture : public test::JobTest {
protected:
    JobFixture() {
        chosen = dir.Folder("chosen");
        outside = dir.Folder("outside");
        WriteFile(outside + "/precious", "precious");
        WriteFile(outside + "/a", "outside a");
    }
    JobReport RunFolder() { return JobTest::RunFolder(chosen); }
    std::string In(const std::string& name) const { return chosen + "/" + name; }

    const TempFolder& root = dir;  // the folder both lie in
    std::string chosen;
    std::string outside;
};

// The suites, named by what they show: nothing outside the choice is
// touched, whatever happens to the paths; what is left is named, with its
// reason; the confirmation tells what the job will and will not do.
using ShredTouchesOnlyTheConfirmed = JobFixture;
using ShredNamesWhatItLeaves = JobFixture;
using ShredConfirms = JobFixture;

// Renaming the chosen folder away and putting a link to another folder in
// its place redirects nothing: the targets are destroyed where they are.
TEST_F(ShredTouchesOnlyTheConfirmed, FolderSwappedForALinkToAnotherFolder) {
    WriteFile(In("a"), kDots);
    WriteFile(In("b"), kDots);
    const auto before = Manifest(outside);
    const std::string moved = dir / "moved";
    host.onStep = [&](int step) {
        if (step != 3) return;
        ASSERT_EQ(::rename(chosen.c_str(), moved.c_str()), 0);
        ASSERT_EQ(::symlink(outside.c_str(), chosen.c_str()), 0);
    };
    const JobReport report = RunFolder();
    EXPECT_EQ(Manifest(outside), before);
    EXPECT_FALSE(Exists(moved + "/a"));
    EXPECT_FALSE(Exists(moved + "/b"));
    EXPECT_EQ(report.filesDestroyed, 2u);
    EXPECT_TRUE(report.leftAlone.empty());
}

// The same for the folder of a file-list target.
TEST_F(ShredTouchesOnlyTheConfirmed, FileListFolderSwappedForALink) {
    WriteFile(In("a"), kDots);
    const auto before = Manifest(outside);
    const std::string moved = dir / "moved";
    host.onStep = [&](int step) {
        if (step != 2) return;
        ASSERT_EQ(::rename(chosen.c_str(), moved.c_str()), 0);
        ASSERT_EQ(::symlink(outside.c_str(), chosen.c_str()), 0);
    };
    const JobReport report = RunFiles({In("a")});
    EXPECT_EQ(Manifest(outside), before);
    EXPECT_FALSE(Exists(moved + "/a"));
    EXPECT_EQ(report.filesDestroyed, 1u);
}

// A target whose name comes to hold another file during the job: that
// other file is never written, renamed or deleted, held open or not.
struct Swap {
    const char* label;
    bool holdOpen;
    std::function<void(const std::string& name, const std::string& outsideFile)> swap;
    friend void PrintTo(const Swap& s, std::ostream* os) { *os << s.label; }
};

class NameSwapped : public JobFixture, public ::testing::WithParamInterface<Swap> {};

TEST_P(NameSwapped, OtherFileIsNeverTouched) {
    options.holdTargetsOpen = GetParam().holdOpen;
    WriteFile(In("a"), kDots);
    WriteFile(In("b"), kDots);
    const auto before = Manifest(outside);
    host.onStep = [&](int step) {
        if (step == 3) GetParam().swap(In("a"), outside + "/precious");  // pass 2, before a
    };
    ::testing::internal::CaptureStderr();
    const JobReport report = RunFolder();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Manifest(outside), before);
    EXPECT_TRUE(Exists(In("a")));  // the other file's new name stays
    EXPECT_FALSE(Exists(In("b")));
    EXPECT_EQ(report.filesDestroyed, 1u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, In("a"));
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::Changed);
    // Asked about at most once, and only when it had to be opened again.
    EXPECT_EQ(host.CountOf(test::HostCall::OpenFailure), GetParam().holdOpen ? 0 : 1);
    // Standard error says what the open saw, in the system's words where the
    // system refused (a link) and in the program's where the name opened onto
    // another file: no error the system never gave.
    if (!GetParam().holdOpen) {
        EXPECT_NE(log.find("cannot open " + In("a") + ": "), std::string::npos) << log;
    }
    EXPECT_EQ(log.find(std::strerror(ESTALE)), std::string::npos) << log;
}

void HardLinkInstead(const std::string& name, const std::string& other) {
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_EQ(::link(other.c_str(), name.c_str()), 0);
}
void SymbolicLinkInstead(const std::string& name, const std::string& other) {
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), name.c_str()), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Races, NameSwapped,
                         ::testing::Values(Swap{"HardLinkHeld", true, HardLinkInstead},
                                           Swap{"HardLinkReopened", false, HardLinkInstead},
                                           Swap{"SymbolicLinkHeld", true, SymbolicLinkInstead},
                                           Swap{"SymbolicLinkReopened", false, SymbolicLinkInstead}), purgix::test::CaseName{});
// clang-format on

// Files that appear after the confirmation are no targets; a target that
// disappears is not counted as destroyed by the job.
TEST_F(ShredTouchesOnlyTheConfirmed, FilesAddedAndDeletedDuringTheJob) {
    WriteFile(In("a"), kDots);
    WriteFile(In("b"), kDots);
    host.onStep = [&](int step) {
        if (step != 1) return;
        WriteFile(In("late"), "late");
        ASSERT_EQ(::unlink(In("b").c_str()), 0);
    };
    const JobReport report = RunFolder();
    EXPECT_EQ(report.targetCount, 2u);
    EXPECT_EQ(ReadFile(In("late")), "late");
    EXPECT_FALSE(Exists(In("a")));
    EXPECT_EQ(report.filesDestroyed, 1u);
    ASSERT_TRUE(host.end.has_value());
    EXPECT_EQ(host.end->filesDestroyed, 1u);
    EXPECT_EQ(host.end->charactersWritten, 10u * 10 + 55);
}

// What a file-list job leaves on the disk, and why.
struct LeftCase {
    const char* label;
    // Makes the chosen paths in `chosen` and sets the faults.
    std::function<std::vector<std::string>(const std::string& chosen, FaultyFileSystem& fs)> make;
    std::uint64_t targets;
    std::uint64_t destroyed;
    std::vector<std::pair<std::string, LeftReason>> left;  // names in `chosen`
    std::vector<std::string> remaining;                    // names still there afterwards
    friend void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.label; }
};

class LeftAloneCases : public JobFixture, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(LeftAloneCases, CountAndListTellWhatHappened) {
    const LeftCase& c = GetParam();
    WriteFile(In("ok"), kDots);
    std::vector<std::string> paths = c.make(chosen, fs);
    paths.push_back(In("ok"));
    const auto before = Manifest(outside);
    const JobReport report = RunFiles(paths);
    EXPECT_EQ(report.targetCount, c.targets);
    EXPECT_EQ(report.filesDestroyed, c.destroyed);
    // Chosen paths that are no targets first, then what the job left.
    std::vector<std::pair<std::string, LeftReason>> left;
    for (const LeftAlone& l : report.notTargets) left.emplace_back(l.path, l.reason);
    for (const LeftAlone& l : report.leftAlone) left.emplace_back(l.path, l.reason);
    std::vector<std::pair<std::string, LeftReason>> expected;
    for (const auto& [name, reason] : c.left) expected.emplace_back(In(name), reason);
    EXPECT_EQ(left, expected);
    EXPECT_FALSE(Exists(In("ok")));
    for (const std::string& name : c.remaining) EXPECT_TRUE(Exists(In(name))) << name;
    EXPECT_EQ(Manifest(outside), before);
    // Those are told before the confirmation; the end counts what was
    // destroyed and names what the job left.
    EXPECT_EQ(host.notTargets.size(), report.notTargets.size());
    EXPECT_EQ(host.CountOf(test::HostCall::NotTargets), report.notTargets.empty() ? 0 : 1);
    ASSERT_TRUE(host.end.has_value());
    EXPECT_EQ(host.end->filesDestroyed, c.destroyed);
    EXPECT_EQ(host.end->leftAlone.size(), report.leftAlone.size());
}

std::vector<std::string> One(const std::string& chosen, const std::string& name) {
    WriteFile(chosen + "/" + name, kDots);
    return {chosen + "/" + name};
}

const std::string kLongName(300, 'n');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftAloneCases,
    ::testing::Values(
        LeftCase{"Unopenable",
                 [](const std::string& d, FaultyFileSystem& fs) {
                     fs.FailFor(FsCall::Open, d + "/x", EACCES);
                     return One(d, "x");
                 },
                 2, 1, {{"x", LeftReason::CouldNotOpen}}, {"x"}},
        LeftCase{"WriteFailure",
                 [](const std::string& d, FaultyFileSystem& fs) {
                     fs.FailFor(FsCall::Write, d + "/x", EIO);
                     return One(d, "x");
                 },
                 2, 1, {{"x", LeftReason::WriteFailed}}, {"x"}},
        LeftCase{"CannotBeDeleted",
                 [](const std::string& d, FaultyFileSystem& fs) {
                     fs.FailFor(FsCall::Rename, d + "/x", EPERM);
                     fs.FailFor(FsCall::Unlink, d + "/x", EPERM);
                     return One(d, "x");
                 },
                 2, 1, {{"x", LeftReason::CouldNotDelete}}, {"x"}},
        LeftCase{"DuplicatePath",
                 [](const std::string& d, FaultyFileSystem&) {
                     auto paths = One(d, "x");
                     paths.push_back(paths[0]);
                     return paths;
                 },
                 2, 2, {}, {}},
        LeftCase{"HardLinkedPair",
                 [](const std::string& d, FaultyFileSystem&) {
                     auto paths = One(d, "x");
                     EXPECT_EQ(::link(paths[0].c_str(), (d + "/y").c_str()), 0);
                     paths.push_back(d + "/y");
                     return paths;
                 },
                 2, 2, {}, {}},
        LeftCase{"OverLongPath", [](const std::string& d, FaultyFileSystem&) { return std::vector{d + "/" + kLongName}; },
                 1, 1, {{kLongName, LeftReason::CouldNotOpen}}, {}},
        LeftCase{"SymbolicLink",
                 [](const std::string& d, FaultyFileSystem&) {
                     EXPECT_EQ(::symlink("../outside/precious", (d + "/link").c_str()), 0);
                     return std::vector{d + "/link"};
                 },
                 1, 1, {{"link", LeftReason::SymbolicLink}}, {"link"}},
        LeftCase{"Pipe",
                 [](const std::string& d, FaultyFileSystem&) {
                     EXPECT_EQ(::mkfifo((d + "/pipe").c_str(), 0600), 0);
                     return std::vector{d + "/pipe"};
                 },
                 1, 1, {{"pipe", LeftReason::NotRegular}}, {"pipe"}}), purgix::test::CaseName{});
// clang-format on

// A file that is there but cannot be looked at when it is counted is named
// before the confirmation with the system's word, in a folder job as in a
// file-list job, and left as it is; the others go.
TEST_F(ShredNamesWhatItLeaves, AFileThatCannotBeLookedAtIsNamedInEitherJob) {
    for (const bool folderJob : {true, false}) {
        SCOPED_TRACE(folderJob ? "folder" : "file list");
        host = ScriptedHost();
        WriteFile(In("a"), kDots);
        WriteFile(In("b"), kDots);
        fs.FailFor(FsCall::StatAt, In("b"), EIO);
        testing::internal::CaptureStderr();
        const JobReport report = folderJob ? RunFolder() : RunFiles({In("a"), In("b")});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(host.Kinds(), (std::vector{HostCall::NotTargets, HostCall::Count, HostCall::End}));
        ASSERT_EQ(host.notTargets.size(), 1u);
        EXPECT_EQ(host.notTargets[0].path, In("b"));
        EXPECT_EQ(host.notTargets[0].reason, LeftReason::CouldNotOpen);
        EXPECT_EQ(host.notTargets[0].error, EIO);
        EXPECT_TRUE(host.targetsRemain);
        EXPECT_NE(log.find("cannot look at " + In("b") + ": " + std::strerror(EIO)), std::string::npos) << log;
        EXPECT_EQ(report.filesDestroyed, 1u);
        EXPECT_FALSE(Exists(In("a")));
        EXPECT_EQ(ReadFile(In("b")), kDots);
        ASSERT_EQ(::unlink(In("b").c_str()), 0);
    }
}

// A chosen folder that cannot be opened or read is said so, with its path,
// instead of being taken as empty.
TEST_F(ShredNamesWhatItLeaves, FolderThatCannotBeReadIsSaidSo) {
    fs.FailFor(FsCall::OpenFolder, chosen, EACCES);
    host.goOnAnswers = {false};
    JobReport report = RunFolder();
    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::OpenFailure, test::HostCall::End}));
    EXPECT_EQ(host.PathsOf(test::HostCall::OpenFailure), std::vector{chosen});
    EXPECT_EQ(report.ending, JobReport::Ending::Cancelled);
    EXPECT_FALSE(report.started);

    ScriptedHost again;
    WriteFile(In("a"), kDots);
    FaultyFileSystem listing;
    listing.FailFor(FsCall::List, chosen, EIO);
    report = ShredFolder(again, listing, chosen, passes, options);
    ASSERT_GE(again.calls.size(), 2u);
    EXPECT_EQ(again.PathsOf(test::HostCall::OpenFailure), std::vector{chosen});
    EXPECT_EQ(again.calls[1].kind, test::HostCall::Count);
    EXPECT_EQ(again.ConfirmedCount(), 0u);  // what could be read: nothing
    EXPECT_EQ(ReadFile(In("a")), kDots);
}

// The prompt for a target that cannot be opened comes once per job, not
// once per pass; a stopped job names nothing after its summary.
TEST_F(ShredNamesWhatItLeaves, UnopenableTargetIsAskedAboutOnce) {
    WriteFile(In("x"), kDots);
    fs.FailFor(FsCall::Open, In("x"), EACCES);
    RunFiles({In("x")});
    EXPECT_EQ(host.PathsOf(test::HostCall::OpenFailure), std::vector{In("x")});
}

// A real file the system refuses to write, whoever asks.
TEST_F(ShredNamesWhatItLeaves, ImmutableFileIsLeftWithItsContent) {
    WriteFile(In("frozen"), kDots);
    JobReport report;
    {
        test::ImmutableFile frozen(In("frozen"));
        if (!frozen.made()) GTEST_SKIP() << frozen.refusal();
        report = RunFiles({In("frozen")});
    }
    EXPECT_EQ(ReadFile(In("frozen")), kDots);
    EXPECT_EQ(report.filesDestroyed, 0u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::CouldNotOpen);
}

// A folder whose entries cannot be changed: only a user without privileges
// is refused, so the test runs when the tests do not run as root.
TEST_F(ShredNamesWhatItLeaves, ReadOnlyFolderLeavesItsFiles) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may change any folder";
    WriteFile(In("x"), kDots);
    ASSERT_EQ(::chmod(chosen.c_str(), 0555), 0);
    const JobReport report = RunFiles({In("x")});
    ::chmod(chosen.c_str(), 0755);
    EXPECT_TRUE(Exists(In("x")));
    EXPECT_EQ(report.filesDestroyed, 0u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::CouldNotDelete);
}

// After a Yes to the stop prompt nothing is renamed or deleted, and no box
// follows the summary.
TEST_F(ShredNamesWhatItLeaves, StoppedJobNamesNothing) {
    WriteFile(In("x"), kDots);
    host.stopRequested = true;
    host.stopAnswers = {true};
    const JobReport report = RunFiles({In("x"), dir / "missing"});
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_TRUE(report.leftAlone.empty());
    EXPECT_EQ(host.Kinds().back(), test::HostCall::End);
    EXPECT_TRUE(host.end->leftAlone.empty());
    EXPECT_EQ(host.end->filesDestroyed, 0u);
    EXPECT_EQ(ReadFile(In("x")), kDots);
}

// Chosen paths that are gone are told first, in order, with the system's
// reason; with nothing left to destroy nothing more is asked or shown.
TEST_F(ShredConfirms, NothingLeftToDestroyIsToldInOneBox) {
    std::vector<std::string> paths;
    for (int i = 0; i < 23; ++i) paths.push_back(dir / ("missing" + std::to_string(i)));
    ASSERT_EQ(::mkfifo((chosen + "/pipe").c_str(), 0600), 0);
    paths.push_back(chosen + "/pipe");
    const JobReport report = RunFiles(paths);
    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::NotTargets, test::HostCall::End}));
    EXPECT_FALSE(host.targetsRemain);
    ASSERT_EQ(host.notTargets.size(), 24u);
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(host.notTargets[i].path, paths[i]);
        EXPECT_EQ(host.notTargets[i].reason, LeftReason::CouldNotOpen);
        EXPECT_EQ(host.notTargets[i].error, ENOENT);
    }
    EXPECT_EQ(host.notTargets[23].reason, LeftReason::NotRegular);
    EXPECT_EQ(host.progress.created, 0);
    EXPECT_EQ(host.progress.steps, 0);
    EXPECT_FALSE(report.started);
    EXPECT_EQ(report.ending, JobReport::Ending::Declined);
    EXPECT_TRUE(Exists(chosen + "/pipe"));
}

// With targets beside them, the job goes on to the confirmation, which is
// given the targets' paths for its list.
TEST_F(ShredConfirms, NotTargetsComeBeforeTheConfirmationOfTheOthers) {
    WriteFile(In("a"), kDots);
    WriteFile(In("b"), kDots);
    const JobReport report = RunFiles({In("a"), dir / "missing", In("b")});
    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::NotTargets, test::HostCall::Count, test::HostCall::End}));
    EXPECT_TRUE(host.targetsRemain);
    ASSERT_TRUE(host.confirmation.has_value());
    EXPECT_EQ(host.confirmation->count, 2u);
    EXPECT_EQ(host.confirmation->firstPaths, (std::vector{In("a"), In("b")}));
    EXPECT_EQ(report.filesDestroyed, 2u);
    EXPECT_TRUE(report.leftAlone.empty()) << "told before, not again after the summary";
}

// The confirmation says where the targets are: the folder of the chosen
// files, as chosen, or how many folders and the first of them.
TEST_F(ShredConfirms, ConfirmationNamesTheFoldersOfTheTargets) {
    const std::string other = root / "other";
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    WriteFile(In("a"), kDots);
    WriteFile(other + "/b", kDots);
    host.countAnswer = false;
    RunFiles({In("a")});
    ASSERT_TRUE(host.confirmation.has_value());
    EXPECT_EQ(host.confirmation->folders, 1u);
    EXPECT_EQ(host.confirmation->firstFolder, FolderOf(In("a")));
    RunFiles({other + "/b", In("a")});
    EXPECT_EQ(host.confirmation->folders, 2u);
    EXPECT_EQ(host.confirmation->firstFolder, other);
    ShredFolder(host, fs, outside + "/.", passes, options);
    EXPECT_EQ(host.confirmation->folders, 1u);
    EXPECT_EQ(host.confirmation->firstFolder, outside + "/.");
}

// The confirmation's list holds the first paths only, however many targets.
TEST_F(ShredConfirms, ConfirmationListsTheFirstTwoHundredTargets) {
    std::vector<std::string> paths;
    for (int i = 0; i < 250; ++i) {
        paths.push_back(In("f" + std::to_string(i)));
        WriteFile(paths.back(), "");
    }
    host.countAnswer = false;
    RunFiles(paths);
    ASSERT_TRUE(host.confirmation.has_value());
    EXPECT_EQ(host.confirmation->count, 250u);
    ASSERT_EQ(host.confirmation->firstPaths.size(), TargetsToConfirm::kPathsShown);
    EXPECT_EQ(host.confirmation->firstPaths.back(), paths[199]);
}

// A target with a name nobody chose is told of before the confirmation;
// Cancel there ends the job as a declined confirmation: nothing touched,
// the pass count raised all the same.
TEST_F(ShredConfirms, OtherNamesAreToldBeforeTheConfirmation) {
    WriteFile(In("a"), kDots);
    ASSERT_EQ(::link(In("a").c_str(), (outside + "/a-too").c_str()), 0);
    passes = 3;
    host.storageAnswer = false;
    const JobReport report = RunFolder();
    ASSERT_EQ(host.storageSummaries.size(), 1u);
    EXPECT_EQ(host.storageSummaries[0].HardLinked(), 1u);
    EXPECT_EQ(host.Kinds(), (std::vector{test::HostCall::Storage, test::HostCall::End}));
    EXPECT_EQ(report.ending, JobReport::Ending::Declined);
    EXPECT_EQ(report.passes, 10u);
    EXPECT_EQ(ReadFile(In("a")), kDots);
    EXPECT_EQ(host.progress.created, 0);
}

// Both names chosen: none is left over, so there is nothing to tell of
// them, and both go.
TEST_F(ShredConfirms, BothNamesChosenLeaveNoOtherName) {
    WriteFile(In("a"), kDots);
    ASSERT_EQ(::link(In("a").c_str(), In("b").c_str()), 0);
    const JobReport report = RunFiles({In("a"), In("b")});
    for (const StorageSummary& summary : host.storageSummaries) EXPECT_EQ(summary.HardLinked(), 0u);
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_FALSE(Exists(In("a")));
    EXPECT_FALSE(Exists(In("b")));
}

// Chosen files in more folders than descriptors are left: said so before
// the confirmation, and nothing touched, rather than most of them left as
// unopenable after it.
TEST_F(ShredConfirms, OutOfDescriptorsForTheFoldersIsSaidBeforeTheConfirmation) {
    WriteFile(In("a"), kDots);
    WriteFile(outside + "/b", kDots);
    fs.Fail(FsCall::OpenFolder, 2, EMFILE);
    passes = 3;
    const JobReport report = RunFiles({In("a"), outside + "/b"});
    EXPECT_EQ(host.Kinds(), (std::vector<HostCall>{HostCall::CountFailure, HostCall::End}));
    EXPECT_EQ(host.countFailure, CountFailure::TooManyFolders);
    EXPECT_EQ(report.ending, JobReport::Ending::Declined);
    EXPECT_EQ(report.passes, 10u);
    EXPECT_EQ(ReadFile(In("a")), kDots);
    EXPECT_EQ(host.progress.created, 0);
}

// The job over `folder` with at most 64 descriptors: 0 when it destroyed all
// of its 100 files, wrote what it should, and kept below the limit.
int ShredWithFewDescriptors(const std::string& folder) {
    const rlimit low{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 3;
    ScriptedHost host;
    int mostOpen = 0;
    host.onStep = [&](int) {
        int open = 0;
        for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
        mostOpen = std::max(mostOpen, open);
    };
    FakeClock clock;
    JobOptions options;
    options.clock = &clock;
    std::uint32_t passes = 10;
    const JobReport report = ShredFolder(host, RealFileSystem(), folder, passes, options);
    const bool whole = report.filesDestroyed == 100 && report.charactersWritten == 100 * (10 * 10 + 55);
    return whole && mostOpen < 64 ? 0 : 1;
}

// With fewer descriptors than targets, as many targets as the budget allows
// are held and the others opened again at every pass: the job still
// destroys them all and never holds more descriptors than it may.
TEST(FewDescriptors, HoldSomeTargetsAndOpenTheRestAgain) {
    TempFolder dir;
    for (int i = 0; i < 100; ++i) WriteFile(dir / ("f" + std::to_string(i)), std::string(10, '.'));
    EXPECT_EXIT(std::_Exit(ShredWithFewDescriptors(dir.path())), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(Exists(dir / "f0"));
}

// A folder of 300,000 entries: subfolders, hard-linked pairs and names gone
// since the listing. The count looks at every other entry once and at
// nothing else, and finds each file once, however many names came before it.
std::vector<test::SyntheticFolder::Entry> LargeListing() {
    std::vector<test::SyntheticFolder::Entry> entries;
    for (std::uint64_t i = 0; i < 300000; ++i) {
        test::SyntheticFolder::Entry e;
        e.name = "f" + std::to_string(i);
        e.inode = i % 10 == 5 ? i : i + 1;  // every tenth a second name of the one before
        e.kind = i % 100 == 99 ? FileKind::Directory : FileKind::Regular;
        e.gone = i % 1000 == 7;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::uint64_t FilesOf(const std::vector<test::SyntheticFolder::Entry>& entries) {
    std::unordered_set<std::uint64_t> files;
    for (const auto& e : entries)
        if (e.kind == FileKind::Regular && !e.gone) files.insert(e.inode);
    return files.size();
}

// A job over the synthetic listing whose confirmation is declined.
class LargeCount : public ::testing::Test {
protected:
    LargeCount() {
        host.countAnswer = false;
        options.storageWarning = false;
    }
    void ExpectConfirmationOfEveryFile(const JobReport& report) {
        EXPECT_EQ(report.targetCount, FilesOf(entries));
        // Names gone since the listing are told first, in a file list.
        ASSERT_GE(host.calls.size(), 2u);
        const ScriptedHost::Call& count = host.calls[host.calls.size() - 2];
        EXPECT_EQ(count.kind, HostCall::Count);
        EXPECT_EQ(count.count, FilesOf(entries));
        EXPECT_EQ(host.calls.back().kind, HostCall::End);
    }

    TempFolder real;
    const std::vector<test::SyntheticFolder::Entry> entries = LargeListing();
    test::SyntheticFolder synthetic{real.path(), entries};
    FaultyFileSystem fs{synthetic};
    ScriptedHost host;
    JobOptions options;
    std::uint32_t passes = 10;
};

TEST_F(LargeCount, EveryEntryOfAFolderIsLookedAtOnce) {
    const JobReport report = ShredFolder(host, fs, real.path(), passes, options);
    const auto looked =
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.kind != FileKind::Directory; });
    EXPECT_EQ(fs.Calls(FsCall::StatAt), looked);
    // The folder's listing, and the root's, for the folders no one shreds whole.
    EXPECT_EQ(fs.Calls(FsCall::List), 2);
    EXPECT_EQ(fs.Calls(FsCall::Open), 0);
    ExpectConfirmationOfEveryFile(report);
}

// The same for a list of the names, some of them given twice: one look per
// name given, one open of their folder.
TEST_F(LargeCount, EveryPathOfAFileListIsLookedAtOnce) {
    std::vector<std::string> paths;
    for (const auto& e : entries)
        if (e.kind == FileKind::Regular) paths.push_back(real / e.name);
    for (std::size_t i = 0; i < paths.size(); i += 1000) paths.push_back(paths[i]);
    const JobReport report = ShredFileList(host, fs, paths, passes, options);
    EXPECT_EQ(fs.Calls(FsCall::StatAt), static_cast<int>(paths.size()));
    EXPECT_EQ(fs.Calls(FsCall::OpenFolder), 1);
    ExpectConfirmationOfEveryFile(report);
}

}  // namespace
}  // namespace purgix
