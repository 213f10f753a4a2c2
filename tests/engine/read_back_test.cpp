// Reading the last pass back: the letters are found where the pass put them,
// a byte the device does not hold is found at its offset, and the read comes
// from the device, not from the page cache that holds the letters anyway.
#include "engine/read_back/read_back.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "engine/passes/overwrite_pass.h"
#include "engine/read_back/read_back_workers.h"
#include "support/faulty_file_system.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using Outcome = ReadBackResult::Outcome;
using test::FaultyFileSystem;
using test::FsCall;
using test::TempFolder;
using test::WriteFile;

constexpr std::uint32_t kSeed = 1'700'000'123;

// A file of `length` dots overwritten by one committed pass, as the job
// leaves it, held open; the pass's letters are in `pass`.
struct PassedFile {
    PassedFile(const TempFolder& dir, const std::string& name, std::uint64_t length) : path(dir / name) {
        WriteFile(path, std::string(length, '.'));
        fd = UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        std::vector<char> buffer;
        const LetterStreamResult written = WriteLetterStream(RealFileSystem(), fd.get(), length, kSeed, buffer);
        EXPECT_EQ(written.error, 0);
        EXPECT_EQ(RealFileSystem().SyncData(fd.get()), 0);
        pass = {kSeed, written.written};
    }
    // Changes one byte under the job's feet, committed.
    void Spoil(std::uint64_t offset) const {
        const UniqueFd other(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_EQ(::pwrite(other.get(), "?", 1, static_cast<off_t>(offset)), 1);
        ASSERT_EQ(::fdatasync(other.get()), 0);
    }
    std::string path;
    UniqueFd fd;
    WrittenLetters pass;
};

ReadBackResult ReadBack(FileSystem& fs, const PassedFile& file) {
    ReadBackBuffers buffers;
    return ReadBackLetters(fs, file.fd.get(), file.pass, buffers);
}

// On the disk the build lies on: a temporary folder may be in memory, where
// there is no device to read from.
TempFolder OnDisk() { return TempFolder(PURGIX_BINARY_DIR); }

struct SpoilCase {
    const char* label;
    std::uint64_t length;
    std::uint64_t spoiled;  // the offset changed after the pass
};

class ReadBackOnDisk : public testing::TestWithParam<SpoilCase> {};

// Lengths around the alignment and past one block; the byte changed is the
// first, one inside, the one past the old end, and one in the second block.
INSTANTIATE_TEST_SUITE_P(Lengths, ReadBackOnDisk,
                         testing::Values(SpoilCase{"one_byte", 1, 0}, SpoilCase{"below_alignment", 4094, 4094},
                                         SpoilCase{"at_alignment", 4095, 4095}, SpoilCase{"past_alignment", 4097, 4096},
                                         SpoilCase{"two_blocks", kReadBackBlockSize + 5000, kReadBackBlockSize + 17}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_P(ReadBackOnDisk, FindsTheLettersAndTheFirstByteThatIsNotOne) {
    const TempFolder dir = OnDisk();
    PassedFile file(dir, "f", GetParam().length);
    ASSERT_EQ(file.pass.count, GetParam().length + 1);
    EXPECT_EQ(ReadBack(RealFileSystem(), file).outcome, Outcome::Matches);

    file.Spoil(GetParam().spoiled);
    const ReadBackResult spoiled = ReadBack(RealFileSystem(), file);
    EXPECT_EQ(spoiled.outcome, Outcome::Differs);
    EXPECT_EQ(spoiled.offset, GetParam().spoiled);
}

TEST(ReadBack, AnotherSeedOrAShorterFileDiffers) {
    const TempFolder dir = OnDisk();
    PassedFile file(dir, "f", 10000);
    PassedFile other = {dir, "g", 10000};
    other.pass.seed = kSeed + 1;
    EXPECT_EQ(ReadBack(RealFileSystem(), other).outcome, Outcome::Differs);

    ASSERT_EQ(::ftruncate(file.fd.get(), 6000), 0);
    const ReadBackResult shorter = ReadBack(RealFileSystem(), file);
    EXPECT_EQ(shorter.outcome, Outcome::Differs);
    EXPECT_EQ(shorter.offset, 6000u);
}

TEST(ReadBack, AFailedReadGivesTheSystemsWord) {
    const TempFolder dir = OnDisk();
    FaultyFileSystem fs;
    UniqueFd folder;
    ASSERT_EQ(fs.OpenFolder(dir.path(), folder), 0);
    WriteFile(dir / "f", "....");
    UniqueFd fd;
    FileStatus status;
    ASSERT_EQ(fs.OpenRegularForUpdate(folder.get(), "f", fd, status), 0);
    fs.Fail(FsCall::Read, 1, EIO);
    ReadBackBuffers buffers;
    const ReadBackResult result = ReadBackLetters(fs, fd.get(), {kSeed, 5}, buffers);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.error, EIO);
}

TEST(ReadBack, BetweenBlocksCanAbandonTheReading) {
    const TempFolder dir = OnDisk();
    const PassedFile file(dir, "f", 2 * kReadBackBlockSize + 1);
    ReadBackBuffers buffers;
    std::vector<std::uint64_t> compared;
    const ReadBackResult result =
        ReadBackLetters(RealFileSystem(), file.fd.get(), file.pass, buffers, [&](std::uint64_t done) {
            compared.push_back(done);
            return compared.size() < 2;
        });
    EXPECT_EQ(result.outcome, Outcome::Abandoned);
    // Each call hears how much was compared, for the window's line.
    EXPECT_EQ(compared, (std::vector<std::uint64_t>{kReadBackBlockSize, 2 * kReadBackBlockSize}));
}

// A file of no more than the smallest paced block is read on the caller's
// thread: a served wait for each of many small files would cost a thread
// each. A larger one is waited for through the hook, every block.
TEST(ReadBack, OnlyFilesLargerThanTheSmallestPacedBlockAreWaitedForServing) {
    const TempFolder dir = OnDisk();
    for (const std::uint64_t length : {std::uint64_t{4000}, std::uint64_t{kSmallestPacedBlock} - 1,
                                       std::uint64_t{kSmallestPacedBlock} + kDirectAlignment}) {
        SCOPED_TRACE(length);
        const PassedFile file(dir, "f" + std::to_string(length), length);
        int waits = 0;
        const BlockReader counting = [&](const std::function<void()>& read) {
            ++waits;
            read();
        };
        ReadBackBuffers buffers;
        EXPECT_EQ(ReadBackLetters(RealFileSystem(), file.fd.get(), file.pass, buffers, {}, counting).outcome,
                  Outcome::Matches);
        if (file.pass.count <= kSmallestPacedBlock) EXPECT_EQ(waits, 0);
        else EXPECT_GE(waits, 1);
    }
}

// Blocks read by a BlockReader are sized to take about a quarter of a
// second at the speed measured, within their bounds and the buffer.
TEST(ReadBack, PacedBlocksFollowTheDevicesSpeed) {
    using std::chrono::milliseconds;
    constexpr std::size_t MiB = std::size_t{1} << 20;
    struct Case {
        std::size_t previous;
        milliseconds took;
        std::size_t largest;
        std::size_t next;
    };
    // clang-format off
    const Case cases[] = {
        {1 * MiB, milliseconds(500),   kReadBackBlockSize, 512 * 1024},          // 2 MiB/s
        {1 * MiB, milliseconds(250),   kReadBackBlockSize, 1 * MiB},             // 4 MiB/s
        {1 * MiB, milliseconds(10),    kReadBackBlockSize, kReadBackBlockSize},  // a fast disk
        {1 * MiB, milliseconds(0),     kReadBackBlockSize, kReadBackBlockSize},  // too fast to time
        {1 * MiB, milliseconds(10000), kReadBackBlockSize, kSmallestPacedBlock}, // 100 KiB/s
        {1 * MiB, milliseconds(300),   kReadBackBlockSize, 213 * 4096},          // aligned down
        {64 * 1024, milliseconds(900), 64 * 1024,          64 * 1024},           // the buffer is smaller
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.took.count());
        const std::size_t next = NextPacedBlock(c.previous, c.took, c.largest);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(next % kDirectAlignment, 0u);
    }
}

// A BlockReader runs every block's read, first a megabyte, then blocks the
// measured speed sizes; what is read is compared as before.
TEST(ReadBack, ABlockReaderRunsEveryRead) {
    const TempFolder dir = OnDisk();
    const PassedFile file(dir, "f", 3 * kReadBackBlockSize + 1);
    ReadBackBuffers buffers;
    int blocks = 0;
    const ReadBackResult result = ReadBackLetters(RealFileSystem(), file.fd.get(), file.pass, buffers, {},
                                                  [&](const std::function<void()>& read) {
                                                      ++blocks;
                                                      read();
                                                  });
    EXPECT_EQ(result.outcome, Outcome::Matches);
    EXPECT_GE(blocks, 4);  // one megabyte first: more blocks than the 8 MiB ones
}

// Bytes this process has had fetched from the devices so far.
std::uint64_t DeviceBytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "read_bytes:") return value;
    return 0;
}

