// The headless driver runs the real job; these tests run the real driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "support/losing_writes_mount.h"
#include "support/case_names.h"
#include "support/mounted_folder.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "ui/job_words.h"

namespace purgix {
namespace {

using test::Exists;
using test::TempFolder;
using test::WriteFile;

struct DriverRun {
    int status = -1;
    std::string out;
};

// Runs the driver with `arguments` (already quoted), keeping its standard
// output; standard error goes to `errorFile`.
DriverRun RunDriver(const std::string& arguments, const std::string& errorFile) {
    const std::string command =
        std::string("'") + PURGIX_BINARY_DIR + "/bench/purgix-bench' " + arguments + " 2>'" + errorFile + "'";
    DriverRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Runs the driver with `options` over a folder of two files: every box it
// answers goes to standard error, the summary alone to standard output.
void ExpectFolderShreddedWithTheSummaryOnStandardOutput(const std::string& options) {
    TempFolder dir;
    TempFolder logs;
    WriteFile(dir / "a", std::string(100, '.'));
    WriteFile(dir / "b", "");
    // The folder lies on whatever disk the machine has: its journal and its
    // device's trim are not this test's.
    const DriverRun run = RunDriver(options + "--files-only --passes 3 '" + dir.path() + "'", logs / "err");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::ReadFile(logs / "err"),
              ConfirmationText({2, {}, 1, dir.path(), true}) + "\n");  // every box answered
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / "b"));
    // The summary in the interface language, the seconds being whatever they were.
    JobReport report;
    report.filesDestroyed = 2;
    report.charactersWritten = 1055;
    const std::string summary = SummaryText(report);
    const std::string fixed = summary.substr(0, summary.rfind("0.00"));
    ASSERT_EQ(run.out.substr(0, fixed.size()), fixed) << run.out;
    EXPECT_TRUE(std::regex_match(run.out.substr(fixed.size()), std::regex("[0-9]+\\.[0-9]{2} s\n"))) << run.out;
}

TEST(BenchDriver, ShredsAFolderAndPrintsTheConfirmationThenTheSummary) {
    ExpectFolderShreddedWithTheSummaryOnStandardOutput("");
}

// The same job through the program's windows, on the offscreen platform:
// the same answers, the same output.
TEST(BenchDriver, WindowedRunShredsTheFolderToo) {
    test::ScopedEnvironment offscreen(
        std::map<std::string, std::optional<std::string>>{{"QT_QPA_PLATFORM", "offscreen"}});
    ExpectFolderShreddedWithTheSummaryOnStandardOutput("--window ");
}

// Whatever was left on the disk is named on standard error, and the run fails.
TEST(BenchDriver, NamesWhatWasLeftAndFails) {
    TempFolder dir;
    TempFolder logs;
    WriteFile(dir / "a", "data");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const DriverRun run = RunDriver("--files-only '" + (dir / "a") + "' '" + (dir / "pipe") + "'", logs / "err");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_TRUE(Exists(dir / "pipe"));
    JobReport report;
    report.filesDestroyed = 1;
    EXPECT_EQ(run.out.rfind(SummaryText(report).substr(0, 30), 0), 0u) << run.out;
    // Told before the confirmation, which follows.
    const std::string err = test::ReadFile(logs / "err");
    const std::string left = NotTargetsText({{dir / "pipe", LeftReason::NotRegular}}, true);
    EXPECT_EQ(err.find(left), 0u) << err;
    EXPECT_NE(err.find(ConfirmCountText({1, {}, 1, dir.path()})), std::string::npos) << err;
}

