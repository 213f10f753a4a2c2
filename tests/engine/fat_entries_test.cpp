// The names of destroyed files in a FAT folder's free entries: written over
// with letters, the other files' names kept. On FAT through fusefat (the
// kernel here has no vfat), read on the raw image.
#include "engine/beyond/fat_entries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/sys/file_system.h"
#include "posix/directory_reader.h"
#include "support/faulty_file_system.h"
#include "support/job_fixture.h"
#include "support/mounted_folder.h"
#include "support/temp_folder.h"

namespace purgix::test {
namespace {

std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The text of every long-name entry on a FAT32 image, in use or free: the 13
// UTF-16 units of each (ASCII here), up to the first 0.
std::set<std::string> LongNameEntries(const std::string& image) {
    const std::uint32_t sector = Little(image, 11, 2), reserved = Little(image, 14, 2), fats = Little(image, 16, 1),
                        fatSectors = Little(image, 36, 4);
    std::set<std::string> texts;
    for (std::size_t at = (reserved + fats * fatSectors) * sector; at + 32 <= image.size(); at += 32) {
        if (image[at + 11] != 0x0F || image[at] == 0) continue;
        std::string text;
        for (const std::size_t unit : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
            const std::uint32_t c = Little(image, at + unit, 2);
            if (c == 0) break;
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        texts.insert(text);
    }
    return texts;
}

// `name` as the long-name entries hold it: pieces of 13 characters.
std::vector<std::string> Pieces(const std::string& name) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < name.size(); at += 13) pieces.push_back(name.substr(at, 13));
    return pieces;
}

TEST(FatEntries, NamesTakeALongNameEntryForEveryThirteenUnitsAndAShortOne) {
    // clang-format off
    const struct { const char* name; std::uint64_t entries; } cases[] = {
        {"XXXXXXXX.XXX", 2}, {"a", 2}, {"thirteen-char", 2}, {"fourteen-chars", 3},
        {"\xC3\xA9t\xC3\xA9-thirteen", 2},    // two-byte characters count once
        {"\xF0\x9F\x93\x84-twelve-unit", 3},  // one beyond the basic plane counts twice: 14 units
        {"\xF0\x9F\x93\x84-eleven-uni", 2},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(EntriesOfName(c.name), c.entries) << c.name;
    EXPECT_EQ(EntriesOfName(std::string(255, 'a')), 21u) << "the longest name";
}

TEST(FatEntries, DestroyedNamesInFreeEntriesAreWrittenOverAndOthersKept) {
    MountedFolder disk;
    if (!disk.MountFatThroughFuse()) GTEST_SKIP() << disk.refusal();
    const std::string folderPath = disk.path() + "/letters";
    ASSERT_EQ(::mkdir(folderPath.c_str(), 0700), 0);
    // Each name takes two long-name entries at least: the scratch name is
    // written over one of the old ones (which one depends on the driver's
    // version), and some of every name is still there to be written over.
    const std::vector<std::string> destroyed = {"a-letter-to-my-bank-about-the-loan.txt",
                                                "scan-of-the-passport-page.pdf", "notes-of-the-call.txt"};
    const std::string kept = "the-kept-file-with-a-long-name.txt";
    for (const std::string& name : destroyed) WriteFile(folderPath + "/" + name, "private");
    WriteFile(folderPath + "/" + kept, "kept");
    TempFolder memory("/dev/shm");
    WriteFile(memory / "elsewhere.txt", "private");
    // What a job leaves: the FAT folder's targets removed as it removes them
    // (renamed to the scratch name, deleted), one on another file system.
    CountedSet set;
    set.folders.emplace_back(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    set.folders.emplace_back(::open(memory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    set.folderPrefixes = {folderPath + "/", memory.path() + "/"};
    ASSERT_TRUE(IsFatFolder(RealFileSystem(), set.folders[0].get()));
    ASSERT_FALSE(IsFatFolder(RealFileSystem(), set.folders[1].get()));
    for (const std::string& name : destroyed) {
        ASSERT_EQ(::renameat(set.folders[0].get(), name.c_str(), set.folders[0].get(), kScratchName), 0) << name;
        ASSERT_EQ(::unlinkat(set.folders[0].get(), kScratchName, 0), 0);
        set.targets.push_back({});
        set.targets.back().name = name;
        CountedSet::Destroy(set.targets.back());
    }
    ASSERT_EQ(::unlink((memory / "elsewhere.txt").c_str()), 0);
    set.targets.push_back({});
    set.targets.back().name = "elsewhere.txt";
    set.targets.back().folder = 1;
    CountedSet::Destroy(set.targets.back());
    ::sync();
    // fusefat writes the scratch name over the first of the old entries (the
    // kernel's vfat makes the new entry before freeing the old): some of each
    // name is left.
    const std::set<std::string> before = LongNameEntries(ReadFile(disk.image()));
    for (const std::string& name : destroyed) {
        std::size_t left = 0;
        for (const std::string& piece : Pieces(name)) left += before.count(piece);
        EXPECT_GT(left, 0u) << "free entries keep some of " << name;
    }

    // A folder whose file system cannot be told is not taken for FAT: no
    // refill is made there, and none is claimed.
    JobReport report;
    FaultyFileSystem unknown;
    unknown.Fail(FsCall::IdentifyFileSystem, 1, EIO, true);
    WriteOverFatNames(
        unknown, set, JobOptions{}, [] {}, report);
    EXPECT_EQ(report.elsewhere.fatFolders, 0u);
    EXPECT_EQ(unknown.Calls(FsCall::Open), 0) << "no refill file made";
    EXPECT_EQ(LongNameEntries(ReadFile(disk.image())), before);

    WriteOverFatNames(
        RealFileSystem(), set, JobOptions{}, [] {}, report);
    EXPECT_EQ(report.elsewhere.fatFolders, 1u);
    // libfuse keeps a file deleted while open under a .fuse_hidden name
    // until the release of its last close reaches the server, which comes
    // after close(2) has returned: such names are the refill's own files,
    // on their way out.
    std::vector<DirectoryEntry> entries;
    std::set<std::string> names;
    for (int look = 0; look < 100; ++look) {
        entries.clear();
        names.clear();
        ASSERT_EQ(ReadDirectory(set.folders[0].get(), entries), 0);
        for (const DirectoryEntry& entry : entries)
            if (entry.name != "." && entry.name != "..") names.insert(entry.name);
        if (std::none_of(names.begin(), names.end(),
                         [](const std::string& n) { return n.starts_with(".fuse_hidden"); }))
            break;
        ::usleep(50'000);
    }
    EXPECT_EQ(names, (std::set<std::string>{kept})) << "only its own files were made and removed";
    entries.clear();
    ASSERT_EQ(ReadDirectory(set.folders[1].get(), entries), 0);
    EXPECT_EQ(entries.size(), 2u) << "nothing made beside a file of another file system";
    set.folders.clear();
    disk.Release();
    const std::set<std::string> after = LongNameEntries(ReadFile(disk.image()));
    for (const std::string& name : destroyed)
        for (const std::string& piece : Pieces(name)) EXPECT_FALSE(after.count(piece)) << piece;
    for (const std::string& piece : Pieces(kept)) EXPECT_TRUE(after.count(piece)) << "kept: " << piece;
}

// The empty files of an interrupted FAT refill, as the next job tells them.
using RefillLeftovers = JobTest;

// Killed during the refill, a job leaves some of its empty files in the
// person's folder: the next folder job there names them in its confirmation
// as an interrupted job's, apart from the person's files.
TEST_F(RefillLeftovers, AKillDuringTheRefillLeavesFilesTheNextJobTellsApart) {
    MountedFolder disk;
    if (!disk.MountFatThroughFuse()) GTEST_SKIP() << disk.refusal();
    const std::string folderPath = disk.path() + "/letters";
    ASSERT_EQ(::mkdir(folderPath.c_str(), 0700), 0);
    WriteFile(folderPath + "/kept.txt", "the person's");
    WriteFile(folderPath + "/empty.txt", "");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The refill, killed as it makes its fourth file.
        FaultyFileSystem faulty;
        int made = 0;
        faulty.onCall = [&](FsCall call) {
            if (call == FsCall::Open && ++made == 4) ::raise(SIGKILL);
        };
        UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        (void)WriteOverFreeEntries(faulty, folder.get(), 50);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::vector<std::string> left = {folderPath + "/QZAAAAAA.ZZZ", folderPath + "/QZAAAAAB.ZZZ",
                                           folderPath + "/QZAAAAAC.ZZZ"};
    for (const std::string& path : left) EXPECT_EQ(ReadFile(path), "") << path;

    host.countAnswer = false;
    RunFolder(folderPath);
    ASSERT_TRUE(host.confirmation);
    EXPECT_EQ(host.confirmation->count, 5u);
    std::vector<std::string> told = host.confirmation->refillLeftovers;
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, left);
}

}  // namespace
}  // namespace purgix::test
