// The blocks of destroyed files told free to a device that discards, on a
// file system that does not tell it itself: the image under a loop device
// holds zeros where they were, and the rest as it was.
#include "engine/removal/freed_ranges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/beyond/leftover_names.h"
#include "engine/beyond/leftovers.h"
#include "posix/helper_protocol.h"
#include "support/case_names.h"
#include "support/job_fixture.h"
#include "support/home_on_image.h"
#include "support/mounted_folder.h"

namespace purgix::test {
namespace {

const std::string kHelper = std::string(PURGIX_BINARY_DIR) + "/purgix-helper";

// Letters no two files share, so that each file's bytes are found on the image.
std::string ContentOf(int file, std::size_t length) {
    std::string content(length, 'a');
    for (std::size_t i = 0; i < length; ++i) content[i] = static_cast<char>('a' + (i * 7 + file * 13 + i / 97) % 26);
    return content;
}

std::vector<ByteRange> ExtentsOfPath(const std::string& path) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.valid() ? DeviceExtentsOf(RealFileSystem(), file.get()) : std::vector<ByteRange>{};
}

std::string ImageBytes(const std::string& image, const std::vector<ByteRange>& ranges) {
    const UniqueFd file(::open(image.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    for (const ByteRange& range : ranges) {
        std::string part(range.size(), '\0');
        if (::pread(file.get(), part.data(), part.size(), static_cast<off_t>(range.begin)) !=
            static_cast<ssize_t>(part.size()))
            return {};
        bytes += part;
    }
    return bytes;
}

// Whether the image holds only zeros in `range`: the loop device punched it
// (a hole, or zeros where a range ends inside a block of the disk below).
bool AllZeros(const std::string& image, const ByteRange& range) {
    const std::string bytes = ImageBytes(image, {range});
    return !bytes.empty() && bytes.find_first_not_of('\0') == std::string::npos;
}

// The same once the device has done what it was told: xfs hands its
// discards to the device and returns before they are done (a loaded machine
// took over a second), so a range told free is waited for, 10 s at most.
bool ZerosOnceDone(const std::string& image, const ByteRange& range, bool told) {
    for (int waited = 0; told && !AllZeros(image, range) && waited < 200; ++waited) ::usleep(50'000);
    return AllZeros(image, range);
}

struct TrimCase {
    const char* label;
    const char* mkfs;
    const char* type;
    const char* size;
    bool discarding;        // the loop device discards (else the image lies in memory)
    const char* mountWith;  // more mount options
    bool here;              // FITRIM in the job's own process first
    const char* elevator;   // "" runs the helper directly
    bool erase;             // the person's answer to the journals' question
    bool asked;             // a trim is due at all
    TrimOutcome outcome;    // when asked
    SysError injected = 0;  // the failure of FITRIM in the job's process
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.label; }
};

class TrimOfAJob : public JobTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrimOfAJob, DestroyedFilesBlocksReadZerosOnlyWhereTheDeviceWasTold) {
    const TrimCase& c = GetParam();
    MountedFolder disk;
    if (!c.discarding && !disk.InMemory()) GTEST_SKIP() << disk.refusal();
    disk.MountOptions(c.mountWith);
    if (!disk.MountImage(c.mkfs, c.type, c.size)) GTEST_SKIP() << disk.refusal();
    if (c.discarding && disk.DiscardMaxBytes() == 0) GTEST_SKIP() << "the disk under the image punches no holes";
    ASSERT_EQ(disk.DiscardMaxBytes() > 0, c.discarding);
    constexpr std::size_t kLength = 96 * 1024;
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(disk.path() + "/letter-" + std::to_string(i));
        WriteFile(paths.back(), ContentOf(i, kLength));
    }
    const std::string kept = disk.path() + "/kept-beside";
    WriteFile(kept, ContentOf(9, kLength));
    ::sync();
    // Where each file lies, checked on the image itself.
    std::vector<std::vector<ByteRange>> extents;
    for (int i = 0; i < 4; ++i) {
        extents.push_back(ExtentsOfPath(paths[static_cast<std::size_t>(i)]));
        ASSERT_EQ(ImageBytes(disk.image(), extents.back()), ContentOf(i, kLength)) << "extents of " << i;
    }
    const std::vector<ByteRange> keptExtents = ExtentsOfPath(kept);
    ASSERT_EQ(ImageBytes(disk.image(), keptExtents), ContentOf(9, kLength));

    host.journalAnswer = c.erase;
    options.journals = true;  // the journal's answer decides whether the trim is asked for
    options.tellFreedBlocks = true;
    options.trimHere = c.here;
    hooks.elevator = c.elevator;
    hooks.helper = kHelper;
    if (c.injected != 0) fs.Fail(FsCall::Trim, 1, c.injected);
    const JobReport report = RunFiles(paths);
    EXPECT_EQ(report.filesDestroyed, 4u) << "the job's own result, whatever became of the trim";
    EXPECT_EQ(fs.Calls(FsCall::Trim) > 0, c.asked && c.here);
    if (!c.asked) {
        EXPECT_TRUE(report.trims.empty());
    } else {
        ASSERT_EQ(report.trims.size(), 1u);
        EXPECT_EQ(report.trims[0].outcome, c.outcome);
        EXPECT_EQ(report.trims[0].place.mountPoint, disk.path());
        EXPECT_EQ(report.trims[0].place.type, c.type);
        EXPECT_TRUE(report.trims[0].place.device.starts_with("/dev/loop")) << report.trims[0].place.device;
    }
    const bool told = c.asked && c.outcome == TrimOutcome::Told;
    if (!c.mountWith[0]) {  // online discard punches at the deletion, whatever the job does
        for (const auto& fileExtents : extents)
            for (const ByteRange& range : fileExtents)
                EXPECT_EQ(ZerosOnceDone(disk.image(), range, told), told) << range.begin << "+" << range.size();
    }
    EXPECT_EQ(ImageBytes(disk.image(), keptExtents), ContentOf(9, kLength)) << "a kept file's blocks";
    ASSERT_TRUE(disk.Remount());
    EXPECT_EQ(ReadFile(kept), ContentOf(9, kLength)) << "the file beside keeps its data";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TrimOfAJob, ::testing::Values(
    TrimCase{"ext4 here", "mkfs.ext4 -q", "ext4", "128M", true, "", true, "", false, true, TrimOutcome::Told},
    TrimCase{"ext4 through the helper", "mkfs.ext4 -q", "ext4", "128M", true, "", false, "", true, true, TrimOutcome::Told},
    TrimCase{"xfs here", "mkfs.xfs -q", "xfs", "320M", true, "", true, "", false, true, TrimOutcome::Told},
    TrimCase{"journals kept: no administrator asked", "mkfs.ext4 -q", "ext4", "128M", true, "", false, "", false, true, TrimOutcome::Kept},
    TrimCase{"no pkexec", "mkfs.ext4 -q", "ext4", "128M", true, "", false, "/nonexistent/pkexec", true, true, TrimOutcome::NoPkexec},
    TrimCase{"mounted with discard", "mkfs.ext4 -q", "ext4", "128M", true, "discard", true, "", false, false, TrimOutcome::Told},
    TrimCase{"a device that does not discard", "mkfs.ext4 -q", "ext4", "128M", false, "", true, "", false, false, TrimOutcome::Told},
    TrimCase{"failing here", "mkfs.ext4 -q", "ext4", "128M", true, "", true, "", false, true, TrimOutcome::Failed, EIO}), purgix::test::CaseName{});
// clang-format on

using TrimWithTheLeftovers = JobTest;

// The thumbnails the job destroys beside the files are told with them, by
// the one start of the helper after the journal's erase.
TEST_F(TrimWithTheLeftovers, OneHelperStartTellsTheThumbnailsBlocksWithTheFiles) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
    if (disk.DiscardMaxBytes() == 0) GTEST_SKIP() << "the disk under the image punches no holes";
    LeftoverPlaces places = HomeOnImage(disk.path());
    for (const char* folder : {"/home", "/home/.cache", "/home/.cache/thumbnails", "/home/.cache/thumbnails/normal",
                               "/home/.local", "/home/.local/share"})
        ASSERT_EQ(::mkdir((disk.path() + folder).c_str(), 0700), 0) << folder;
    constexpr std::size_t kLength = 96 * 1024;
    const std::string photo = places.home + "/holiday.jpg";
    const std::string thumbnail = places.cacheHome + "/thumbnails/normal/" + ThumbnailName(FileUri(photo));
    WriteFile(photo, ContentOf(1, kLength));
    WriteFile(thumbnail, ContentOf(2, kLength));
    ::sync();
    const std::vector<ByteRange> photoExtents = ExtentsOfPath(photo), thumbnailExtents = ExtentsOfPath(thumbnail);
    ASSERT_EQ(ImageBytes(disk.image(), photoExtents), ContentOf(1, kLength));
    ASSERT_EQ(ImageBytes(disk.image(), thumbnailExtents), ContentOf(2, kLength));
    // The helper, behind a script that notes each start's operation.
    const std::string log = disk.folder() / "starts";
    const std::string helper = disk.folder() / "helper";
    WriteFile(helper, "#!/bin/sh\necho \"$1\" >> '" + log + "'\nexec '" + kHelper + "' \"$@\"\n");
    ASSERT_EQ(::chmod(helper.c_str(), 0700), 0);

