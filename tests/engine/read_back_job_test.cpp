// The job reads every target's last pass back before any name changes: a
// target whose file system said the writes were done but kept the old bytes
// is left alone under its own name, named after the summary and not counted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/read_back/read_back.h"
#include "engine/api/clock.h"
#include "engine/api/shred_job.h"
#include "support/faulty_file_system.h"
#include "support/job_fixture.h"
#include "support/losing_writes_mount.h"
#include "support/mounted_folder.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"
#include "support/throttled_reads.h"

namespace purgix {
namespace {

using test::Exists;
using test::FaultyFileSystem;
using test::FsCall;
using test::HostCall;
using test::LosingWritesMount;
using test::ReadFile;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

// Characters the first nine of ten passes write over a file of `length`.
std::uint64_t NinePassesOver(std::uint64_t length) { return 9 * length + 45; }

// Whether the file holds nothing but its old dots, and the zeros its
// length grew by.
bool OnlyOldBytes(const std::string& path, std::size_t dots) {
    const std::string data = ReadFile(path);
    return data.size() > dots && data.substr(0, dots) == std::string(dots, '.') &&
           data.find_first_not_of('\0', dots) == std::string::npos;
}

// How the job reads: small held files on threads or on its own thread,
// files opened again at the read back, large files in several blocks.
struct Way {
    const char* label;
    std::size_t threads;
    bool held;
};

// On a disk, where the read back goes past the page cache.
class ShredReadBack : public test::JobTest, public testing::WithParamInterface<Way> {
protected:
    ShredReadBack() : JobTest({.parent = PURGIX_BINARY_DIR}) {
        options.writerThreads = GetParam().threads;
        options.readBackThreads = GetParam().threads;
        options.holdTargetsOpen = GetParam().held;
    }
};

INSTANTIATE_TEST_SUITE_P(Ways, ShredReadBack,
                         testing::Values(Way{"threads", 4, true}, Way{"one_thread", 0, true},
                                         Way{"opened_again", 4, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_P(ShredReadBack, WritesTheDeviceLostLeaveTheTargetUnderItsName) {
    const std::size_t large = kReadBackBlockSize + 3000;  // read in two blocks, on the job's thread
    WriteFile(dir / "a", std::string(5000, '.'));
    WriteFile(dir / "lost", std::string(5000, '.'));
    WriteFile(dir / "lost large", std::string(large, '.'));
    WriteFile(dir / "z", std::string(large, '.'));
    fs.KeepOldBytesFor(dir / "lost");
    fs.KeepOldBytesFor(dir / "lost large");
    testing::internal::CaptureStderr();
    const JobReport report = RunFolder();
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_EQ(report.ending, JobReport::Ending::Completed);
    EXPECT_EQ(report.filesDestroyed, 2u);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / "z"));
    EXPECT_TRUE(OnlyOldBytes(dir / "lost", 5000));
    EXPECT_TRUE(OnlyOldBytes(dir / "lost large", large));
    // The last pass of each is taken back, as for a failed commit.
    const std::uint64_t characters = 10 * 5000 + 55 + 10 * large + 55 + NinePassesOver(5000) + NinePassesOver(large);
    EXPECT_EQ(report.charactersWritten, characters);
    // The end is told with the same report: the summary counts what was removed.
    ASSERT_TRUE(host.end.has_value());
    EXPECT_EQ(host.end->filesDestroyed, 2u);
    EXPECT_EQ(host.end->charactersWritten, characters);
    // In the order of the targets, whichever thread read them.
    std::vector<std::string> left;
    for (const LeftAlone& l : report.leftAlone) {
        EXPECT_EQ(l.reason, LeftReason::ReadBack) << l.path;
        left.push_back(l.path);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{dir / "lost", dir / "lost large"}));
    EXPECT_EQ(host.end->leftAlone.size(), 2u);
    // The first byte that differs is the first of the file.
    for (const std::string& path : left)
        EXPECT_NE(
            stderrText.find("purgix: cannot read back " + path + ": the device gives other bytes from offset 0\n"),
            std::string::npos)
            << stderrText;
}

// The window shows the check as a phase of its own: from none to all of what
// the last pass wrote, as it is read, while the passes counted the bytes of
// every pass.
TEST_P(ShredReadBack, TheCheckIsAPhaseOfItsOwnThatMovesWithWhatIsRead) {
    const std::size_t large = kReadBackBlockSize + 3000;  // two blocks, the first one shown
    WriteFile(dir / "a", std::string(5000, '.'));
    WriteFile(dir / "large", std::string(large, '.'));
    WriteFile(dir / "b", std::string(100, '.'));
    const JobReport report = RunFolder();
    ASSERT_EQ(report.filesDestroyed, 3u);
    // Each pass writes one letter past the end the pass before left.
    const std::uint64_t lastPass = 5010 + (large + 10) + 110;
    const std::uint64_t passes = 10 * (5000 + large + 100) + 3 * 55;
    std::vector<std::uint64_t> read;
    std::uint64_t written = 0;
    bool readBack = false;
    for (const JobPosition& shown : host.progress.shown) {
        EXPECT_EQ(shown.passes, 10u);
        EXPECT_EQ(shown.files, 3u);
        EXPECT_LE(shown.fileNumber, 3u);
        EXPECT_TRUE(shown.checkFollows);
        if (shown.stage == JobPosition::Stage::Pass) {
            EXPECT_FALSE(readBack) << "a pass after the check";
            EXPECT_EQ(shown.bytesTotal, passes);
            EXPECT_GE(shown.bytesDone, written);  // only ever forward
            written = shown.bytesDone;
            continue;
        }
        ASSERT_EQ(shown.stage, JobPosition::Stage::ReadBack);
        readBack = true;
        EXPECT_EQ(shown.bytesTotal, lastPass);
        if (read.empty() || read.back() != shown.bytesDone) read.push_back(shown.bytesDone);
    }
    // The last pass began with the nine before it written.
    EXPECT_GE(written, passes - lastPass);
    EXPECT_LT(written, passes);
    // None, then after each file, and within the large one (whichever
    // thread read the small ones; a loaded machine may show it more than
    // once): at least five steps, the last all of it.
    EXPECT_GE(read.size(), 5u);
    EXPECT_EQ(read.front(), 0u);
    EXPECT_EQ(read.back(), lastPass);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
}

TEST_P(ShredReadBack, AReadThatFailsGivesTheSystemsWord) {
    WriteFile(dir / "a", std::string(100, '.'));
    WriteFile(dir / "b", std::string(100, '.'));
    fs.FailFor(FsCall::Read, dir / "b", EIO);
    testing::internal::CaptureStderr();
    const JobReport report = RunFolder();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "b").size(), 110u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::ReadBack);
    EXPECT_NE(stderrText.find("purgix: cannot read back " + dir / "b" + ": " + std::strerror(EIO)), std::string::npos)
        << stderrText;
}