// A file whose writes the file system lost is named with its reason, the
// first byte that differs goes to standard error, and the run fails; with
// --no-verify nothing is read back, and the run says all was destroyed.
TEST(BenchDriver, AFileThatDoesNotReadBackFailsTheRunUnlessNotVerified) {
    for (const char* option : {"", "--no-verify "}) {
        SCOPED_TRACE(option);
        test::LosingWritesMount mount;
        if (!mount.Mount("lost")) GTEST_SKIP() << mount.refusal();
        TempFolder logs;
        WriteFile(mount.root() + "/lost", std::string(8182, '.'));
        WriteFile(mount.root() + "/kept", std::string(100, '.'));
        const DriverRun run = RunDriver(option + ("'" + mount.path() + "'"), logs / "err");
        const std::string err = test::ReadFile(logs / "err");
        EXPECT_FALSE(Exists(mount.root() + "/kept"));
        const std::string left = LeftAloneText({{mount.path() + "/lost", LeftReason::ReadBack}});
        const std::string cause =
            "purgix: cannot read back " + mount.path() + "/lost: the device gives other bytes from offset 0\n";
        if (*option == 0) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(err.find(left), std::string::npos) << err;
            EXPECT_NE(err.find(cause), std::string::npos) << err;
            EXPECT_EQ(test::ReadFile(mount.root() + "/lost"), std::string(8182, '.'));
        } else {
            EXPECT_EQ(run.status, 0) << err;
            EXPECT_EQ(err.find(left), std::string::npos) << err;
            EXPECT_FALSE(Exists(mount.root() + "/lost")) << "removed with its old bytes never overwritten";
        }
    }
}

// Where overwriting cannot reach the old data, the driver says so before the
// confirmation, naming the file system as the system names it; on a plain
// disk it says nothing of the kind.
struct StorageCase {
    const char* label;
    const char* type;  // what the warning must name; empty: no warning
    std::function<bool(test::MountedFolder&)> mount;
    friend void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.label; }
};

class DriverStorage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(DriverStorage, WarnsBeforeTheConfirmation) {
    test::MountedFolder mount;
    if (!GetParam().mount(mount)) GTEST_SKIP() << mount.refusal();
    TempFolder logs;
    WriteFile(mount.path() + "/a", std::string(100, '.'));
    WriteFile(mount.path() + "/b", "x");
    const DriverRun run = RunDriver("'" + mount.path() + "'", logs / "err");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(Exists(mount.path() + "/a"));
    const std::string err = test::ReadFile(logs / "err");
    const std::string head = StorageWarningText(StorageSummary()).substr(0, 20);
    const std::size_t warning = err.find(head);
    if (*GetParam().type == 0) {
        EXPECT_EQ(warning, std::string::npos) << err;
        return;
    }
    ASSERT_NE(warning, std::string::npos) << err;
    EXPECT_LT(warning, err.find(ConfirmCountText({2, {}, 1, mount.path()})));
    EXPECT_NE(err.find(std::string("(") + GetParam().type + "), 2 file(s)"), std::string::npos) << err;
}

// Only a plain disk stays silent: an ext4 image is called flash where the
// build folder's disk is not rotational.
bool BuildFolderOnSpinningDisk() {
    struct stat st {};
    if (::stat(PURGIX_BINARY_DIR, &st) != 0) return false;
    const std::string block =
        "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::string rotational = test::ReadFile(block + "/queue/rotational");
    if (rotational.empty()) rotational = test::ReadFile(block + "/../queue/rotational");
    return rotational == "1\n";
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, DriverStorage,
    ::testing::Values(StorageCase{"Tmpfs", "tmpfs",
                                  [](test::MountedFolder& m) { return m.Mount("purgix-test", "tmpfs", "size=4m"); }},
                      StorageCase{"Btrfs", "btrfs",
                                  [](test::MountedFolder& m) { return m.MountImage("mkfs.btrfs -q", "btrfs"); }},
                      StorageCase{"Ext4OnASpinningDisk", "",
                                  [](test::MountedFolder& m) {
                                      return BuildFolderOnSpinningDisk() && m.MountImage("mkfs.ext4 -q", "ext4");
                                  }}),
    purgix::test::CaseName{});

