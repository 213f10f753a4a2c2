// The free-space job on loop images: what files deleted plainly left in the
// free space is gone from the raw image, every other file is as it was, the
// free space comes back and no fill file stays, whether the job completes,
// is stopped, fails or is killed. They need root, and skip saying why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/free_space/fill_folder.h"
#include "engine/free_space/free_space_entry.h"
#include "posix/directory_reader.h"
#include "support/case_names.h"
#include "support/faulty_file_system.h"
#include "support/free_space_host.h"
#include "support/mounted_folder.h"
#include "support/privileges.h"

namespace purgix::test {
namespace {

using Stage = JobPosition::Stage;
using Ending = FreeSpaceReport::Ending;

const std::string kDriver = std::string(PURGIX_BINARY_DIR) + "/bench/purgix-bench";

// The file system of a case, on an image of its own.
struct Disk {
    const char* name;
    const char* mkfs;  // empty: exFAT through exfat-fuse
    const char* type;
    const char* size;
    bool namedFill;  // no files without a name: the fill is named, in the program's folder
    const char* options = "";
    friend void PrintTo(const Disk& d, std::ostream* os) { *os << d.name; }
};

// clang-format off
const Disk kExt4{"ext4", "mkfs.ext4 -q -b 4096 -J size=8", "ext4", "300M", false};
const Disk kXfs{"xfs", "mkfs.xfs -q -f", "xfs", "300M", false};
const Disk kBtrfs{"btrfs", "mkfs.btrfs -q -f", "btrfs", "300M", false};
const Disk kExfat{"exfat", "", "exfat", "300M", true};
// Mounted to compress: btrfs leaves the fill's direct writes as they are,
// and the fill still takes the free space.
const Disk kBtrfsCompressed{"btrfs_compressed", "mkfs.btrfs -q -f", "btrfs", "300M", false, "compress-force=zstd"};
// clang-format on

bool MountDisk(MountedFolder& disk, const Disk& d) {
    if (d.mkfs[0] == 0) return disk.MountExfatThroughFuse(d.size);
    disk.MountOptions(d.options);
    return disk.MountImage(d.mkfs, d.type, d.size);
}

// Every free byte, or with `usersOnly` those a user who is not root may take.
std::uint64_t FreeBytes(const std::string& path, bool usersOnly = false) {
    struct statvfs space {};
    if (::statvfs(path.c_str(), &space) != 0) return 0;
    return static_cast<std::uint64_t>(usersOnly ? space.f_bavail : space.f_bfree) * space.f_frsize;
}

// What the file system takes meanwhile for itself (a journal's or a tree's
// blocks), beside the free space it had.
constexpr std::uint64_t kSlack = std::uint64_t{2} << 20;

// The names in the root of the image, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<DirectoryEntry> entries;
    std::vector<std::string> names;
    if (ReadDirectory(folder, entries) != 0) return {"(unreadable)"};
    for (const DirectoryEntry& entry : entries)
        if (entry.name != "." && entry.name != ".." && entry.name != "lost+found") names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t Occurrences(const std::string& data, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = data.find(needle); at != std::string::npos; at = data.find(needle, at + 1)) ++count;
    return count;
}

// ext4's reserve for its metadata on the image mounted at `path`, set
// (root's), or read.
std::string Ext4ReserveSetting(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return {};
    char target[4096];
    const std::string block =
        "/sys/dev/block/" + std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    const ssize_t size = ::readlink(block.c_str(), target, sizeof target - 1);
    if (size <= 0) return {};
    target[size] = 0;
    const std::string name = target;
    return "/sys/fs/ext4/" + name.substr(name.rfind('/') + 1) + "/reserved_clusters";
}
bool SetExt4Reserve(const std::string& path, std::uint64_t clusters) {
    std::ofstream setting(Ext4ReserveSetting(path));
    return static_cast<bool>(setting << clusters << "\n" << std::flush);
}
std::uint64_t Ext4ReserveOf(const std::string& path) {
    std::ifstream setting(Ext4ReserveSetting(path));
    std::uint64_t clusters = 0;
    return setting >> clusters ? clusters : 0;
}

// What `command` writes on standard output.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// The contents of a file of the person: every byte its own.
std::string Contents(const std::string& label, std::size_t size) {
    std::string data;
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(label)));
    while (data.size() < size) data += label + std::to_string(random()) + "\n";
    data.resize(size);
    return data;
}