    options.leftovers = &places;
    options.journals = true;
    options.tellFreedBlocks = true;
    options.trimHere = false;
    options.journalEraseHere = false;
    hooks.elevator = "";
    hooks.helper = helper;
    host.journalAnswer = true;
    const JobReport report = RunFiles({photo});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.thumbnails, 1u);
    EXPECT_EQ(report.journalsErased, 1u);
    ASSERT_EQ(report.trims.size(), 1u);
    EXPECT_EQ(report.trims[0].outcome, TrimOutcome::Told);
    EXPECT_EQ(ReadFile(log), "erase-journal\ntrim\n") << "one start for each operation, the journal's first";
    for (const ByteRange& range : photoExtents) EXPECT_TRUE(ZerosOnceDone(disk.image(), range, true)) << "the photo's";
    for (const ByteRange& range : thumbnailExtents)
        EXPECT_TRUE(ZerosOnceDone(disk.image(), range, true)) << "the thumbnail's";
}

// A destroyed file whose map cannot be read is named as one whose blocks
// the device was not told of, beside the outcome for the others; where no
// map could be read there is nothing to tell, and the files are named all
// the same.
TEST_F(TrimWithTheLeftovers, FilesWhoseMapCouldNotBeReadAreNamed) {
    for (const bool everyMap : {false, true}) {
        SCOPED_TRACE(everyMap ? "no map read" : "the second map not read");
        MountedFolder disk;
        if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
        if (disk.DiscardMaxBytes() == 0) GTEST_SKIP() << "the disk under the image punches no holes";
        constexpr std::size_t kLength = 96 * 1024;
        const std::vector<std::string> paths = {disk.path() + "/a", disk.path() + "/b"};
        for (std::size_t i = 0; i < paths.size(); ++i) WriteFile(paths[i], ContentOf(static_cast<int>(i), kLength));
        ::sync();
        const std::vector<ByteRange> first = ExtentsOfPath(paths[0]);
        FaultyFileSystem faulty;
        faulty.Fail(FsCall::Extents, everyMap ? 1 : 2, EIO, everyMap);
        options.tellFreedBlocks = true;
        options.trimHere = true;
        const JobReport report = ShredFileList(host, faulty, paths, passes, options);
        EXPECT_EQ(report.filesDestroyed, 2u);
        ASSERT_EQ(report.trims.size(), 1u);
        EXPECT_EQ(report.trims[0].place.mountPoint, disk.path());
        EXPECT_EQ(report.trims[0].outcome, everyMap ? TrimOutcome::NothingMapped : TrimOutcome::Told);
        EXPECT_EQ(report.trims[0].unmapped, everyMap ? paths : std::vector{paths[1]});
        EXPECT_EQ(report.trims[0].unmappedCount, everyMap ? 2u : 1u);
        if (everyMap) continue;
        for (const ByteRange& range : first) EXPECT_TRUE(ZerosOnceDone(disk.image(), range, true)) << "a's";
    }
}

