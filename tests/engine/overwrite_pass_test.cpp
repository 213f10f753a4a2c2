#include "engine/passes/overwrite_pass.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/util/letter_generator.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::FakeClock;
using test::FaultyFileSystem;
using test::FsCall;
using test::ReadFile;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

// The letters one call seeded with `seed` must write, computed one draw at
// a time by the rule itself.
std::string ExpectedLetters(std::uint32_t seed, std::size_t count) {
    std::string out;
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<char>('A' + NextDraw(state) % 26));
    return out;
}

class OverwriteOfAFile : public ::testing::Test {
protected:
    std::string MakeFile(const std::string& name, std::size_t length, char fill = '.') {
        const std::string path = dir / name;
        WriteFile(path, std::string(length, fill));
        return path;
    }

    // One overwrite of the file at `path`, opened as the job opens it and
    // measured at the open.
    OverwriteResult Overwrite(const std::string& path) {
        UniqueFd folder;
        UniqueFd fd;
        FileStatus status;
        EXPECT_EQ(fs.OpenFolder(FolderOf(path), folder), 0);
        EXPECT_EQ(fs.OpenRegularForUpdate(folder.get(), NameOf(path), fd, status), 0);
        return overwriter.WriteLetters(fd.get(), status.length, path);
    }

    TempFolder dir;
    ScriptedHost host;
    FakeClock clock;
    FaultyFileSystem fs;
    FileOverwriter overwriter{host, fs, clock};
};

