// What the job hears of other programs' changes to its targets after the
// last pass: the watch of the targets' folders, and the job that leaves a
// target another program rewrote with its old modification time put back.
#include "engine/job/target_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/shred_job.h"
#include "engine/job/target_checks.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/job_fixture.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::FsCall;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Writes `text` over the file at `path` from its start and puts its
// modification time back, as rsync -t or cp -p would; `text` is cut or
// repeated to the file's length, which stays.
void RewriteKeepingTheTime(const std::string& path, std::string text) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    while (text.size() < static_cast<std::size_t>(before.st_size)) text += text;
    text.resize(static_cast<std::size_t>(before.st_size));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class TargetWatchHears : public ::testing::Test {
protected:
    TargetWatchHears() {
        WriteFile(dir / "f", "0123456789");
        folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~TargetWatchHears() override { ::close(folder); }

    TempFolder dir;
    int folder = -1;
};

// Every way another program changes a file is heard, under its name, once.
TEST_F(TargetWatchHears, HearsEveryChangeOnce) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"write", [](const std::string& p) { RewriteKeepingTheTime(p, "0123456789"); }},
        {"chmod", [](const std::string& p) { ::chmod(p.c_str(), 0600); }},
        {"truncate", [](const std::string& p) { EXPECT_EQ(::truncate(p.c_str(), 10), 0); }},
        {"time put back",
         [](const std::string& p) {
             struct stat st {};
             ::stat(p.c_str(), &st);
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         }},
        {"mmap write",
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_RDWR);
             void* map = ::mmap(nullptr, 10, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
             if (map != MAP_FAILED) {
                 static_cast<char*>(map)[0] = 'X';
                 ::munmap(map, 10);
             }
             ::close(fd);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargetWatch watch(RealFileSystem(), {folder});
        EXPECT_EQ(watch.WatchFailure(0), 0);
        EXPECT_FALSE(watch.Changed(0, "f"));
        c.change(dir / "f");
        EXPECT_FALSE(watch.Changed(0, "other"));
        EXPECT_TRUE(watch.Changed(0, "f"));
        EXPECT_FALSE(watch.Changed(0, "f"));  // asked once
    }
}

// What the job itself does after the last pass is not taken for a change:
// reading, a read-only open and close, renaming, and closing a descriptor
// opened for writing once its name is gone.
TEST_F(TargetWatchHears, HearsNothingOfTheJobsOwnSteps) {
    const int writable = ::open((dir / "f").c_str(), O_RDWR);
    ASSERT_GE(writable, 0);
    TargetWatch watch(RealFileSystem(), {folder});
    char buffer[10];
    ASSERT_EQ(::pread(writable, buffer, sizeof buffer, 0), 10);
    const int readable = ::open((dir / "f").c_str(), O_RDONLY);
    ASSERT_EQ(::read(readable, buffer, sizeof buffer), 10);
    ::close(readable);
    ASSERT_EQ(::renameat(folder, "f", folder, "XXXXXXXX.XXX"), 0);
    ASSERT_EQ(::unlinkat(folder, "XXXXXXXX.XXX", 0), 0);
    ::close(writable);
    EXPECT_FALSE(watch.Changed(0, "f"));
    EXPECT_FALSE(watch.Changed(0, "XXXXXXXX.XXX"));
}

// Two held folders that are one folder both hear what is done in it.
TEST_F(TargetWatchHears, OneFolderHeldTwiceHearsForBoth) {
    const int again = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    TargetWatch watch(RealFileSystem(), {folder, again});
    ASSERT_EQ(::chmod((dir / "f").c_str(), 0600), 0);
    EXPECT_TRUE(watch.Changed(1, "f"));
    EXPECT_TRUE(watch.Changed(0, "f"));
    ::close(again);
}