// Targets not held, opened again for their read back: on read-back threads,
// or on the job's own thread.
class ShredReadBackOpenedAgain : public test::JobTest, public testing::WithParamInterface<Way> {
protected:
    ShredReadBackOpenedAgain() : JobTest({.parent = PURGIX_BINARY_DIR}) {
        options.writerThreads = GetParam().threads;
        options.readBackThreads = GetParam().threads;
        options.holdTargetsOpen = GetParam().held;
    }
};

INSTANTIATE_TEST_SUITE_P(Ways, ShredReadBackOpenedAgain,
                         testing::Values(Way{"threads", 4, false}, Way{"one_thread", 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Where the name of a target opened again holds another file by then, or
// no regular file, that is neither read nor touched, and the target is left
// as changed, the open's reason on standard error. The others read back
// and go.
TEST_P(ShredReadBackOpenedAgain, ATargetWhoseNameHoldsAnotherFileIsLeftAsChanged) {
    struct Case {
        const char* label;
        bool folder;  // b becomes a folder, or another file
    };
    for (const Case c : {Case{"another file", false}, Case{"a folder", true}}) {
        SCOPED_TRACE(c.label);
        const std::string folder = dir.Folder(c.label);
        const std::string b = folder + "/b";
        for (const char* name : {"a", "b", "c"}) WriteFile(folder + "/" + name, std::string(100, '.'));
        const std::string other = dir / (std::string(c.label) + " other");
        if (c.folder) {
            ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
        } else {
            WriteFile(other, "someone else's");
        }
        // Ten passes open each of the three ten times: the 31st open and
        // later are the read back's. b is replaced before the first of them
        // goes on (the opens of the other threads wait for it).
        std::mutex mutex;
        int opens = 0;
        fs.onCall = [&](FsCall call) {
            if (call != FsCall::Open) return;
            const std::lock_guard lock(mutex);
            if (++opens != 31) return;
            EXPECT_EQ(::unlink(b.c_str()), 0);
            EXPECT_EQ(::rename(other.c_str(), b.c_str()), 0);
        };
        testing::internal::CaptureStderr();
        const JobReport report = RunFolder(folder);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        fs.onCall = nullptr;
        EXPECT_EQ(report.ending, JobReport::Ending::Completed);
        EXPECT_EQ(report.filesDestroyed, 2u);
        EXPECT_FALSE(Exists(folder + "/a"));
        EXPECT_FALSE(Exists(folder + "/c"));
        ASSERT_EQ(report.leftAlone.size(), 1u);
        EXPECT_EQ(report.leftAlone[0].path, b);
        EXPECT_EQ(report.leftAlone[0].reason, LeftReason::Changed);
        if (!c.folder) {
            EXPECT_EQ(ReadFile(b), "someone else's");
        }
        EXPECT_NE(stderrText.find("purgix: cannot open " + b + ": "), std::string::npos) << stderrText;
    }
}

// On a disk, where the read back goes past the page cache; served between
// every two blocks.
class ReadBackJobStop : public test::JobTest {
protected:
    ReadBackJobStop() : JobTest({.parent = PURGIX_BINARY_DIR}) { options.drainInterval = std::chrono::milliseconds(0); }
    JobReport Run(const std::vector<std::string>& paths) { return RunFiles(paths); }
};

using ShredReadBackStop = ReadBackJobStop;

// A Cancel during the last file of the last pass is asked before the read
// back; Yes leaves every name as it is, as a stop during a pass does.
TEST_F(ShredReadBackStop, CancelDuringTheLastFileIsAskedBeforeTheReadBack) {
    const std::string a = dir / "a";
    const std::string b = dir / "b";
    WriteFile(a, "12345");
    WriteFile(b, "12345");
    host.onStep = [&](int step) {
        if (step == 20) host.stopRequested = true;
    };
    host.stopAnswers = {true};
    // Not served while the last pass commits, so that the click waits for
    // the read back (a slow commit would take it first, as it should).
    options.drainInterval = std::chrono::hours(1);
    const JobReport report = Run({a, b});
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_EQ(fs.Calls(FsCall::Rename) + fs.Calls(FsCall::Unlink), 0);
    EXPECT_EQ(ReadFile(a).size(), 15u);
    EXPECT_EQ(ReadFile(b).size(), 15u);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
    // Asked with the read back on the screen, the file line kept.
    ASSERT_FALSE(host.progress.stages.empty());
    EXPECT_EQ(host.progress.stages.back(), JobPosition::Stage::ReadBack);
    EXPECT_EQ(host.progress.positions.back().second, b);
    EXPECT_EQ(report.filesDestroyed, 0u);
    EXPECT_EQ(report.charactersWritten, 2u * (10 * 5 + 55));
}

// Between the blocks of a large file the stop question is taken too: Yes
// abandons the reading and removes nothing; No reads on and removes all.
TEST_F(ShredReadBackStop, StopBetweenTheBlocksOfALargeFile) {
    for (const bool answer : {true, false}) {
        const std::string a = dir / "a";
        // Its last pass is read in five blocks.
        WriteFile(a, std::string(4 * kReadBackBlockSize, '.'));
        host = ScriptedHost();
        // The reads run on a thread of their own: the click is made on the
        // job's, at the first drain once a read began, which holds the first
        // read until then.
        std::atomic<int> reads = 0;
        std::atomic<bool> clicked = false;
        fs.onCall = [&](FsCall call) {
            if (call != FsCall::Read || ++reads != 1) return;
            for (int i = 0; i < 1000 && !clicked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        host.onDrain = [&](int) {
            if (reads == 0 || clicked) return;
            host.stopRequested = true;
            clicked = true;
        };
        host.stopAnswers = {answer};
        const JobReport report = Run({a});
        fs.onCall = nullptr;
        EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
        if (answer) {
            EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
            EXPECT_GE(reads.load(), 1);
            EXPECT_LE(reads.load(), static_cast<int>(kBlocksHeld))
                << "the reading stops at the block it was asked in, and those read ahead";
            EXPECT_EQ(ReadFile(a).size(), 4 * kReadBackBlockSize + 10);
        } else {
            EXPECT_EQ(report.ending, JobReport::Ending::Completed);
            EXPECT_GE(reads.load(), 5);
            EXPECT_FALSE(Exists(a));
        }
    }
}

// A clock whose steady time a test moves from any thread.
class MovedClock final : public Clock {
public:
    std::int64_t CalendarSeconds() const override { return SystemClock().CalendarSeconds(); }
    WallTime WallNow() const override { return SystemClock().WallNow(); }
    std::chrono::steady_clock::time_point SteadyNow() const override {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds.load()));
    }
    void Advance(std::chrono::nanoseconds by) { nanoseconds += by.count(); }

private:
    std::atomic<std::int64_t> nanoseconds = 0;
};

// A stop confirmed while a block is read, the windows just served for it,
// ends the reading before the next block is taken: the reads go no further
// than those already read ahead, and nothing is removed.
TEST_F(ShredReadBackStop, AStopConfirmedWhileABlockIsReadEndsTheReadingThere) {
    const std::string a = dir / "a";
    // Its last pass is read in five blocks or more.
    WriteFile(a, std::string(4 * kReadBackBlockSize, '.'));
    MovedClock moved;
    options.clock = &moved;
    options.drainInterval = std::chrono::milliseconds(1);
    // The first read moves the clock past the interval, so that the windows
    // are served while it is under way, and is held until the stop was
    // confirmed there; the clock then stands, the windows just served.
    std::atomic<int> reads = 0;
    std::atomic<bool> confirmed = false;
    fs.onCall = [&](FsCall call) {
        if (call != FsCall::Read || ++reads != 1) return;
        moved.Advance(std::chrono::hours(1));
        for (int i = 0; i < 1000 && !confirmed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // The request is taken, and confirmed, as soon as this drain returns:
    // before the job's thread looks for the block again.
    host.onDrain = [&](int) {
        if (reads == 0 || confirmed) return;
        host.stopRequested = true;
        confirmed = true;
    };
    host.stopAnswers = {true};
    const JobReport report = Run({a});
    fs.onCall = nullptr;
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_LE(reads.load(), static_cast<int>(kBlocksHeld)) << "blocks taken after the stop was confirmed";
    EXPECT_EQ(ReadFile(a).size(), 4 * kReadBackBlockSize + 10);
}

// While a block is read, the windows are served and the stop question asked,
// whoever reads it: the job's thread hands a large file's blocks to another
// thread, and waits for a worker's small file serving the windows. Each
// first read is held until the question was asked (at most ten seconds: a
// read that held the windows would keep it from ever being asked).
TEST_F(ShredReadBackStop, TheStopQuestionComesWhileABlockIsRead) {
    for (const std::size_t size : {std::size_t{3} << 20, std::size_t{5000}}) {
        SCOPED_TRACE(size);
        const std::string a = dir / "a";
        WriteFile(a, std::string(size, '.'));
        host = ScriptedHost();
        std::atomic<bool> reading = false;
        std::atomic<bool> asked = false;
        std::atomic<bool> askedWhileReading = false;
        fs.onCall = [&](FsCall call) {
            if (call != FsCall::Read || reading.exchange(true)) return;
            for (int i = 0; i < 1000 && !asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            askedWhileReading = asked.load();
        };
        host.onDrain = [&](int) {
            if (!reading) return;
            const std::vector<HostCall> kinds = host.Kinds();
            if (std::find(kinds.begin(), kinds.end(), HostCall::Stop) == kinds.end()) host.stopRequested = true;
            else asked = true;
        };
        host.stopAnswers = {true};
        const JobReport report = Run({a});
        fs.onCall = nullptr;
        EXPECT_TRUE(askedWhileReading);
        EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
        EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
        EXPECT_TRUE(Exists(a));
    }
}

// The same on a real slow device: an ext4 image whose reads are throttled to
// 2 MB/s, as a USB stick's or a memory card's. The question comes while a
// block is still being read, and Yes ends the reading after that block,
// long before the file's end: the blocks are sized by the device's speed.
TEST(ReadBackOnASlowDevice, TheStopQuestionComesWhileABlockIsRead) {
    test::MountedFolder image;
    if (!image.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << image.refusal();
    const std::string a = image.path() + "/a";
    constexpr std::size_t kSize = std::size_t{8} << 20;
    WriteFile(a, std::string(kSize, '.'));
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    test::ThrottledReads throttle;
    if (!throttle.Start(st.st_dev, 2'000'000)) GTEST_SKIP() << throttle.refusal();

    FaultyFileSystem fs;
    ScriptedHost host;
    JobOptions options;
    options.drainInterval = std::chrono::milliseconds(0);
    std::atomic<int> underWay = 0;
    fs.onCall = [&](FsCall call) {
        if (call == FsCall::Read) ++underWay;
    };
    fs.afterRead = [&] { --underWay; };
    bool clicked = false;
    bool askedWhileReading = false;
    host.onDrain = [&](int) {
        if (underWay == 0) return;
        if (!clicked) host.stopRequested = clicked = true;
        else if (!host.calls.empty() && host.Kinds().back() == HostCall::Stop) askedWhileReading = true;
    };
    host.stopAnswers = {true};
    const JobReport report = ShredFileList(host, fs, {a}, 10, options);
    fs.onCall = nullptr;
    fs.afterRead = nullptr;
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_TRUE(askedWhileReading);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
    // The reading ended within the first blocks, far from the end of the file.
    EXPECT_LE(fs.Calls(FsCall::Read), 3);
    EXPECT_TRUE(Exists(a));
}

// Without it nothing is read; the file that lost its writes is then only
// caught where its length shows it (on a file system that keeps the length
// the writes gave, it goes unseen: see ReadBackOnFuse).
TEST_F(ShredReadBackStop, WithoutTheReadBackNothingIsRead) {
    const std::string lost = dir / "lost";
    WriteFile(lost, std::string(100, '.'));
    fs.KeepOldBytesFor(lost);
    options.readBack = false;
    const JobReport report = Run({lost});
    EXPECT_EQ(fs.Calls(FsCall::Read), 0);
    EXPECT_EQ(fs.Calls(FsCall::DirectReads), 0);
    for (const LeftAlone& l : report.leftAlone) EXPECT_NE(l.reason, LeftReason::ReadBack);
}

// The same on a real file system that loses the writes of some files: the
// kernel keeps the letters in its page cache as written, so only a read that
// goes past the cache can tell. The last pass ends on a page boundary, so
// that no page of it is left half cached.
TEST(ReadBackOnFuse, FilesWhoseWritesWereLostAreLeftAlone) {
    for (const bool readBack : {true, false}) {
        LosingWritesMount mount;
        if (!mount.Mount("lost")) GTEST_SKIP() << mount.refusal();
        const std::size_t small = 4 * 4096 - 10;
        const std::size_t large = (std::size_t{3} << 20) - 10;  // read on the job's thread
        // Made behind the mount: through it, the lost files would be empty.
        for (const char* name : {"kept", "lost"}) WriteFile(mount.root() + "/" + name, std::string(small, '.'));
        for (const char* name : {"kept large", "lost large"})
            WriteFile(mount.root() + "/" + name, std::string(large, '.'));
        ScriptedHost host;
        JobOptions options;
        options.readBack = readBack;
        std::uint32_t passes = 10;
        testing::internal::CaptureStderr();
        const JobReport report = ShredFolder(host, RealFileSystem(), mount.path(), passes, options);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report.ending, JobReport::Ending::Completed) << stderrText;
        EXPECT_FALSE(Exists(mount.root() + "/kept"));
        EXPECT_FALSE(Exists(mount.root() + "/kept large"));
        if (readBack) {
            EXPECT_EQ(report.filesDestroyed, 2u);
            EXPECT_EQ(ReadFile(mount.root() + "/lost"), std::string(small, '.'));
            EXPECT_EQ(ReadFile(mount.root() + "/lost large"), std::string(large, '.'));
            std::vector<std::string> left;
            for (const LeftAlone& l : report.leftAlone) {
                EXPECT_EQ(l.reason, LeftReason::ReadBack);
                left.push_back(l.path);
                EXPECT_NE(
                    stderrText.find("cannot read back " + l.path + ": the device gives other bytes from offset 0\n"),
                    std::string::npos)
                    << stderrText;
            }
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, (std::vector<std::string>{mount.path() + "/lost", mount.path() + "/lost large"}));
        } else {
            // What the job would say without reading back: all destroyed.
            EXPECT_EQ(report.filesDestroyed, 4u);
            EXPECT_TRUE(report.leftAlone.empty());
        }
    }
}

}  // namespace
}  // namespace purgix