// A folder whose path is longer than the system takes is said so, with the
// system's word, and is not taken for a file that is no regular file.
TEST(BenchDriver, OverLongFolderPathIsSaidSo) {
    TempFolder root;
    TempFolder logs;
    std::string path = root.path();
    const std::string segment(200, 'd');
    while (path.size() < 4000) {
        path += "/" + segment;
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    }
    const int parent = ::open(path.c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    ASSERT_EQ(::mkdirat(parent, segment.c_str(), 0700), 0);
    ::close(parent);
    const std::string folder = path + "/" + segment;
    const DriverRun run = RunDriver("--files-only '" + folder + "'", logs / "err");
    const std::string err = test::ReadFile(logs / "err");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(err.find(std::strerror(ENAMETOOLONG)), std::string::npos) << err;
    const std::string box = LeftAloneText({{folder, LeftReason::NotRegular}});
    EXPECT_EQ(err.find(box.substr(box.find(folder))), std::string::npos) << err;  // "...: not a regular file"
    // GNU rm walks from folder to folder, where a path this long is no trouble.
    EXPECT_EQ(std::system(("rm -rf '" + root / segment + "'").c_str()), 0);
}

// On ext4 with a journal the driver answers yes to erasing it, as it answers
// its other questions; with --keep-journal it answers no, and the names are
// said to remain, the run's own result the same.
TEST(BenchDriver, ErasesTheJournalUnlessToldToKeepIt) {
    const test::ScopedLocale language = test::English();
    for (const bool keep : {false, true}) {
        test::MountedFolder disk;
        if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
        const std::string folder = disk.path() + "/letters";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        WriteFile(folder + "/old-name-of-a-letter.txt", "dear");
        TempFolder logs;
        const DriverRun run = RunDriver(std::string(keep ? "--keep-journal " : "") + "'" + folder + "'", logs / "err");
        EXPECT_EQ(run.status, 0) << keep;
        EXPECT_FALSE(Exists(folder + "/old-name-of-a-letter.txt"));
        const std::string err = test::ReadFile(logs / "err");
        EXPECT_NE(err.find("The journals of these file systems may still hold"), std::string::npos) << err;
        EXPECT_EQ(err.find("you chose to keep it") != std::string::npos, keep) << err;
        ASSERT_TRUE(disk.Remount());
        const std::string image = test::ReadFile(disk.image());
        EXPECT_EQ(image.find("old-name-of-a-letter") != std::string::npos, keep) << "names on the image, keep " << keep;
    }
}

TEST(BenchDriver, BadUsageFailsWithAMessage) {
    TempFolder logs;
    for (const char* arguments : {"", "--passes", "--passes ten x", "--passes 4294967296 x", "--frobnicate x",
                                  "--window --commit file x", "--yes-at-stop 2 x", "--window --yes-at-stop x"}) {
        SCOPED_TRACE(arguments);
        const DriverRun run = RunDriver(arguments, logs / "err");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(test::ReadFile(logs / "err").find("usage: purgix-bench"), std::string::npos);
    }
}

// The home folder is refused as the window refuses it, nothing touched;
// only --no-preserve-root, for tests on throwaway folders, lifts that.
TEST(BenchDriver, RefusesTheHomeFolderUnlessTold) {
    TempFolder home;
    TempFolder logs;
    WriteFile(home / ".profile", "settings");
    const test::ScopedEnvironment fakeHome(std::map<std::string, std::optional<std::string>>{{"HOME", home.path()}});
    const DriverRun refused = RunDriver("'" + home.path() + "'", logs / "err");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(test::ReadFile(logs / "err"), ProtectedFolderText(home.path()) + "\n");
    EXPECT_EQ(test::ReadFile(home / ".profile"), "settings");

    EXPECT_EQ(RunDriver("--window --no-preserve-root '" + home.path() + "'", logs / "err").status, 2);
    EXPECT_TRUE(Exists(home / ".profile"));

    const DriverRun lifted = RunDriver("--files-only --no-preserve-root '" + home.path() + "'", logs / "err");
    EXPECT_EQ(lifted.status, 0) << test::ReadFile(logs / "err");
    EXPECT_FALSE(Exists(home / ".profile"));
}

}  // namespace
}  // namespace purgix
