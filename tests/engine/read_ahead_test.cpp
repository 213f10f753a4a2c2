// Reading a file's blocks ahead: every block comes back in order, with the
// file's own bytes at its offset, whether read ahead on a thread or one by
// one; a failed read ends the blocks with the system's word, and at most
// one block is read past the one the caller holds.
#include "engine/read_back/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::FaultyFileSystem;
using test::FsCall;
using test::TempFolder;
using test::WriteFile;

constexpr std::size_t kBlock = 4 * kDirectAlignment;

struct Free {
    void operator()(char* p) const { std::free(p); }
};

// The reader's aligned blocks, as the read back gives them.
struct Blocks {
    Blocks() {
        for (std::size_t i = 0; i < kBlocksHeld; ++i) {
            owned[i].reset(static_cast<char*>(std::aligned_alloc(kDirectAlignment, kBlock)));
            all[i] = owned[i].get();
        }
    }
    std::unique_ptr<char[], Free> owned[kBlocksHeld];
    char* all[kBlocksHeld] = {};
};

// A file whose byte at offset i is 'a' + i % 23, so that a block read from
// the wrong offset shows.
std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

// A file of `length` pattern bytes, opened through a file system whose
// calls a test can fail or slow.
struct FaultyFile {
    explicit FaultyFile(std::size_t length) {
        WriteFile(dir / "f", Pattern(length));
        FileStatus status;
        opened = fs.OpenFolder(dir.path(), folder) == 0 && fs.OpenRegularForUpdate(folder.get(), "f", fd, status) == 0;
    }
    const TempFolder dir;
    FaultyFileSystem fs;
    UniqueFd folder;
    UniqueFd fd;
    bool opened = false;
};

struct ReadCase {
    const char* label;
    std::size_t length;   // of the file
    std::uint64_t count;  // the bytes asked for
    bool ahead;
};

class ReadAheadReads : public testing::TestWithParam<ReadCase> {};