// The system keeps a bounded queue of events: one that overflowed lost some,
// and every name counts as changed from then on, but one whose state shows
// it unchanged and that was not heard before; taking the events in now and
// then keeps it from overflowing.
TEST_F(TargetWatchHears, AnOverflowedQueueCountsEveryNameAsChanged) {
    std::size_t queued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    WriteFile(dir / "g", "0123456789");
    // Two files' modes changed in turn: no two events in a row are alike,
    // so the system cannot fold them into one.
    const auto changeModes = [&](std::size_t times) {
        for (std::size_t i = 0; i < times; ++i)
            ASSERT_EQ(::chmod((dir / (i % 2 ? "f" : "g")).c_str(), i % 4 < 2 ? 0600 : 0644), 0);
    };
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "listening between" : "not listening");
        TargetWatch watch(RealFileSystem(), {folder});
        for (int round = 0; round < 3; ++round) {
            changeModes(queued / 2);
            if (listening) watch.Listen();
        }
        EXPECT_EQ(watch.Changed(0, "unchanged"), !listening);
        EXPECT_EQ(watch.LostEvents(), !listening);
        EXPECT_FALSE(watch.Heard(0, "unchanged", true));
        EXPECT_TRUE(watch.Changed(0, "f"));
    }
}

// Once stopped (every target deleted or left), the watch holds nothing of
// the folder, and a name asked about all the same counts as changed.
TEST_F(TargetWatchHears, StoppedHoldsNoWatchAndHearsEveryNameAsChanged) {
    TargetWatch watch(RealFileSystem(), {folder});
    EXPECT_FALSE(watch.Changed(0, "f"));
    watch.Stop();
    std::ifstream fdinfo("/proc/self/fdinfo/" + std::to_string(watch.descriptor()));
    std::string line;
    bool watching = false;
    while (std::getline(fdinfo, line)) watching = watching || line.rfind("inotify wd:", 0) == 0;
    EXPECT_FALSE(watching);
    EXPECT_TRUE(watch.Changed(0, "f"));
}

class RewrittenTarget : public test::JobTest {};

// Another program rewrites a target after its last pass, at the same
// length and with the old modification time put back: while the job reads
// it back, or just when it renames it (after the look before the rename).
// The target stays under its own name with the rewritten text, "changed
// during the job"; the other target goes.
TEST_F(RewrittenTarget, IsLeftUnderItsNameAsChanged) {
    for (const FsCall at : {FsCall::Rename, FsCall::Read}) {
        SCOPED_TRACE(at == FsCall::Rename ? "at the rename" : "during the read back");
        TempFolder folder;
        const std::string rewritten = folder / "rewritten";
        const std::string other = folder / "other";
        std::string oldText;
        while (oldText.size() < 3000) oldText += "old text ";
        oldText.resize(3000);
        WriteFile(rewritten, oldText);
        WriteFile(other, oldText);
        bool done = false;
        fs.onCall = [&](FsCall call) {
            if (call != at || done) return;
            done = true;
            RewriteKeepingTheTime(rewritten, oldText);
        };
        // The read back of one held file reads on the job's thread, in order.
        options.readBackThreads = 0;
        testing::internal::CaptureStderr();
        const JobReport report = RunFiles({rewritten, other});
        testing::internal::GetCapturedStderr();
        fs.onCall = nullptr;
        ASSERT_TRUE(done);
        EXPECT_EQ(report.ending, JobReport::Ending::Completed);
        EXPECT_EQ(report.filesDestroyed, 1u);
        ASSERT_EQ(report.leftAlone.size(), 1u);
        EXPECT_EQ(report.leftAlone[0].path, rewritten);
        EXPECT_EQ(report.leftAlone[0].reason, LeftReason::Changed);
        const std::string now = ReadFile(rewritten);
        EXPECT_EQ(now.substr(0, oldText.size()), oldText);
        EXPECT_EQ(now.find_first_not_of(oldText.substr(0, 9)), std::string::npos) << "the rewrite is all there is";
        EXPECT_FALSE(Exists(other));
        EXPECT_FALSE(Exists(folder / "XXXXXXXX.XXX"));
    }
}