// Lengths around the block size catch a block boundary written twice or
// skipped; small ones check the letter past the old end.
TEST_F(OverwriteOfAFile, WritesLengthPlusOneLettersFromTheStart) {
    const std::size_t block = kOverwriteBlockSize;
    for (std::size_t length : {std::size_t{1}, std::size_t{100}, std::size_t{1023}, block - 1, block, 3 * block + 5}) {
        SCOPED_TRACE(length);
        const std::string path = MakeFile("f", length);
        clock.calendarSeconds = 1'234'567 + static_cast<std::int64_t>(length);
        const OverwriteResult result = Overwrite(path);
        EXPECT_EQ(result.written, length + 1);
        EXPECT_EQ(result.error, 0);
        const std::string content = ReadFile(path);
        ASSERT_EQ(content.size(), length + 1);
        EXPECT_TRUE(content == ExpectedLetters(static_cast<std::uint32_t>(clock.calendarSeconds), length + 1));
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(OverwriteOfAFile, EachCallMeasuresTheFileAfresh) {
    const std::string path = MakeFile("f", 100);
    std::uint64_t total = 0;
    for (std::uint64_t call = 1; call <= 10; ++call) {
        const OverwriteResult result = Overwrite(path);
        EXPECT_EQ(result.written, 100 + call);
        total += result.written;
    }
    EXPECT_EQ(total, 1055u);
    const std::string content = ReadFile(path);
    EXPECT_EQ(content.size(), 110u);
    EXPECT_TRUE(std::all_of(content.begin(), content.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
}

TEST_F(OverwriteOfAFile, SeedComesFromTheCalendarSecond) {
    std::uint32_t state = 1;
    EXPECT_EQ(NextDraw(state), 41u);

    const std::string path = MakeFile("f", 4);
    clock.calendarSeconds = 1;
    Overwrite(path);
    EXPECT_EQ(ReadFile(path), "PHQGH");

    MakeFile("f", 4);
    clock.calendarSeconds = 0;
    Overwrite(path);
    EXPECT_EQ(ReadFile(path), "MXWTP");
}

TEST_F(OverwriteOfAFile, SameSecondWritesTheSameContent) {
    const std::string a = MakeFile("a", 5000, 'a');
    const std::string b = MakeFile("b", 5000, 'b');
    const std::string c = MakeFile("c", 5000, 'c');
    Overwrite(a);
    Overwrite(b);
    clock.calendarSeconds += 1;
    Overwrite(c);
    EXPECT_TRUE(ReadFile(a) == ReadFile(b));
    EXPECT_FALSE(ReadFile(a) == ReadFile(c));
    EXPECT_EQ(clock.calendarReads, 3);  // one seed per call
}

TEST_F(OverwriteOfAFile, WriteFailureInsideTheFileIsReportedAndOnlyWrittenBytesCount) {
    const std::size_t block = kOverwriteBlockSize;
    const std::string path = MakeFile("f", 2 * block + 10);
    fs.Fail(FsCall::Write, 2, EIO);
    const OverwriteResult result = Overwrite(path);
    EXPECT_EQ(result.written, block);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(host.PathsOf(test::HostCall::WriteFailure), std::vector{path});
    EXPECT_EQ(host.calls.size(), 1u);
}

// Each time with how much of the file is written, for the window's line.
TEST_F(OverwriteOfAFile, WindowsAreServedBetweenBlocksOnly) {
    std::vector<std::uint64_t> written;
    overwriter.SetBetweenBlocks([&](std::uint64_t done) {
        written.push_back(done);
        return true;
    });
    Overwrite(MakeFile("small", 100));
    EXPECT_TRUE(written.empty());
    Overwrite(MakeFile("large", 3 * kOverwriteBlockSize + 7));
    EXPECT_EQ(written,
              (std::vector<std::uint64_t>{kOverwriteBlockSize, 2 * kOverwriteBlockSize, 3 * kOverwriteBlockSize}));
}

// Lengths past 4 GiB: no disk here holds one quickly, so the wrapper
// pretends the length and takes the writes. The generator and the block
// arithmetic still run over every byte.
TEST_F(OverwriteOfAFile, LengthsPastFourGiBAreWhole) {
    const std::uint64_t length = (std::uint64_t{1} << 32) + 6;
    fs.PretendLength(length);
    const OverwriteResult result = Overwrite(MakeFile("huge", 10));
    EXPECT_EQ(result.written, length + 1);
    EXPECT_EQ(fs.BytesWritten(), length + 1);
    EXPECT_EQ(fs.HighestOffsetWritten(), length + 1);
    EXPECT_TRUE(host.calls.empty());
    // That one buffer serves any length is measured by bench/sparse's peak
    // memory of a 1 TiB file, not here: the sanitizers' builds grow apart.
}

// A real file system that runs out of space: a tiny tmpfs of our own.
class OnAFullFileSystem : public OverwriteOfAFile {
protected:
    void SetUp() override {
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(dir.path().c_str(), MNT_DETACH);
    }

private:
    bool mounted_ = false;
};

TEST_F(OnAFullFileSystem, NoSpaceInsideTheFileIsReported) {
    // A sparse file longer than the file system: its holes need space.
    const std::string path = dir / "sparse";
    WriteFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), 1 << 20), 0);
    const OverwriteResult result = Overwrite(path);
    EXPECT_EQ(host.PathsOf(test::HostCall::WriteFailure), std::vector{path});
    EXPECT_EQ(host.calls.size(), 1u);
    ASSERT_GT(result.written, 0u);
    ASSERT_LE(result.written, 64u * 1024);
    // The count is exactly the letters that made it; the rest is still hole.
    const std::string content = ReadFile(path);
    ASSERT_EQ(content.size(), std::size_t{1} << 20);
    const auto written = static_cast<std::size_t>(result.written);
    EXPECT_TRUE(content.substr(0, written) ==
                ExpectedLetters(static_cast<std::uint32_t>(clock.calendarSeconds), written));
    EXPECT_EQ(content.find_first_not_of('\0', written), std::string::npos);
}

TEST_F(OnAFullFileSystem, NoSpaceForTheLetterPastTheEndIsNoFailure) {
    const std::string path = MakeFile("full", 64 * 1024);
    ASSERT_EQ(ReadFile(path).size(), 64u * 1024) << "the file should fill the file system";
    const OverwriteResult result = Overwrite(path);
    EXPECT_EQ(result.written, 64u * 1024);
    EXPECT_TRUE(host.calls.empty());
    const std::string content = ReadFile(path);
    EXPECT_EQ(content, ExpectedLetters(static_cast<std::uint32_t>(clock.calendarSeconds), 64 * 1024));
}

}  // namespace
}  // namespace purgix
