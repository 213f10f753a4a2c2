// Targets that do not keep still: files another program is writing, names
// with something mounted on them, file systems that number files anew, and
// a folder whose commit fails after the deletions. The job still touches
// only what was confirmed and counts only what is gone for good.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/shred_job.h"
#include "support/case_names.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/job_fixture.h"
#include "support/mounted_folder.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::FakeClock;
using test::FaultyFileSystem;
using test::FsCall;
using test::MountedFolder;
using test::ReadFile;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

const std::string kDots(10, '.');

std::vector<std::pair<std::string, LeftReason>> LeftOf(const JobReport& report) {
    std::vector<std::pair<std::string, LeftReason>> left;
    for (const LeftAlone& l : report.leftAlone) left.emplace_back(l.path, l.reason);
    return left;
}

void Append(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::fsync(fd), 0);  // on the disk, as a logger's lines would be
    ::close(fd);
}

// A held file that cannot be looked at before its pass is left as a failed
// write, nothing written over it at that pass, whether a writer thread or
// the job's own would write it. Its first pass's look is its open's: the
// looks at the open file fail from the second pass on.
TEST(UnlookedTargets, AreLeftAsFailedWritesOnEveryThread) {
    for (const std::size_t writers : {std::size_t{8}, std::size_t{0}}) {
        SCOPED_TRACE(writers);
        TempFolder dir;
        test::FaultyFileSystem fs;
        ScriptedHost host;
        JobOptions options;
        options.writerThreads = writers;
        const std::string a = dir / "a";
        const std::string b = dir / "b";
        WriteFile(a, std::string(100, '.'));
        WriteFile(b, std::string(100, '.'));
        fs.FailLooksAt(b, EIO);
        testing::internal::CaptureStderr();
        const JobReport report = ShredFileList(host, fs, {a, b}, 10, options);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report.filesDestroyed, 1u);
        EXPECT_EQ(LeftOf(report), (std::vector<std::pair<std::string, LeftReason>>{{b, LeftReason::WriteFailed}}));
        ASSERT_EQ(report.leftAlone.size(), 1u);
        EXPECT_EQ(report.leftAlone[0].error, EIO);
        const std::string leftB = ReadFile(b);
        EXPECT_EQ(leftB.size(), 101u) << "the first pass only";
        EXPECT_EQ(leftB.find('.'), std::string::npos);
        EXPECT_EQ(report.charactersWritten, 10u * 100 + 55 + 101);
        EXPECT_NE(stderrText.find("cannot look at " + b + ": Input/output error"), std::string::npos) << stderrText;
        EXPECT_FALSE(Exists(a));
    }
}