// Another program changes so much in the targets' folder during the
// removal that the watch's queue overflows, and rewrites one target with
// its old time put back: that one is left as changed, its change time shows
// it; the others, whose change times show no change, go; the cause is told.
TEST_F(RewrittenTarget, AnOverflowedWatchLeavesOnlyWhatTheStateShowsChanged) {
    std::size_t queued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    const std::string text(3000, '.');
    for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, text);
    bool flooded = false;
    fs.onCall = [&](FsCall call) {
        if (call != FsCall::Rename || std::exchange(flooded, true)) return;
        // Two files written in turn: no two events in a row are alike.
        for (const char* name : {"busy-1", "busy-2"}) WriteFile(dir / name, "x");
        for (std::size_t i = 0; i < queued + 100; ++i) {
            const int fd = ::open((dir / (i % 2 ? "busy-1" : "busy-2")).c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, "y", 1, 0), 1);
            ::close(fd);
        }
        RewriteKeepingTheTime(dir / "c", "rewritten ");
    };
    testing::internal::CaptureStderr();
    const JobReport report = RunFiles({dir / "a", dir / "b", dir / "c"});
    testing::internal::GetCapturedStderr();
    fs.onCall = nullptr;
    ASSERT_TRUE(flooded);
    EXPECT_TRUE(report.changesUnheard);
    EXPECT_EQ(report.filesDestroyed, 2u);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / "b"));
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, dir / "c");
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::Changed);
    EXPECT_EQ(ReadFile(dir / "c").substr(0, 10), "rewritten ");
}

// The look just after the job's own rename takes a modification time in
// FAT's 2 s step, within that step of the rename, for the rename's own (a
// rename sets it so through fusefat), and nothing else: a time set anywhere
// else, one off the step, another length or a file known by its state is a
// change.
TEST(LookAfterTheJobsRename, TakesOnlyATimeInTheStepOfTheRenameForItsOwn) {
    TempFolder dir;
    WriteFile(dir / "a", std::string(11, '.'));
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    constexpr std::int64_t kNow = 1'700'000'001;  // the clock just after the rename
    constexpr std::int64_t kSecond = 1'000'000'000;
    test::FakeClock clock;
    clock.calendarSeconds = kNow;
    struct Case {
        const char* label;
        std::int64_t modified;  // nanoseconds, set on the file after its last pass
        std::uint64_t length;   // the file's length then
        bool knownByState;
        bool own;
    };
    const std::int64_t left = (kNow - 60) * kSecond;  // as the last pass left it
    // clang-format off
    const Case cases[] = {
        {"unchanged", left, 11, false, true},
        {"the rename's step", (kNow - 1) * kSecond, 11, false, true},
        {"a step and a second before", (kNow - 3) * kSecond, 11, false, true},
        {"two steps before", (kNow - 5) * kSecond, 11, false, false},
        {"ten seconds before", (kNow - 11) * kSecond, 11, false, false},
        {"after the clock", (kNow + 3) * kSecond, 11, false, false},
        {"off the step", (kNow - 1) * kSecond + 1000, 11, false, false},
        {"another length", (kNow - 1) * kSecond, 12, false, false},
        {"known by its state", (kNow - 1) * kSecond, 11, true, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(::truncate((dir / "a").c_str(), static_cast<off_t>(c.length)), 0);
        const timespec times[2] = {{0, UTIME_OMIT}, {c.modified / kSecond, c.modified % kSecond}};
        ASSERT_EQ(::utimensat(folder, "a", times, 0), 0);
        struct stat st {};
        ASSERT_EQ(::stat((dir / "a").c_str(), &st), 0);
        Target target;
        target.name = "a";
        target.id = {st.st_dev, st.st_ino};
        target.expectedLength = 11;
        target.expectedModified = left;
        target.state = c.knownByState ? TargetState::ByState : TargetState::ByNumber;
        SysError lookError = -1;
        EXPECT_EQ(StillAsExpectedAfterOwnRename(RealFileSystem(), folder, "a", target, clock, lookError), c.own);
        EXPECT_EQ(lookError, 0);
    }
    ::close(folder);
}

}  // namespace
}  // namespace purgix