TEST(MergedRanges, TouchingRangesJoinAndTheNearestJoinFirstBeyondTheLimit) {
    // clang-format off
    const struct { const char* label; std::vector<ByteRange> ranges; std::size_t most; std::vector<ByteRange> merged; } cases[] = {
        {"apart", {{40, 50}, {0, 10}}, 8, {{0, 10}, {40, 50}}},
        {"touching and overlapping", {{10, 20}, {0, 10}, {15, 30}, {30, 31}}, 8, {{0, 31}}},
        {"one inside another", {{0, 100}, {20, 30}}, 8, {{0, 100}}},
        {"nearest gap joined", {{0, 10}, {100, 110}, {112, 120}, {300, 310}}, 3, {{0, 10}, {100, 120}, {300, 310}}},
        {"down to one", {{0, 10}, {100, 110}, {300, 310}}, 1, {{0, 310}}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(MergedRanges(c.ranges, c.most), c.merged) << c.label;
}

// The helper's answer to `arguments` on `input` (opened read-only as its
// standard input), run directly.
int HelperExitOn(const std::string& input, const std::vector<std::string>& arguments, int flags) {
    const int fd = ::open(input.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return -1;
    std::vector<std::string> args{kHelper};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fd, 0);
        ::execv(kHelper.c_str(), argv.data());
        ::_exit(99);
    }
    ::close(fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HelperTrim, TellsRangesOfExt4AndRefusesTheRest) {
    MountedFolder discarding, not_discarding;
    if (!discarding.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << discarding.refusal();
    if (discarding.DiscardMaxBytes() == 0) GTEST_SKIP() << "the disk under the image punches no holes";
    ASSERT_TRUE(not_discarding.InMemory());
    ASSERT_TRUE(not_discarding.MountImage("mkfs.ext4 -q", "ext4"));
    TempFolder memory("/dev/shm");
    const std::string file = discarding.path() + "/file";
    WriteFile(file, ContentOf(1, 64 * 1024));
    WriteFile(not_discarding.path() + "/plain", "x");
    ::sync();
    const std::vector<ByteRange> extents = ExtentsOfPath(file);
    ASSERT_FALSE(extents.empty());
    const std::string range = std::to_string(extents[0].begin) + "+" + std::to_string(extents[0].size());
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ::sync();
    std::vector<std::string> tooMany{kHelperTrim};
    for (std::size_t i = 0; i <= kMaxTrimRanges; ++i) tooMany.push_back(std::to_string(i * 8192) + "+4096");
    constexpr int kFolder = O_RDONLY | O_DIRECTORY;
    // clang-format off
    const struct { const char* label; std::string input; std::vector<std::string> arguments; int flags; HelperExit exit; } cases[] = {
        {"told", discarding.path(), {kHelperTrim, range}, kFolder, HelperExit::Done},
        {"a device that does not discard", not_discarding.path(), {kHelperTrim, "0+1048576"}, kFolder, HelperExit::Unsupported},
        {"beyond the file system", discarding.path(), {kHelperTrim, "1099511627776+4096"}, kFolder, HelperExit::Failed},
        {"no ranges", discarding.path(), {kHelperTrim}, kFolder, HelperExit::BadRanges},
        {"no length", discarding.path(), {kHelperTrim, "4096"}, kFolder, HelperExit::BadRanges},
        {"empty length", discarding.path(), {kHelperTrim, "4096+"}, kFolder, HelperExit::BadRanges},
        {"no start", discarding.path(), {kHelperTrim, "+4096"}, kFolder, HelperExit::BadRanges},
        {"zero length", discarding.path(), {kHelperTrim, "4096+0"}, kFolder, HelperExit::BadRanges},
        {"not a number", discarding.path(), {kHelperTrim, range, "0x10+4096"}, kFolder, HelperExit::BadRanges},
        {"signed", discarding.path(), {kHelperTrim, "-1+4096"}, kFolder, HelperExit::BadRanges},
        {"trailing blank", discarding.path(), {kHelperTrim, "0+4096 "}, kFolder, HelperExit::BadRanges},
        {"end past 64 bits", discarding.path(), {kHelperTrim, "18446744073709551615+1"}, kFolder, HelperExit::BadRanges},
        {"too many", discarding.path(), tooMany, kFolder, HelperExit::BadRanges},
        {"tmpfs", memory.path(), {kHelperTrim, "0+4096"}, kFolder, HelperExit::WrongFileSystem},
        {"a file", not_discarding.path() + "/plain", {kHelperTrim, "0+4096"}, O_RDONLY, HelperExit::NotAFolder},
        {"erase-journal with ranges", discarding.path(), {kHelperEraseJournal, "0+4096"}, kFolder, HelperExit::BadOperation},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(HelperExitOn(c.input, c.arguments, c.flags), static_cast<int>(c.exit)) << c.label;
    EXPECT_TRUE(ZerosOnceDone(discarding.image(), extents[0], true)) << "the told range was punched";
}

}  // namespace
}  // namespace purgix::test