// Memory that runs out on a thread of the job's: a writer's, a read-back
// worker's, a commit thread's, or the served wait's. The job ends with its
// summary as after any failure, the target concerned (or, where the job's
// own thread could not go on, every target) named with the system's word,
// and never says destroyed of a target that is still there.
TEST(OutOfMemory, OnAWorkerThreadEndsTheJobAsAnyFailure) {
    struct Case {
        const char* where;
        FsCall call;
        CommitWay way;
        LeftReason reason;
        std::size_t left;
    };
    // clang-format off
    const Case cases[] = {
        {"a writer",           FsCall::Write,          CommitWay::Measured,        LeftReason::WriteFailed, 1},
        {"a read-back worker", FsCall::Read,           CommitWay::Measured,        LeftReason::ReadBack,    1},
        {"a commit thread",    FsCall::SyncData,       CommitWay::EachFile,        LeftReason::WriteFailed, 1},
        {"the served wait",    FsCall::SyncFileSystem, CommitWay::WholeFileSystem, LeftReason::WriteFailed, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TempFolder dir;
        test::FaultyFileSystem fs;
        ScriptedHost host;
        JobOptions options;
        options.groupCommitLimits.way = c.way;
        const std::string a = dir / "a";
        const std::string b = dir / "b";
        WriteFile(a, std::string(100, '.'));
        WriteFile(b, std::string(100, '.'));
        std::atomic<bool> thrown = false;
        fs.onCall = [&](FsCall call) {
            if (call == c.call && !thrown.exchange(true)) throw std::bad_alloc();
        };
        testing::internal::CaptureStderr();
        const JobReport report = ShredFileList(host, fs, {a, b}, 10, options);
        testing::internal::GetCapturedStderr();
        fs.onCall = nullptr;
        EXPECT_TRUE(thrown);
        ASSERT_TRUE(host.end.has_value());  // the summary was told
        EXPECT_EQ(report.filesDestroyed, 2 - c.left);
        ASSERT_EQ(report.leftAlone.size(), c.left);
        for (const LeftAlone& left : report.leftAlone) {
            EXPECT_EQ(left.reason, c.reason);
            EXPECT_EQ(left.error, ENOMEM);
            EXPECT_TRUE(Exists(left.path));
        }
    }
}

// How often `needle` is found in the file at `path`.
std::size_t Occurrences(const std::string& path, const std::string& needle) {
    const std::string data = ReadFile(path);
    std::size_t count = 0;
    for (std::size_t at = data.find(needle); at != std::string::npos; at = data.find(needle, at + 1)) ++count;
    return count;
}

using UnsteadyTargets = test::JobTest;

// A log another program appends to during the job: every later pass covers
// what the file holds at that pass, so none of the appended lines stays on
// the disk. Looked for on the raw image, where the lines would be found.
TEST_F(UnsteadyTargets, LinesAppendedDuringThePassesAreOverwrittenToo) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
    const std::string log = disk.path() + "/app.log";
    WriteFile(log, std::string(100, '.'));
    std::string lines;
    for (int i = 0; i < 5000; ++i) lines += "appended line " + std::to_string(100000 + i) + "\n";
    host.onStep = [&](int step) {
        if (step == 2) Append(log, lines);  // between pass 1 and pass 2
    };
    const JobReport report = RunFiles({log});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_FALSE(Exists(log));
    EXPECT_EQ(report.charactersWritten, 101 + 9 * (100 + lines.size()) + 45 + 9);
    ASSERT_TRUE(disk.Remount()) << disk.refusal();  // every block on the image
    EXPECT_EQ(Occurrences(disk.image(), "appended line 1"), 0u);
}

// A target changed after its last pass, by a size or a time, is not the
// file the passes left: it stays under its own name with what was done to it.
struct LateChange {
    const char* label;
    std::function<void(const std::string& path)> change;
    friend void PrintTo(const LateChange& c, std::ostream* os) { *os << c.label; }
};

class ChangedAfterTheLastPass : public UnsteadyTargets, public ::testing::WithParamInterface<LateChange> {};

TEST_P(ChangedAfterTheLastPass, IsLeftAloneAsChanged) {
    // Written on this thread, so that the change comes after the last write.
    options.writerThreads = 0;
    const std::string a = dir / "a";
    const std::string b = dir / "b";
    WriteFile(a, kDots);
    WriteFile(b, kDots);
    host.onStep = [&](int step) {
        if (step == 20) GetParam().change(a);  // pass 10, after a's last write
    };
    const JobReport report = RunFiles({a, b});
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_FALSE(Exists(dir / kScratchName));
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(LeftOf(report), (std::vector<std::pair<std::string, LeftReason>>{{a, LeftReason::Changed}}));
    ASSERT_TRUE(host.end.has_value());
    EXPECT_EQ(LeftOf(*host.end), LeftOf(report));  // told to the person after the summary
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAfterTheLastPass,
    ::testing::Values(LateChange{"Grown", [](const std::string& p) { Append(p, "more\n"); }},
                      LateChange{"Shrunk", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 3), 0); }},
                      LateChange{"WrittenInPlace", [](const std::string& p) {
                                     // Another program's write, a second after the pass's.
                                     const int fd = ::open(p.c_str(), O_WRONLY);
                                     ASSERT_GE(fd, 0);
                                     ASSERT_EQ(::pwrite(fd, "mine", 4, 0), 4);
                                     struct stat st {};
                                     ASSERT_EQ(::fstat(fd, &st), 0);
                                     const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
                                     ASSERT_EQ(::futimens(fd, times), 0);
                                     ::close(fd);
                                 }}), purgix::test::CaseName{});
