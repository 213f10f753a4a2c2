// Files with holes: disk images, databases, downloads in progress. A pass
// writes their data ranges and the byte past the end only, each byte the
// letter a pass over the whole length gives it; the read back compares what
// was written; a pass that fails for room gives back what the job allocated.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/util/letter_generator.h"
#include "engine/passes/overwrite_pass.h"
#include "engine/job/pass_ranges.h"
#include "engine/read_back/read_back.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/job_fixture.h"
#include "support/losing_writes_mount.h"
#include "support/mounted_folder.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::FakeClock;
using test::FaultyFileSystem;
using test::FsCall;
using test::LosingWritesMount;
using test::MountedFolder;
using test::ScriptedHost;
using test::TempFolder;

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

// A file of `length` bytes holding `fill` over `data` and holes elsewhere,
// on the disk. False when the file system made no holes of it.
bool MakeSparse(const std::string& path, std::uint64_t length, const std::vector<ByteRange>& data, char fill = 's') {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(length)) != 0) return false;
    for (const ByteRange& range : data) {
        const std::string bytes(range.size(), fill);
        if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(range.begin)) !=
            static_cast<ssize_t>(bytes.size()))
            return false;
    }
    struct stat st {};
    const bool holes =
        ::fsync(fd) == 0 && ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_blocks) * 512 < length;
    ::close(fd);
    return holes;
}