// How many of the file's pages are in the page cache.
std::size_t CachedPages(int fd, std::uint64_t length) {
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return SIZE_MAX;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((length + page - 1) / page);
    std::size_t cached = SIZE_MAX;
    if (::mincore(map, length, resident.data()) == 0) {
        cached = 0;
        for (unsigned char r : resident) cached += r & 1;
    }
    ::munmap(map, length);
    return cached;
}

constexpr std::uint64_t kCachedLength = std::uint64_t{16} << 20;

// The file the pass just wrote is in the page cache: reading it there costs
// the device nothing, which is what the read back must not do.
TEST(ReadBackFromTheDevice, TheFileIsCachedAndAPlainReadStaysThere) {
    const TempFolder dir = OnDisk();
    const PassedFile file(dir, "f", kCachedLength);
    ASSERT_EQ(CachedPages(file.fd.get(), kCachedLength), (kCachedLength + 4095) / 4096);
    const std::uint64_t before = DeviceBytesRead();
    std::vector<char> data(kCachedLength);
    ASSERT_EQ(::pread(file.fd.get(), data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    EXPECT_LT(DeviceBytesRead() - before, kCachedLength / 2);
}

TEST(ReadBackFromTheDevice, DirectReadsFetchEveryByteFromTheDevice) {
    const TempFolder dir = OnDisk();
    const PassedFile file(dir, "f", kCachedLength);
    FaultyFileSystem fs;
    const std::uint64_t before = DeviceBytesRead();
    EXPECT_EQ(ReadBack(fs, file).outcome, Outcome::Matches);
    EXPECT_GE(DeviceBytesRead() - before, kCachedLength);
    EXPECT_EQ(fs.Calls(FsCall::DropCache), 0) << "direct reads need no dropped pages";
    EXPECT_EQ(fs.Calls(FsCall::DirectReads), 1) << "one switch to direct reads, none back";
}

TEST(ReadBackFromTheDevice, WithoutDirectReadsTheCachedPagesAreGoneBeforeTheRead) {
    const TempFolder dir = OnDisk();
    const PassedFile file(dir, "f", kCachedLength);
    FaultyFileSystem fs;
    fs.Fail(FsCall::DirectReads, 1, EINVAL, true);
    std::size_t cachedAtFirstRead = SIZE_MAX;
    fs.onCall = [&](FsCall call) {
        if (call == FsCall::Read && cachedAtFirstRead == SIZE_MAX)
            cachedAtFirstRead = CachedPages(file.fd.get(), kCachedLength);
    };
    ASSERT_GT(CachedPages(file.fd.get(), kCachedLength), 0u);
    const std::uint64_t before = DeviceBytesRead();
    EXPECT_EQ(ReadBack(fs, file).outcome, Outcome::Matches);
    EXPECT_EQ(cachedAtFirstRead, 0u);
    EXPECT_GE(DeviceBytesRead() - before, kCachedLength);
}

TEST(ReadBackWorkers, EveryFileGetsItsOwnOutcomeWithOrWithoutThreads) {
    const TempFolder dir = OnDisk();
    std::vector<PassedFile> files;
    files.reserve(60);
    for (int i = 0; i < 60; ++i) files.emplace_back(dir, "f" + std::to_string(i), 100 + 37 * i);
    files[7].Spoil(3);
    files[41].Spoil(100);
    for (const std::size_t threads : {0, 4}) {
        std::vector<ReadBackWorkers::Work> work;
        for (const PassedFile& file : files) work.push_back({file.fd.get(), file.pass});
        ReadBackWorkers workers(RealFileSystem(), std::move(work), threads);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const ReadBackResult result = workers.Result(i);
            const bool spoiled = i == 7 || i == 41;
            EXPECT_EQ(result.outcome, spoiled ? Outcome::Differs : Outcome::Matches)
                << i << ", " << threads << " threads";
            if (i == 41) {
                EXPECT_EQ(result.offset, 100u);
            }
        }
    }
}

}  // namespace
}  // namespace purgix