// clang-format on

// A file of another file system bind-mounted onto a name of the folder.
class BoundFile {
public:
    BoundFile(const std::string& source, const std::string& name) : name_(name) {
        WriteFile(name_, "");
        if (::mount(source.c_str(), name_.c_str(), nullptr, MS_BIND, nullptr) == 0) bound_ = true;
    }
    ~BoundFile() {
        if (bound_) ::umount2(name_.c_str(), MNT_DETACH);
    }
    bool bound() const { return bound_; }

private:
    std::string name_;
    bool bound_ = false;
};

// A mount point is never a target: a folder job leaves it out as it leaves
// out subfolders, and one chosen by name is named as left alone.
TEST_F(UnsteadyTargets, MountPointsAreNoTargets) {
    MountedFolder memory;
    if (!memory.Mount("purgix-test", "tmpfs", "size=1m")) GTEST_SKIP() << memory.refusal();
    const std::string other = memory.path() + "/other";
    WriteFile(other, "another file system's file");
    const std::string chosen = dir.Folder("chosen");
    WriteFile(chosen + "/a", kDots);
    BoundFile bound(other, chosen + "/bound");
    if (!bound.bound()) GTEST_SKIP() << "bind mounts are refused here";

    const JobReport folderJob = RunFolder(chosen);
    EXPECT_EQ(folderJob.targetCount, 1u);
    EXPECT_EQ(folderJob.filesDestroyed, 1u);
    EXPECT_TRUE(folderJob.leftAlone.empty());
    EXPECT_FALSE(Exists(chosen + "/a"));
    EXPECT_EQ(ReadFile(other), "another file system's file");

    WriteFile(chosen + "/a", kDots);
    const JobReport listJob = RunFiles({chosen + "/bound", chosen + "/a"});
    EXPECT_EQ(listJob.targetCount, 1u);
    EXPECT_EQ(listJob.filesDestroyed, 1u);
    // Chosen, it is told before the confirmation as no target.
    EXPECT_TRUE(listJob.leftAlone.empty());
    ASSERT_EQ(listJob.notTargets.size(), 1u);
    EXPECT_EQ(listJob.notTargets[0].path, chosen + "/bound");
    EXPECT_EQ(listJob.notTargets[0].reason, LeftReason::MountPoint);
    EXPECT_EQ(ReadFile(other), "another file system's file");
    EXPECT_EQ(ReadFile(chosen + "/bound"), "another file system's file");
}