// Files the person keeps, and files with markers in their names and
// contents deleted plainly, each large enough to lie in blocks of its own.
struct Scene {
    std::map<std::string, std::string> kept;  // name: contents
    std::vector<std::string> markers;         // in the deleted files' contents
    std::vector<std::string> names;           // the deleted files' names

    void Make(const std::string& folder) {
        for (int i = 0; i < 3; ++i) {
            const std::string name = "kept-" + std::to_string(i) + ".dat";
            kept[name] = Contents(name, 300'000 + static_cast<std::size_t>(i) * 70'001);
            WriteFile(folder + "/" + name, kept[name]);
        }
        for (int i = 0; i < 6; ++i) {
            markers.push_back("DELETEDCONTENT" + std::to_string(i) + "QX");
            names.push_back("DeletedNameMarker" + std::to_string(i) + ".txt");
            std::string data;
            while (data.size() < 200'000) data += markers.back() + "-";
            WriteFile(folder + "/" + names.back(), data);
        }
        ::sync();
        for (const std::string& name : names) ::unlink((folder + "/" + name).c_str());
        ::sync();
    }
    void ExpectKept(const std::string& folder) const {
        for (const auto& [name, data] : kept) EXPECT_EQ(ReadAll(folder + "/" + name), data) << name;
        std::vector<std::string> expected;
        for (const auto& [name, data] : kept) expected.push_back(name);
        EXPECT_EQ(NamesIn(folder), expected) << "no fill file, no fill folder";
    }
};

class FreeSpaceOnImages : public ::testing::TestWithParam<Disk> {
protected:
    FreeSpaceRecorder host;
    JobOptions options;
    JobHooks hooks;
    void SetUp() override {
        // A loop device that discards would punch holes where the fill
        // wrote: the trim is looked at on its own.
        options.tellFreedBlocks = false;
        hooks.helper = std::string(PURGIX_BINARY_DIR) + "/purgix-helper";
        hooks.elevator = "";
    }
};

TEST_P(FreeSpaceOnImages, DeletedContentsLeaveTheImageAndEverythingElseStays) {
    const Disk& d = GetParam();
    MountedFolder disk;
    if (!MountDisk(disk, d)) GTEST_SKIP() << disk.refusal();
    // ext4 keeps a reserve for its metadata that no program's data takes,
    // and the small stretches deleted files left are the last blocks free:
    // on this image of the test's own it is set aside, so that every marker
    // must go (FreeSpaceReserve looks at the job beside it).
    const bool ext4 = std::string(d.type) == "ext4";
    if (ext4) {
        ASSERT_TRUE(SetExt4Reserve(disk.path(), 0));
    }
    Scene scene;
    scene.Make(disk.path());
    {
        const std::string before = ReadAll(disk.image());
        for (const std::string& marker : scene.markers)
            ASSERT_GT(Occurrences(before, marker), 0u) << "the deleted file's contents lie in the free space";
    }
    const std::uint64_t freeBefore = FreeBytes(disk.path());
    const std::uint64_t availableBefore = FreeBytes(disk.path(), true);
    const FreeSpaceReport report = WipeFreeSpace(host, RealFileSystem(), disk.path(), options, hooks);
    ASSERT_EQ(report.ending, Ending::Completed) << "failure " << report.failure;
    ASSERT_TRUE(host.confirmed);
    EXPECT_EQ(host.confirmed->namedFill, d.namedFill);
    EXPECT_TRUE(host.confirmed->namesStayInFolders) << "the folders' blocks are told, never claimed gone";
    EXPECT_EQ(host.confirmed->place.mountPoint, disk.path());
    EXPECT_EQ(report.bytesChecked, report.bytesWritten);
    EXPECT_GT(report.bytesWritten, freeBefore / 10 * 7) << "the fill took the free space";
    EXPECT_EQ(host.ends, 1);
    // The stages in their order: the fill short of the reserve, its check,
    // the last stretch and its check, then the giving back.
    std::vector<Stage> stages;
    for (const auto& [stage, at] : host.stages) stages.push_back(stage);
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::FillWriting, Stage::FillChecking, Stage::FillWriting,
                                          Stage::FillChecking, Stage::FillGivingBack}));
    // The fill short of the reserve shows, at its end, that it is short of
    // the whole by the reserve.
    const JobPosition& filled = host.lastOfStages.at(0);
    EXPECT_EQ(filled.bytesTotal, host.confirmed->freeBytes);
    // What users may not take (root's blocks) is left with the reserve.
    const std::uint64_t usersCannotTake = freeBefore - std::min(freeBefore, availableBefore);
    EXPECT_GE(filled.bytesDone + usersCannotTake + kFillReserve + (std::uint64_t{8} << 20), filled.bytesTotal);
    EXPECT_LT(filled.bytesDone, filled.bytesTotal - kFillReserve / 2);
    EXPECT_GE(FreeBytes(disk.path()) + kSlack, freeBefore) << "the free space is back";
    scene.ExpectKept(disk.path());
    if (ext4) {
        EXPECT_EQ(Ext4ReserveOf(disk.path()), 0u) << "the setting as the test left it";
        EXPECT_EQ(host.journalPlaces.size(), 1u);
        EXPECT_TRUE(report.journalsLeft.empty());
    } else if (std::string(d.type) == "xfs") {
        ASSERT_EQ(report.journalsLeft.size(), 1u);
        EXPECT_EQ(report.journalsLeft[0].outcome, JournalOutcome::NoOnlineErase) << "told, never claimed gone";
    }
    disk.Release();
    const std::string after = ReadAll(disk.image());
    for (const std::string& marker : scene.markers)
        EXPECT_EQ(Occurrences(after, marker), 0u) << marker << " still on the raw image";
    // (Compressed, the kept files' bytes are not on the image as they are.)
    if (d.options[0] == 0) {
        for (const auto& [name, data] : scene.kept)
            EXPECT_GT(Occurrences(after, data.substr(0, 4096)), 0u) << name << " is on the image as it was";
    }
    if (std::string(d.type) == "ext4") {
        // The journal erased holds none of the names.
        const std::string journal = disk.folder() / "journal";
        ASSERT_EQ(std::system(
                      WithSbin("debugfs -R 'dump <8> " + journal + "' '" + disk.image() + "' >/dev/null 2>&1").c_str()),
                  0);
        const std::string data = ReadAll(journal);
        ASSERT_GT(data.size(), 0u);
        for (const std::string& name : scene.names) EXPECT_EQ(Occurrences(data, name), 0u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FreeSpaceOnImages, ::testing::Values(kExt4, kXfs, kBtrfs, kBtrfsCompressed, kExfat),
                         CaseName());

}  // namespace
}  // namespace purgix::test