std::uint64_t AllocatedBytes(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The letter a pass seeded with `seed` writes at every offset of [0, count).
std::string WholeStream(std::uint32_t seed, std::uint64_t count) {
    std::string out(count, '\0');
    std::uint32_t state = seed;
    for (char& c : out) c = LetterOf(NextDraw(state));
    return out;
}

struct SparseCase {
    const char* label;
    std::uint64_t length;
    std::vector<ByteRange> data;
    friend void PrintTo(const SparseCase& c, std::ostream* os) { *os << c.label; }
};

class SparsePass : public ::testing::TestWithParam<SparseCase> {
protected:
    TempFolder dir;
    ScriptedHost host;
    FakeClock clock;
    FaultyFileSystem fs;
    FileOverwriter overwriter{host, fs, clock};
};

// Each data byte, and the byte past the end, gets the letter of a pass over
// the whole length; the holes stay holes; the count is what was written;
// the read back finds it, and finds a byte changed inside a data range.
TEST_P(SparsePass, WritesTheDataRangesWithTheLettersOfTheirOffsets) {
    const SparseCase& c = GetParam();
    const std::string path = dir / "image";
    if (!MakeSparse(path, c.length, c.data)) GTEST_SKIP() << "this file system makes no holes";
    const std::uint64_t allocatedBefore = AllocatedBytes(path);

    UniqueFd folder, fd;
    FileStatus status;
    ASSERT_EQ(fs.OpenFolder(dir.path(), folder), 0);
    ASSERT_EQ(fs.OpenRegularForUpdate(folder.get(), "image", fd, status), 0);
    clock.calendarSeconds = 1'700'000'000;
    const OverwriteResult result = overwriter.WriteLetters(fd.get(), status, path);

    std::vector<ByteRange> plan = c.data;
    if (!plan.empty() && plan.back().end == c.length) plan.back().end = c.length + 1;
    else plan.push_back({c.length, c.length + 1});
    EXPECT_EQ(result.ranges, plan);
    EXPECT_EQ(result.written, BytesIn(plan));
    EXPECT_EQ(result.end, c.length + 1);
    EXPECT_EQ(result.error, 0);

    const std::string content = ReadAll(path);
    const std::string stream = WholeStream(result.seed, c.length + 1);
    ASSERT_EQ(content.size(), c.length + 1);
    std::uint64_t at = 0;
    for (const ByteRange& range : plan) {
        EXPECT_EQ(content.find_first_not_of('\0', at), range.begin == at ? at : range.begin)
            << "hole before " << range.begin;
        EXPECT_EQ(content.compare(range.begin, range.size(), stream, range.begin, range.size()), 0)
            << "range from " << range.begin;
        at = range.end;
    }
    // The byte past the end may take one new block; the holes take none.
    EXPECT_LE(AllocatedBytes(path), allocatedBefore + 64 * KiB);

    ASSERT_EQ(fs.SyncData(fd.get()), 0);
    const WrittenLetters pass{result.seed, result.written, std::make_shared<const std::vector<ByteRange>>(plan)};
    ReadBackBuffers buffers;
    EXPECT_EQ(ReadBackLetters(fs, fd.get(), pass, buffers).outcome, ReadBackResult::Outcome::Matches);
    const std::uint64_t changed = plan.back().end - 1 - plan.back().size() / 2;
    {
        // Through a descriptor of its own: the read back left the job's reading directly.
        const UniqueFd other(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_EQ(::pwrite(other.get(), "a", 1, static_cast<off_t>(changed)), 1);
        ASSERT_EQ(fs.SyncData(other.get()), 0);
    }
    const ReadBackResult differs = ReadBackLetters(fs, fd.get(), pass, buffers);
    EXPECT_EQ(differs.outcome, ReadBackResult::Outcome::Differs);
    EXPECT_EQ(differs.offset, changed);
}

// Holes of 64 KiB, whole blocks on every file system in use; data ranges
// that start or end off the direct-read alignment; one wider than a block
// of letters.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, SparsePass, ::testing::Values(
    SparseCase{"HoleThenData", 256 * KiB, {{128 * KiB, 192 * KiB}}},
    SparseCase{"DataHoleDataToTheEnd", 320 * KiB + 100, {{0, 64 * KiB}, {192 * KiB, 320 * KiB + 100}}},
    SparseCase{"TrailingHole", 1 * MiB, {{0, 64 * KiB}}},
    SparseCase{"NothingButHoles", 1 * MiB, {}},
    SparseCase{"DataWiderThanALetterBlock", 6 * MiB, {{1 * MiB, 1 * MiB + 5 * MiB / 2}}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

// The read back compares what the pass wrote, not what the file system
// reports afterwards: the pass's own byte past the end is data now.
TEST(SparseReadBack, ComparesTheRangesWrittenNotTheRangesReportedNow) {
    TempFolder dir;
    const std::string path = dir / "image";
    // The byte past the end lands in a hole's last block, off its start.
    if (!MakeSparse(path, 1 * MiB - 100, {{0, 64 * KiB}})) GTEST_SKIP() << "this file system makes no holes";
    FileSystem& fs = RealFileSystem();
    UniqueFd folder, fd;
    FileStatus status;
    ASSERT_EQ(fs.OpenFolder(dir.path(), folder), 0);
    ASSERT_EQ(fs.OpenRegularForUpdate(folder.get(), "image", fd, status), 0);
    const std::vector<ByteRange> ranges = PassRanges(fs, fd.get(), status);
    std::vector<char> buffer;
    const LetterStreamResult result = WriteLetterRanges(fs, fd.get(), ranges, status.length, 77, buffer);
    ASSERT_EQ(fs.SyncData(fd.get()), 0);
    std::vector<ByteRange> now;
    ASSERT_EQ(fs.DataRanges(fd.get(), status.length + 1, now), 0);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_LT(now[1].begin, ranges[1].begin);  // the whole block of the byte past the end is data now
    ReadBackBuffers buffers;
    const WrittenLetters pass{77, result.written, std::make_shared<const std::vector<ByteRange>>(ranges)};
    EXPECT_EQ(ReadBackLetters(fs, fd.get(), pass, buffers).outcome, ReadBackResult::Outcome::Matches);
}

using SparseJob = test::JobTest;

// Whole jobs, the large file written on the job's thread and the small one
// by the writer threads: each is destroyed having had its data written at
// every pass, never its holes; only files with holes are asked where their
// data lies.
TEST_F(SparseJob, DestroysFilesWithHolesWritingTheirDataOnly) {
    const std::string large = dir / "large", small = dir / "small", plain = dir / "plain";
    if (!MakeSparse(large, 64 * MiB, {{8 * MiB, 10 * MiB}}) || !MakeSparse(small, 512 * KiB, {{64 * KiB, 128 * KiB}}))
        GTEST_SKIP() << "this file system makes no holes";
    test::WriteFile(plain, std::string(1000, 'p'));
    const JobReport report = RunFiles({large, small, plain});
    EXPECT_EQ(report.filesDestroyed, 3u) << report.leftAlone.size();
    EXPECT_FALSE(Exists(large) || Exists(small) || Exists(plain));
    EXPECT_EQ(report.charactersWritten, fs.BytesWritten());
    // Each pass: the data, and at most the block its byte past the end went to.
    const std::uint64_t data = 2 * MiB + 64 * KiB + 1000;
    EXPECT_GE(report.charactersWritten, passes * (data + 3));
    EXPECT_LE(report.charactersWritten, passes * (data + 3 + 2 * 64 * KiB));
    // Each file with holes: once before the confirmation, once a pass.
    EXPECT_EQ(fs.Calls(FsCall::DataRanges), static_cast<int>(2 * (1 + passes)));
}

// The confirmation gives each file's length and the bytes of its data (a
// file with holes looked at again), and their sums.
TEST_F(SparseJob, ConfirmationGivesTheLengthAndTheDataOfEachFile) {
    const std::string sparse = dir / "sparse", plain = dir / "plain";
    if (!MakeSparse(sparse, 64 * MiB, {{8 * MiB, 9 * MiB}})) GTEST_SKIP() << "this file system makes no holes";
    test::WriteFile(plain, std::string(1000, 'p'));
    host.countAnswer = false;
    RunFiles({sparse, plain});
    ASSERT_TRUE(host.confirmation.has_value());
    const std::vector<TargetsToConfirm::Size>& sizes = host.confirmation->firstSizes;
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].length, 64 * MiB);
    EXPECT_GE(sizes[0].data, 1 * MiB);
    EXPECT_LT(sizes[0].data, 2 * MiB);
    // A file without holes: its length, whatever its blocks round it up to.
    EXPECT_EQ(sizes[1].length, 1000u);
    EXPECT_EQ(sizes[1].data, 1000u);
    EXPECT_EQ(host.confirmation->total.length, 64 * MiB + 1000);
    EXPECT_EQ(host.confirmation->total.data, sizes[0].data + 1000);
}

// A pass that fails for room leaves the file under its name and gives back
// what the job allocated in it: the block of the byte past the end, over
// what was a hole. Measured on a real ext4 image where the machine lets us
// make one, else in the temporary folder by the file's own blocks.
struct RoomFailure {
    const char* label;
    FsCall call;
    int nth;
    friend void PrintTo(const RoomFailure& c, std::ostream* os) { *os << c.label; }
};

class GiveBack : public SparseJob, public ::testing::WithParamInterface<RoomFailure> {};

std::uint64_t FreeBytes(const std::string& folder) {
    struct statvfs st {};
    EXPECT_EQ(::statvfs(folder.c_str(), &st), 0);
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

TEST_P(GiveBack, APassThatFailsForRoomGivesBackWhatTheJobAllocated) {
    MountedFolder disk;
    const bool onImage = disk.MountImage("mkfs.ext4 -q", "ext4");
    const std::string folder = onImage ? disk.path() : dir.path();
    const std::string path = folder + "/image";
    if (!MakeSparse(path, 1 * MiB, {{0, 64 * KiB}})) GTEST_SKIP() << "this file system makes no holes";
    const std::uint64_t allocatedBefore = AllocatedBytes(path);
    const std::uint64_t freeBefore = FreeBytes(folder);
    options.groupCommit = false;  // each file committed on its own (SyncData)
    // Pass 1 writes the data and allocates the block of the byte past the
    // end; pass 2 is refused for room.
    fs.Fail(GetParam().call, GetParam().nth, ENOSPC);
    const JobReport report = RunFiles({path});
    EXPECT_EQ(report.filesDestroyed, 0u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::WriteFailed);
    EXPECT_TRUE(Exists(path));
    EXPECT_LE(AllocatedBytes(path), allocatedBefore);
    if (onImage) {
        EXPECT_GE(FreeBytes(folder), freeBefore);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Failures, GiveBack, ::testing::Values(
    RoomFailure{"WriteOfPassTwo", FsCall::Write, 3},
    RoomFailure{"CommitOfPassTwo", FsCall::SyncData, 2}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

// How often `needle` is on the raw image, read a piece at a time.
std::size_t OccurrencesOnImage(const std::string& image, const std::string& needle) {
    std::ifstream in(image, std::ios::binary);
    std::string carry, piece(8 * MiB, '\0');
    std::size_t count = 0;
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        const std::string window = carry + piece.substr(0, static_cast<std::size_t>(in.gcount()));
        for (std::size_t at = window.find(needle); at != std::string::npos; at = window.find(needle, at + 1)) ++count;
        carry = window.substr(window.size() - std::min(window.size(), needle.size() - 1));
    }
    return count;
}

// The case that filled the disk: a 2 GiB file holding 1 MiB on a 512 MiB
// image, of ext4 and of xfs (whose extending writes preallocate past the
// end). It is destroyed, none of its data stays on the raw image, and the
// file system has at least the room it had before. (On copy-on-write file
// systems the old data stays on the disk whatever is written: the storage
// warning says so.)
struct ImageKind {
    const char* mkfs;
    const char* type;
    friend void PrintTo(const ImageKind& k, std::ostream* os) { *os << k.type; }
};

class SparseImage : public SparseJob, public ::testing::WithParamInterface<ImageKind> {};

TEST_P(SparseImage, TwoGiBWithOneMiBOfDataOnA512MiBDisk) {
    MountedFolder disk;
    if (!disk.MountImage(GetParam().mkfs, GetParam().type, "512M")) GTEST_SKIP() << disk.refusal();
    const std::string path = disk.path() + "/vm.img";
    const std::string marker = "guest secret 4f1c ";
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(2048 * MiB)), 0);
        std::string data;
        while (data.size() < 1 * MiB) data += marker;
        data.resize(1 * MiB);
        ASSERT_EQ(::pwrite(fd, data.data(), data.size(), static_cast<off_t>(700 * MiB)),
                  static_cast<ssize_t>(data.size()));
        ASSERT_EQ(::fsync(fd), 0);
        ::close(fd);
    }
    ASSERT_TRUE(disk.Remount()) << disk.refusal();
    ASSERT_GT(OccurrencesOnImage(disk.image(), marker), 1000u);  // the data is there to be found
    const std::uint64_t freeBefore = FreeBytes(disk.path());

    const JobReport report = RunFiles({path});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_TRUE(report.leftAlone.empty());
    EXPECT_FALSE(Exists(path));
    EXPECT_LT(report.charactersWritten, passes * 2 * MiB);
    // Measured once the file system has settled: xfs frees an unlinked
    // file's blocks in the background.
    ASSERT_TRUE(disk.Remount()) << disk.refusal();
    EXPECT_GE(FreeBytes(disk.path()), freeBefore);
    EXPECT_EQ(OccurrencesOnImage(disk.image(), marker), 0u);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SparseImage,
                         ::testing::Values(ImageKind{"mkfs.ext4 -q", "ext4"}, ImageKind{"mkfs.xfs -q", "xfs"}),
                         [](const auto& info) { return std::string(info.param.type); });

// Before the confirmation: a file with holes on a file system that does not
// tell them is named, and so is one whose passes need more room than is
// free; one with holes the file system tells is not. Answered Cancel, the
// job touches nothing.
enum class Where { HereTellingHoles, FuseWithoutLseek, SmallImageTellingNone };
struct RoomCase {
    const char* label;
    Where where;
    std::uint64_t length;
    std::uint64_t holesUnseen;
    std::uint64_t shortOfRoom;
    friend void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.label; }
};