// When the commit of the folder's name changes fails, the names may come
// back: those files are not counted, and are named with their own reason.
TEST_F(UnsteadyTargets, FailedFolderCommitCountsNothingOfThatFolder) {
    const std::string chosen = dir.Folder("chosen");
    const std::string elsewhere = dir.Folder("elsewhere");
    WriteFile(chosen + "/a", kDots);
    WriteFile(chosen + "/b", kDots);
    WriteFile(elsewhere + "/c", kDots);
    fs.FailFor(FsCall::SyncFolder, chosen, EIO);
    const JobReport report = RunFiles({chosen + "/a", elsewhere + "/c", chosen + "/b"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(LeftOf(report),
              (std::vector<std::pair<std::string, LeftReason>>{{chosen + "/a", LeftReason::NotCommitted},
                                                               {chosen + "/b", LeftReason::NotCommitted}}));
    ASSERT_TRUE(host.end.has_value());
    EXPECT_EQ(host.end->filesDestroyed, 1u);  // the summary the person is shown
    EXPECT_EQ(LeftOf(*host.end), LeftOf(report));
}

// The same on a real disk shut down as the folder is committed: whatever
// names are back after a remount were named as not destroyed.
struct ShutDownDisk {
    const char* label;
    const char* mkfs;
    const char* type;
    const char* size;
    friend void PrintTo(const ShutDownDisk& d, std::ostream* os) { *os << d.label; }
};

class DiskShutDown : public UnsteadyTargets, public ::testing::WithParamInterface<ShutDownDisk> {};

TEST_P(DiskShutDown, DuringTheFolderCommit) {
    MountedFolder disk;
    if (!disk.MountImage(GetParam().mkfs, GetParam().type, GetParam().size)) GTEST_SKIP() << disk.refusal();
    if (std::system("command -v xfs_io >/dev/null") != 0) GTEST_SKIP() << "xfs_io (xfsprogs) is not installed";
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back(disk.path() + "/f" + std::to_string(i));
        WriteFile(names.back(), kDots);
    }
    fs.onCall = [&](FsCall call) {
        if (call == FsCall::SyncFolder) {
            ASSERT_EQ(std::system(("xfs_io -x -c shutdown '" + disk.path() + "'").c_str()), 0);
        }
    };
    const JobReport report = RunFolder(disk.path());
    fs.onCall = nullptr;
    EXPECT_EQ(report.filesDestroyed, 0u);
    ASSERT_EQ(report.leftAlone.size(), 10u);
    for (const LeftAlone& left : report.leftAlone) EXPECT_EQ(left.reason, LeftReason::NotCommitted) << left.path;
    ASSERT_TRUE(disk.Remount()) << disk.refusal();
    for (const std::string& name : names) {
        if (!Exists(name)) continue;
        EXPECT_TRUE(std::any_of(report.leftAlone.begin(), report.leftAlone.end(),
                                [&](const LeftAlone& left) { return left.path == name; }))
            << name << " is back without having been named";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FileSystems, DiskShutDown,
                         ::testing::Values(ShutDownDisk{"Ext4", "mkfs.ext4 -q", "ext4", "128M"},
                                           ShutDownDisk{"Xfs", "mkfs.xfs -q", "xfs", "320M"}), purgix::test::CaseName{});
// clang-format on

// Drops the kernel's cache of names and inodes, where FAT and exFAT number
// their files anew; false when it is refused (not root).
bool DropInodeCache() {
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd < 0) return false;
    const bool dropped = ::write(fd, "2", 1) == 1;
    ::close(fd);
    return dropped;
}

// The job over `count` untouched files on an exFAT image mounted through
// FUSE, the caches dropped before the passes, during them and at every
// rename. 0 when every file was destroyed and none taken for changed.
int ShredOnExfat(const std::string& folder, int count, bool folderJob, rlim_t openLimit) {
    if (openLimit != 0) {
        const rlimit low{openLimit, openLimit};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 3;
    }
    ScriptedHost host;
    FaultyFileSystem fs;
    host.onStep = [](int step) {
        if (step % 10 == 1) DropInodeCache();
    };
    fs.onCall = [](FsCall call) {
        if (call == FsCall::Rename) DropInodeCache();
    };
    FakeClock clock;
    JobOptions options;
    options.clock = &clock;
    std::uint32_t passes = 10;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(folder + "/f" + std::to_string(i));
    const JobReport report =
        folderJob ? ShredFolder(host, fs, folder, passes, options) : ShredFileList(host, fs, paths, passes, options);
    for (const LeftAlone& left : report.leftAlone) std::fprintf(stderr, "left: %s\n", left.path.c_str());
    return report.filesDestroyed == static_cast<std::uint64_t>(count) && report.leftAlone.empty() ? 0 : 1;
}

struct ExfatCase {
    const char* label;
    bool folderJob;
    rlim_t openLimit;  // 0: the test's own
    friend void PrintTo(const ExfatCase& c, std::ostream* os) { *os << c.label; }
};

class OnExfat : public ::testing::TestWithParam<ExfatCase> {};

// Files keep their inode numbers there only while held: the count pins
// them, as far as the descriptors allow, and knows the others by their
// name, length and time.
TEST_P(OnExfat, UntouchedFilesAreNotTakenForChanged) {
    MountedFolder stick;
    if (!stick.MountExfatThroughFuse()) GTEST_SKIP() << stick.refusal();
    if (!DropInodeCache()) GTEST_SKIP() << "the kernel's caches cannot be dropped (not root)";
    constexpr int kFiles = 100;
    for (int i = 0; i < kFiles; ++i) WriteFile(stick.path() + "/f" + std::to_string(i), std::string(10 + i, '.'));
    const ExfatCase& c = GetParam();
    EXPECT_EXIT(std::_Exit(ShredOnExfat(stick.path(), kFiles, c.folderJob, c.openLimit)), ::testing::ExitedWithCode(0),
                "");
    for (int i = 0; i < kFiles; ++i) EXPECT_FALSE(Exists(stick.path() + "/f" + std::to_string(i))) << i;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Jobs, OnExfat,
                         ::testing::Values(ExfatCase{"Folder", true, 0}, ExfatCase{"FileList", false, 0},
                                           ExfatCase{"FolderWith64Descriptors", true, 64},
                                           ExfatCase{"FileListWith64Descriptors", false, 64}), purgix::test::CaseName{});
// clang-format on

// On FAT through FUSE (fusefat) a rename sets the file's modification time
// to its own moment, in FAT's 2 s step. A job whose renames come more than
// 3 s after the last write (the first rename waits) takes that time for its
// own and destroys every target; files another program writes just before
// the first rename, in place and at the same length, are left alone, the
// one being renamed as well as the others.
TEST(OnFatThroughFuse, TheJobsOwnRenameIsNoChangeAndAnotherProgramsWriteIs) {
    MountedFolder stick;
    if (!stick.MountFatThroughFuse()) GTEST_SKIP() << stick.refusal();
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "written by another program" : "untouched");
        const std::string folder = stick.path() + (written ? "/written" : "/untouched");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::vector<std::string> files;
        for (int i = 0; i < 4; ++i) {
            files.push_back(folder + "/f" + std::to_string(i));
            WriteFile(files.back(), std::string(100 + static_cast<std::size_t>(i), '.'));
        }
        ScriptedHost host;
        FaultyFileSystem fs;
        JobOptions options;
        options.clock = &SystemClock();  // fusefat dates by the machine's clock
        options.journals = false;
        options.tellFreedBlocks = false;
        // fusefat answers a read through a descriptor that wrote the file
        // with zeros (the image holds the letters): read back, every target
        // would be left as one the device did not give back.
        options.readBack = false;
        bool waited = false;  // one folder: the renames are on the job's thread
        fs.onCall = [&](FsCall call) {
            if (call != FsCall::Rename || std::exchange(waited, true)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            if (!written) return;
            for (const std::string& file : files) {
                struct stat st {};
                ASSERT_EQ(::stat(file.c_str(), &st), 0);
                WriteFile(file, std::string(static_cast<std::size_t>(st.st_size), 'o'));
            }
        };
        std::uint32_t passes = 10;
        const JobReport report = ShredFolder(host, fs, folder, passes, options);
        fs.onCall = nullptr;
        EXPECT_EQ(report.ending, JobReport::Ending::Completed);
        EXPECT_TRUE(waited);
        if (!written) {
            EXPECT_EQ(report.filesDestroyed, 4u);
            EXPECT_TRUE(report.leftAlone.empty());
            for (const std::string& file : files) EXPECT_FALSE(Exists(file)) << file;
            continue;
        }
        EXPECT_EQ(report.filesDestroyed, 0u);
        std::vector<std::pair<std::string, LeftReason>> changed;
        for (const std::string& file : files) {
            changed.emplace_back(file, LeftReason::Changed);
            EXPECT_EQ(ReadFile(file).find_first_not_of('o'), std::string::npos) << file;
        }
        std::vector<std::pair<std::string, LeftReason>> left = LeftOf(report);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, changed);
    }
}

}  // namespace
}  // namespace purgix