namespace purgix::test {
namespace {

// A job on one image, again and again: after each, the free space is back
// and nothing of the fill is left.
class FreeSpaceEnds : public ::testing::TestWithParam<Disk> {
protected:
    FreeSpaceRecorder host;
    JobOptions options;
    JobHooks hooks;
    MountedFolder disk;
    std::uint64_t freeBefore = 0;
    std::vector<std::string> namesBefore;

    bool Ready() {
        options.tellFreedBlocks = false;
        options.journals = false;
        options.drainInterval = std::chrono::milliseconds(0);  // a look at every block
        if (!MountDisk(disk, GetParam())) return false;
        WriteFile(disk.path() + "/kept.dat", Contents("kept", 500'000));
        ::sync();
        freeBefore = FreeBytes(disk.path());
        namesBefore = NamesIn(disk.path());
        reserveBefore = Ext4ReserveOf(disk.path());
        return true;
    }
    // ext4's reserve for its metadata (0 elsewhere), which the job leaves as it is.
    std::uint64_t reserveBefore = 0;
    // The space back (the file system may free it a moment later) and no name left.
    void ExpectAsBefore(const std::string& when) {
        ::sync();
        EXPECT_GE(FreeBytes(disk.path()) + kSlack, freeBefore) << when;
        EXPECT_EQ(NamesIn(disk.path()), namesBefore) << when;
        EXPECT_EQ(ReadAll(disk.path() + "/kept.dat"), Contents("kept", 500'000)) << when;
        EXPECT_EQ(Ext4ReserveOf(disk.path()), reserveBefore) << when << ": ext4's reserve as it was";
    }
    FreeSpaceReport Run(FileSystem& fs) { return WipeFreeSpace(host, fs, disk.path(), options, hooks); }
    // The random moments' seed: GoogleTest's (--gtest_random_seed=N) where
    // one is given, else a new one; told with every failure.
    static unsigned Seed() {
        const int given = GTEST_FLAG_GET(random_seed);
        return given != 0 ? static_cast<unsigned>(given) : std::random_device{}();
    }
};

TEST_P(FreeSpaceEnds, AStopAtAnyMomentGivesEverythingBack) {
    if (!Ready()) GTEST_SKIP() << disk.refusal();
    // The positions a whole job shows: one at every block written or read
    // back, which the bytes decide, not the time. A stop asked at one of
    // them is taken at once; the last check's last block has none after it.
    ASSERT_EQ(Run(RealFileSystem()).ending, Ending::Completed);
    const std::size_t positions = host.shown;
    ASSERT_GT(positions, 10u);
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    for (int run = 0; run < 10; ++run) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, positions * 9 / 10)(random);
        host = FreeSpaceRecorder();
        host.stopWhen = [at](const JobPosition&, std::size_t shown) { return shown >= at; };
        const FreeSpaceReport report = Run(RealFileSystem());
        const std::string when = "seed " + std::to_string(seed) + ": stopped at position " + std::to_string(at) +
                                 " of " + std::to_string(positions);
        EXPECT_EQ(report.ending, Ending::Stopped) << when;
        EXPECT_EQ(host.stopQuestions, 1) << when;
        EXPECT_LE(report.bytesChecked, report.bytesWritten) << when;
        ASSERT_FALSE(host.stages.empty());
        EXPECT_EQ(host.stages.back().first, Stage::FillGivingBack) << when;
        ExpectAsBefore(when);
    }
}

// A failure of any call of the fill ends the job with its errno, the fill
// given back.
TEST_P(FreeSpaceEnds, AFailureGivesEverythingBackAndSaysWhy) {
    if (!Ready()) GTEST_SKIP() << disk.refusal();
    struct Failure {
        FsCall call;
        int nth;
        SysError error;
    };
    // The first commit of the whole file system is the one before the space is measured.
    for (const Failure& failure :
         {Failure{FsCall::Write, 3, EIO}, Failure{FsCall::Write, 1, EFBIG}, Failure{FsCall::SyncFileSystem, 2, EIO},
          Failure{FsCall::SyncData, 1, EIO}, Failure{FsCall::Read, 2, EIO}}) {
        FaultyFileSystem fs;
        fs.Fail(failure.call, failure.nth, failure.error);
        host = FreeSpaceRecorder();
        const FreeSpaceReport report = Run(fs);
        const std::string when = "call " + std::to_string(static_cast<int>(failure.call)) + " failing";
        // Through FUSE each file is committed on its own, elsewhere the whole file system.
        if ((failure.call == FsCall::SyncFileSystem && GetParam().namedFill) ||
            (failure.call == FsCall::SyncData && !GetParam().namedFill))
            continue;
        EXPECT_EQ(report.ending, Ending::Failed) << when;
        EXPECT_EQ(report.failure, failure.error) << when;
        ExpectAsBefore(when);
    }
}

// A named fill that cannot all be given back is said to stay, and where;
// the next job takes it back.
TEST_P(FreeSpaceEnds, AFillThatStaysIsToldAndTheNextJobTakesItBack) {
    if (!Ready()) GTEST_SKIP() << disk.refusal();
    if (!GetParam().namedFill) GTEST_SKIP() << "a fill without names is given back by its closes alone";
    const std::string folder = disk.path() + "/.purgix-free-space-fill";
    FaultyFileSystem fs;
    fs.FailFor(FsCall::Unlink, folder + "/fill-00000000", EIO);
    const FreeSpaceReport report = Run(fs);
    EXPECT_EQ(report.ending, Ending::Failed);
    EXPECT_EQ(report.giveBackFailure, EIO);
    EXPECT_EQ(report.fillFolder, folder);
    host = FreeSpaceRecorder();
    FaultyFileSystem clean;
    const FreeSpaceReport next = Run(clean);
    EXPECT_GE(next.leftoverFillFilesRemoved, 1u);
    EXPECT_EQ(next.giveBackFailure, 0);
    ExpectAsBefore("after the next job");
}

// A kill, which no program can catch, leaves nothing where the fill had no
// name; where it had (exFAT), the next job removes it, before it asks.
TEST_P(FreeSpaceEnds, AKillAtAnyMomentLeavesTheSpaceOrTheNextJobTakesItBack) {
    if (!Ready()) GTEST_SKIP() << disk.refusal();
    if (!IsRoot()) GTEST_SKIP() << "the driver's job on the image needs root";
    const auto run = [&](const std::string& options) {
        return std::system((kDriver + " --free-space '" + disk.path() + "' " + options + " >/dev/null 2>&1").c_str());
    };
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run("--files-only"), 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    for (int round = 0; round < 10; ++round) {
        // Signals that end the process: a kill, and a few that it catches.
        const int signal = round < 8 ? SIGKILL : round == 8 ? SIGTERM : SIGINT;
        const auto at =
            std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, whole.count())(random));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(kDriver.c_str(), kDriver.c_str(), "--free-space", disk.path().c_str(), "--files-only", nullptr);
            ::_exit(127);
        }
        std::this_thread::sleep_for(at);
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string when = "seed " + std::to_string(seed) + ": signal " + std::to_string(signal) + " after " +
                                 std::to_string(at.count()) + " us";
        if (GetParam().namedFill) {
            // What a kill left in the program's folder, the next job removes
            // whatever the answer; a signal it catches leaves nothing.
            std::uint64_t left = 0;
            for (const std::string& name : NamesIn(disk.path() + "/" + kFillFolderName))
                if (name != "(unreadable)") left += IsFillFileName(name) ? 1 : 1000;
            if (signal != SIGKILL) {
                EXPECT_EQ(left, 0u) << when;
            }
            const std::string next = Output(kDriver + " --free-space '" + disk.path() + "' --decline --files-only");
            EXPECT_EQ(next.find("free-space declined"), 0u) << next;
            EXPECT_NE(next.find(" leftovers-removed " + std::to_string(left) + " "), std::string::npos)
                << when << ": " << next;
        }
        ExpectAsBefore(when);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FreeSpaceEnds, ::testing::Values(kExt4, kExfat), CaseName());

}  // namespace
}  // namespace purgix::test