class RoomWarning : public SparseJob, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomWarning, NamesFilesWhoseHolesThePassesWouldFill) {
    const RoomCase& c = GetParam();
    MountedFolder disk;
    LosingWritesMount fuse;
    std::string folder = dir.path();
    if (c.where == Where::FuseWithoutLseek) {
        if (!fuse.Mount("never-")) GTEST_SKIP() << fuse.refusal();
        folder = fuse.path();
    } else if (c.where == Where::SmallImageTellingNone) {
        if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
        folder = disk.path();
        fs.ReportNoHoles();  // as ntfs-3g: all of every file is data
    }
    const std::string path = folder + "/disk.img";
    if (!MakeSparse(path, c.length, {{1 * MiB, 2 * MiB}})) GTEST_SKIP() << "this file system makes no holes";
    const std::uint64_t allocated = AllocatedBytes(path);
    host.storageAnswer = false;
    host.countAnswer = false;  // where nothing is to be warned of
    const JobReport report = RunFiles({path});
    EXPECT_FALSE(report.started);
    std::uint64_t unseen = 0, shortOfRoom = 0;
    for (const StorageSummary& summary : host.storageSummaries) {
        unseen += summary.HolesUnseen().count;
        shortOfRoom += summary.ShortOfRoom().count;
        for (const StorageSummary::Named* named : {&summary.HolesUnseen(), &summary.ShortOfRoom()})
            EXPECT_TRUE(named->count == 0 || named->paths == std::vector<std::string>{path});
    }
    EXPECT_EQ(unseen, c.holesUnseen);
    EXPECT_EQ(shortOfRoom, c.shortOfRoom);
    EXPECT_EQ(AllocatedBytes(path), allocated);
    EXPECT_EQ(fs.BytesWritten(), 0u);
}

// The image is 128 MiB: 1 GiB of holes does not fit in it, 16 MiB does.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RoomWarning, ::testing::Values(
    RoomCase{"HolesToldHere", Where::HereTellingHoles, 1024 * MiB, 0, 0},
    RoomCase{"FuseWithoutLseek", Where::FuseWithoutLseek, 64 * MiB, 1, 0},
    RoomCase{"NoneToldTooLargeForTheDisk", Where::SmallImageTellingNone, 1024 * MiB, 1, 1},
    RoomCase{"NoneToldWithRoom", Where::SmallImageTellingNone, 16 * MiB, 1, 0}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
}  // namespace purgix