INSTANTIATE_TEST_SUITE_P(Lengths, ReadAheadReads,
                         testing::Values(ReadCase{"one_block", 100, 100, false},
                                         ReadCase{"whole_blocks_ahead", 3 * kBlock, 3 * kBlock, true},
                                         ReadCase{"part_block_ahead", 2 * kBlock + 17, 2 * kBlock + 17, true},
                                         ReadCase{"part_block_one_by_one", 2 * kBlock + 17, 2 * kBlock + 17, false},
                                         ReadCase{"file_shorter_than_asked", kBlock + 5, 3 * kBlock, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_P(ReadAheadReads, EveryBlockHoldsTheFilesBytesAtItsOffset) {
    const ReadCase& c = GetParam();
    const TempFolder dir;
    const std::string bytes = Pattern(c.length);
    WriteFile(dir / "f", bytes);
    const UniqueFd fd(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    Blocks buffers;
    ReadAhead reader(RealFileSystem(), fd.get(), 0, c.count, kBlock, false, buffers.all, c.ahead);
    std::string got;
    for (;;) {
        const ReadAhead::Block block = reader.Next();
        ASSERT_EQ(block.error, 0);
        ASSERT_EQ(block.offset, got.size());
        got.append(block.data, block.filled);
        if (block.filled < kBlock || got.size() >= c.count) break;
    }
    EXPECT_EQ(got, bytes.substr(0, static_cast<std::size_t>(c.count)));
}

// Paced, the first block has the size given and every later one the size
// the pacing says, from the block read before.
std::size_t TwoAlignments(std::size_t, std::chrono::steady_clock::duration, std::size_t) {
    return 2 * kDirectAlignment;
}

TEST(ReadAhead, PacedBlocksTakeTheSizesThePacingGives) {
    const TempFolder dir;
    const std::string bytes = Pattern(kBlock + 100);
    WriteFile(dir / "f", bytes);
    const UniqueFd fd(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    Blocks buffers;
    ReadAhead reader(RealFileSystem(), fd.get(), 0, bytes.size(), kBlock, false, buffers.all, true, &TwoAlignments,
                     kDirectAlignment);
    std::vector<std::size_t> sizes;
    std::string got;
    for (;;) {
        const ReadAhead::Block block = reader.Next();
        ASSERT_EQ(block.error, 0);
        ASSERT_EQ(block.offset, got.size());
        sizes.push_back(block.wanted);
        got.append(block.data, block.filled);
        if (block.filled < block.wanted || got.size() >= bytes.size()) break;
    }
    EXPECT_EQ(got, bytes);
    const std::vector<std::size_t> expected{kDirectAlignment, 2 * kDirectAlignment, 2 * kDirectAlignment};
    EXPECT_EQ(sizes, expected);
}

TEST(ReadAhead, AFailedReadEndsTheBlocksWithItsError) {
    FaultyFile file(3 * kBlock);
    ASSERT_TRUE(file.opened);
    FaultyFileSystem& fs = file.fs;
    fs.Fail(FsCall::Read, 2, EIO);
    Blocks buffers;
    {
        ReadAhead reader(fs, file.fd.get(), 0, 3 * kBlock, kBlock, false, buffers.all);
        EXPECT_EQ(reader.Next().error, 0);
        const ReadAhead::Block failed = reader.Next();
        EXPECT_EQ(failed.error, EIO);
        EXPECT_EQ(failed.offset, kBlock);
    }
    EXPECT_EQ(fs.Calls(FsCall::Read), 2) << "nothing is read past a failed block";
}

TEST(ReadAhead, ReadsAheadWithinItsBuffersAndNeverOverTheBlockHeld) {
    FaultyFile file(6 * kBlock);
    ASSERT_TRUE(file.opened);
    FaultyFileSystem& fs = file.fs;
    Blocks buffers;
    ReadAhead reader(fs, file.fd.get(), 0, 6 * kBlock, kBlock, false, buffers.all);
    const ReadAhead::Block first = reader.Next();
    ASSERT_EQ(first.error, 0);
    // While the caller holds the first block, the others fill; the next
    // would go where the first still is.
    const int ahead = static_cast<int>(kBlocksHeld);
    for (int i = 0; i < 200 && fs.Calls(FsCall::Read) < ahead; ++i) ::usleep(1000);
    ::usleep(20000);
    EXPECT_EQ(fs.Calls(FsCall::Read), ahead);
    EXPECT_EQ(first.data[0], 'a') << "the block held is not read over";
    // Done with the first, the caller frees its buffer for one more.
    const ReadAhead::Block second = reader.Next();
    EXPECT_EQ(second.offset, kBlock);
    for (int i = 0; i < 200 && fs.Calls(FsCall::Read) < ahead + 1; ++i) ::usleep(1000);
    ::usleep(20000);
    EXPECT_EQ(fs.Calls(FsCall::Read), ahead + 1);
}

// While a block read ahead is awaited, the caller's `whileWaiting` is called
// on the caller's own thread, again and again until the block is read (here
// the second read waits for three such calls); the block is the file's.
TEST(ReadAhead, TheWaitForABlockCallsTheCallerMeanwhile) {
    FaultyFile file(3 * kBlock);
    ASSERT_TRUE(file.opened);
    FaultyFileSystem& fs = file.fs;
    std::atomic<int> calls{0};
    std::atomic<int> reads{0};
    fs.onCall = [&](FsCall call) {
        if (call != FsCall::Read || ++reads != 2) return;
        for (int i = 0; i < 2000 && calls < 3; ++i) ::usleep(1000);
    };
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    const std::function<void()> whileWaiting = [&] {
        ++calls;
        if (std::this_thread::get_id() != caller) elsewhere = true;
    };
    Blocks buffers;
    {
        // The hook goes once the reader's thread has ended: it may still be
        // reading the third block.
        ReadAhead reader(fs, file.fd.get(), 0, 3 * kBlock, kBlock, false, buffers.all);
        ASSERT_TRUE(reader.threaded());
        ASSERT_EQ(reader.Next(whileWaiting, std::chrono::milliseconds(1)).error, 0);
        const ReadAhead::Block second = reader.Next(whileWaiting, std::chrono::milliseconds(1));
        ASSERT_EQ(second.error, 0);
        EXPECT_EQ(second.offset, kBlock);
        EXPECT_EQ(std::string(second.data, second.filled), Pattern(3 * kBlock).substr(kBlock, kBlock));
    }
    fs.onCall = nullptr;
    EXPECT_GE(calls, 3);
    EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace purgix