namespace purgix::test {
namespace {

// Where the job does not start, it says why, asks nothing and writes nothing.
struct RefusalCase {
    const char* label;
    FreeSpaceRefusal refusal;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }
};

class FreeSpaceRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FreeSpaceRefusals, SaysWhyAndWritesNothing) {
    const RefusalCase& c = GetParam();
    MountedFolder disk;
    std::string folder;
    switch (c.refusal) {
        case FreeSpaceRefusal::InMemory:
            if (!disk.Mount("purgix-test", "tmpfs", "size=128m")) GTEST_SKIP() << disk.refusal();
            break;
        case FreeSpaceRefusal::ReadOnly:
            disk.MountOptions("ro");
            if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
            break;
        case FreeSpaceRefusal::TooLittle:
            if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
            // What is left for users is below the reserve the fill keeps.
            ASSERT_EQ(std::system(("fallocate -l 70M '" + disk.path() + "/large'").c_str()), 0);
            break;
        case FreeSpaceRefusal::NotAFolder:
            if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
            WriteFile(disk.path() + "/a-file", "not a folder");
            folder = disk.path() + "/a-file";
            break;
        case FreeSpaceRefusal::NotWritable: GTEST_SKIP() << "root writes everywhere";
    }
    if (folder.empty()) folder = disk.path();
    ::sync();
    const std::vector<std::string> names = NamesIn(disk.path());
    const std::uint64_t freeBefore = FreeBytes(disk.path());
    FreeSpaceRecorder host;
    const FreeSpaceReport report = WipeFreeSpace(host, RealFileSystem(), folder, JobOptions{}, JobHooks{});
    EXPECT_EQ(report.ending, Ending::Refused);
    EXPECT_EQ(report.refusal, c.refusal);
    EXPECT_EQ(host.refused, c.refusal);
    EXPECT_FALSE(host.confirmed) << "nothing asked";
    EXPECT_TRUE(host.stages.empty()) << "no progress window";
    EXPECT_EQ(report.bytesWritten, 0u);
    EXPECT_EQ(NamesIn(disk.path()), names);
    EXPECT_EQ(FreeBytes(disk.path()), freeBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeSpaceRefusals,
                         ::testing::Values(RefusalCase{"tmpfs", FreeSpaceRefusal::InMemory},
                                           RefusalCase{"read_only", FreeSpaceRefusal::ReadOnly},
                                           RefusalCase{"too_little", FreeSpaceRefusal::TooLittle},
                                           RefusalCase{"a_file", FreeSpaceRefusal::NotAFolder}),
                         CaseName());

// Another program writing and deleting 1 MiB every 100 ms while the job
// runs finds room until the last stretch, and misses it at most until the
// fill is given back.
TEST(FreeSpaceBeside, AnotherProgramFindsRoomBeforeTheLastStretch) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q -b 4096", "ext4", "600M")) GTEST_SKIP() << disk.refusal();
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> done{false};
    std::vector<Clock::time_point> failures;
    int writes = 0;
    std::thread other([&] {
        const std::string path = disk.path() + "/other-program.dat";
        const std::string mebibyte(std::size_t{1} << 20, 'o');
        while (!done) {
            ++writes;
            std::FILE* file = std::fopen(path.c_str(), "wb");
            const bool written =
                file != nullptr && std::fwrite(mebibyte.data(), 1, mebibyte.size(), file) == mebibyte.size();
            const bool closed = file != nullptr && std::fclose(file) == 0;
            if (!written || !closed) failures.push_back(Clock::now());
            ::unlink(path.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    FreeSpaceRecorder host;
    JobOptions options;
    options.tellFreedBlocks = false;
    options.journals = false;
    const FreeSpaceReport report = WipeFreeSpace(host, RealFileSystem(), disk.path(), options, JobHooks{});
    const Clock::time_point ended = Clock::now();
    done = true;
    other.join();
    ASSERT_EQ(report.ending, Ending::Completed);
    const std::optional<Clock::time_point> lastStretch = host.Began(Stage::FillWriting, 2);
    ASSERT_TRUE(lastStretch);
    EXPECT_GT(writes, 2);
    for (const Clock::time_point failure : failures) {
        EXPECT_GE(failure, *lastStretch) << "a write failed before the last stretch";
        EXPECT_LE(failure, ended);
    }
}

// On a device that discards, the device is told the free space is free:
// in the job's process, or through the helper.
TEST(FreeSpaceTold, TheDeviceThatDiscardsIsToldOnce) {
    for (const bool here : {true, false}) {
        MountedFolder disk;
        if (!disk.MountImage("mkfs.ext4 -q", "ext4", "300M")) GTEST_SKIP() << disk.refusal();
        if (disk.DiscardMaxBytes() == 0) GTEST_SKIP() << "the loop device does not discard here";
        FreeSpaceRecorder host;
        JobOptions options;
        options.trimHere = here;
        options.journalEraseHere = here;
        JobHooks hooks;
        hooks.helper = std::string(PURGIX_BINARY_DIR) + "/purgix-helper";
        hooks.elevator = "";  // as root, the helper runs itself
        const FreeSpaceReport report = WipeFreeSpace(host, RealFileSystem(), disk.path(), options, hooks);
        ASSERT_EQ(report.ending, Ending::Completed);
        ASSERT_EQ(report.trims.size(), 1u) << (here ? "here" : "through the helper");
        EXPECT_EQ(report.trims[0].outcome, TrimOutcome::Told) << (here ? "here" : "through the helper");
        EXPECT_EQ(report.trims[0].place.mountPoint, disk.path());
        EXPECT_TRUE(host.Began(Stage::FillTelling, 1));
    }
}

}  // namespace
}  // namespace purgix::test

namespace purgix::test {
namespace {

// Run as a user who is not root, as the program is: the blocks kept for root
// and ext4's own reserve are told and left, the rest filled and given back.
TEST(FreeSpaceAsAUser, WhatRootKeepsIsToldAndLeft) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q -b 4096 -m 5", "ext4", "300M")) GTEST_SKIP() << disk.refusal();
    if (!Installed("setpriv")) GTEST_SKIP() << "setpriv is not installed";
    // The driver, in the build, must be reachable by that user.
    if (std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" + kDriver + "'").c_str()) != 0)
        GTEST_SKIP() << "the build folder is not open to the user nobody";
    ASSERT_EQ(::chown(disk.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(disk.folder().path().c_str(), 0711), 0);  // the way to it
    ::sync();
    const std::uint64_t freeBefore = FreeBytes(disk.path());
    const std::string err = disk.folder() / "err";
    const std::string out = Output("{ setpriv --reuid=65534 --regid=65534 --clear-groups " + kDriver +
                                   " --free-space '" + disk.path() + "' --files-only 2>'" + err + "'; }");
    const std::string confirmed = ReadAll(err);
    EXPECT_EQ(out.find("free-space completed"), 0u) << out << confirmed;
    const std::size_t reserved = confirmed.find(" reserved-for-root ");
    ASSERT_NE(reserved, std::string::npos) << confirmed;
    EXPECT_GT(std::stoull(confirmed.substr(reserved + 19)), freeBefore / 25) << "5 % of the blocks are root's";
    EXPECT_GE(FreeBytes(disk.path()) + kSlack, freeBefore);
    EXPECT_EQ(NamesIn(disk.path()), std::vector<std::string>{});
    std::uint64_t clusters = 0;
    FileStatus status;
    UniqueFd folder;
    ASSERT_EQ(RealFileSystem().OpenFolder(disk.path(), folder), 0);
    ASSERT_EQ(RealFileSystem().StatOpen(folder.get(), status), 0);
    ASSERT_EQ(RealFileSystem().Ext4Reserve(status.id.device, clusters), 0);
    EXPECT_GT(clusters, 0u) << "ext4's reserve stays as it was";
}

}  // namespace
}  // namespace purgix::test

namespace purgix::test {
namespace {

// ext4's reserve for its metadata is no free space a program may take: the
// job tells it, leaves it as it is, also when it is killed in the last
// stretch, and what stays of deleted files fits in it.
TEST(FreeSpaceReserve, Ext4KeepsItsReserveAndItIsToldAsNotReached) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q -b 4096", "ext4", "300M")) GTEST_SKIP() << disk.refusal();
    const std::uint64_t clusters = Ext4ReserveOf(disk.path());
    ASSERT_GT(clusters, 0u);
    Scene scene;
    scene.Make(disk.path());
    FreeSpaceRecorder host;
    JobOptions options;
    options.tellFreedBlocks = false;
    options.journals = false;
    const FreeSpaceReport report = WipeFreeSpace(host, RealFileSystem(), disk.path(), options, JobHooks{});
    ASSERT_EQ(report.ending, Ending::Completed);
    ASSERT_TRUE(host.confirmed);
    EXPECT_EQ(host.confirmed->fileSystemReserve, clusters * 4096) << "told before the confirmation";
    EXPECT_GE(report.bytesNotReached, host.confirmed->fileSystemReserve / 2) << "and after the job";
    EXPECT_EQ(Ext4ReserveOf(disk.path()), clusters) << "left as it was";
    // Killed in the last stretch, the second writing stage.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipe[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(kDriver.c_str(), kDriver.c_str(), "--free-space", disk.path().c_str(), "--files-only", "--stages",
                nullptr);
        ::_exit(127);
    }
    ::close(pipe[1]);
    std::FILE* stages = ::fdopen(pipe[0], "r");
    char line[512];
    int writing = 0;
    while (writing < 2 && std::fgets(line, sizeof line, stages) != nullptr)
        if (std::string(line).starts_with("stage writing")) ++writing;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::fclose(stages);
    EXPECT_EQ(writing, 2);
    EXPECT_EQ(Ext4ReserveOf(disk.path()), clusters) << "left as it was after a kill";
    disk.Release();
    const std::string after = ReadAll(disk.image());
    std::uint64_t left = 0;
    for (const std::string& marker : scene.markers) left += Occurrences(after, marker) * (marker.size() + 1);
    EXPECT_LE(left, clusters * 4096) << "what stays of the deleted files lies in the reserve";
}

}  // namespace
}  // namespace purgix::test
