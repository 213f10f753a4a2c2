// The removal of a job over files chosen from several folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/removal/exfat_scratch.h"
#include "support/job_fixture.h"

namespace purgix::test {
namespace {

class RemovalOfAJob : public JobTest {};

// exFAT keeps 15 UTF-16 units a name entry: a name that needs one entry goes
// straight to the scratch name, a longer one first through capitals that
// fill as many entries, up to the longest name (17 entries, 255 units).
TEST(ExfatScratchName, FillsAsManyEntriesAsTheName) {
    // clang-format off
    const struct { std::string name; std::size_t letters; } cases[] = {
        {"XXXXXXXX.XXX", 0}, {std::string(15, 'a'), 0}, {std::string(16, 'a'), 30}, {std::string(30, 'a'), 30},
        {std::string(31, 'a'), 45}, {std::string(255, 'a'), 255},
        {"\xC3\xA9" + std::string(14, 'a'), 0},     // a two-byte character is one unit
        {"\xF0\x9F\x93\x84" + std::string(14, 'a'), 30},  // one beyond the basic plane is two
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(ScratchNameOfAsManyEntries(c.name), std::string(c.letters, 'X')) << c.name;
}

// The targets of different folders are renamed and deleted side by side:
// while the first rename waits, another folder's target is deleted. Two held
// folders that are one folder reached by two paths share its scratch name:
// nothing of it is deleted until that rename is done. Every target is
// destroyed, and no scratch name is left.
TEST_F(RemovalOfAJob, DifferentFoldersSideBySideOneFolderInOrder) {
    struct Case {
        const char* label;
        bool sameFolder;  // the second folder is a link to the first
        bool deletedWhileWaiting;
    };
    for (const Case c : {Case{"two folders", false, true}, Case{"one folder by two paths", true, false}}) {
        SCOPED_TRACE(c.label);
        const std::string first = dir.Folder(std::string(c.label) + "/first");
        const std::string second = dir / (std::string(c.label) + "/second");
        if (c.sameFolder) ASSERT_EQ(::symlink(first.c_str(), second.c_str()), 0);
        else dir.Folder(std::string(c.label) + "/second");
        std::vector<std::string> chosen;
        for (int i = 0; i < 4; ++i) {
            chosen.push_back(first + "/a" + std::to_string(i));
            chosen.push_back(second + "/b" + std::to_string(i));
        }
        for (const std::string& path : chosen) WriteFile(path, "....");

        // The first rename waits until a name is deleted, or for a while.
        std::mutex mutex;
        std::condition_variable deletion;
        int renames = 0;
        int unlinks = 0;
        bool deletedWhileWaiting = false;
        fs.onCall = [&](FsCall call) {
            std::unique_lock lock(mutex);
            if (call == FsCall::Unlink) {
                ++unlinks;
                deletion.notify_all();
            }
            if (call != FsCall::Rename || renames++ != 0) return;
            deletedWhileWaiting = deletion.wait_for(lock, std::chrono::seconds(2), [&] { return unlinks > 0; });
        };
        const JobReport report = RunFiles(chosen);
        fs.onCall = nullptr;

        EXPECT_EQ(deletedWhileWaiting, c.deletedWhileWaiting);
        EXPECT_EQ(report.filesDestroyed, chosen.size());
        EXPECT_TRUE(report.leftAlone.empty());
        for (const std::string& path : chosen) EXPECT_FALSE(Exists(path)) << path;
        EXPECT_FALSE(Exists(first + "/" + kScratchName));
        if (!c.sameFolder) {
            EXPECT_FALSE(Exists(second + "/" + kScratchName));
        }
        // Each target went by the scratch name, none by its own.
        EXPECT_EQ(renames, static_cast<int>(chosen.size()));
        EXPECT_EQ(unlinks, static_cast<int>(chosen.size()));
    }
}

// A folder whose commit fails counts nothing of what changed in it, also
// what changed there on another folder's thread, and also where it has no
// target of its own: a target whose other chosen name was there is not
// counted; the other folders' own are.
TEST_F(RemovalOfAJob, AFailedCommitOfOneFolderCountsNothingChangedThere) {
    for (const bool ownTarget : {true, false}) {
        SCOPED_TRACE(ownTarget ? "b has a target of its own" : "b has only the other name");
        const std::string a = dir.Folder((ownTarget ? "own" : "none") + std::string("/a"));
        const std::string b = dir.Folder((ownTarget ? "own" : "none") + std::string("/b"));
        const std::string c = dir.Folder((ownTarget ? "own" : "none") + std::string("/c"));
        WriteFile(a + "/x", "....");
        ASSERT_EQ(::link((a + "/x").c_str(), (b + "/x-too").c_str()), 0);
        WriteFile(c + "/z", "....");
        std::vector<std::string> chosen{a + "/x", b + "/x-too", c + "/z"};
        std::vector<std::pair<std::string, LeftReason>> expected{{a + "/x", LeftReason::NotCommitted}};
        if (ownTarget) {
            WriteFile(b + "/y", "....");
            chosen.push_back(b + "/y");
            expected.emplace_back(b + "/y", LeftReason::NotCommitted);
        }
        fs.FailFor(FsCall::SyncFolder, b, EIO);
        const JobReport report = RunFiles(chosen);
        EXPECT_EQ(report.filesDestroyed, 1u);  // c/z
        std::vector<std::pair<std::string, LeftReason>> left;
        for (const LeftAlone& l : report.leftAlone) left.emplace_back(l.path, l.reason);
        EXPECT_EQ(left, expected);
        EXPECT_FALSE(Exists(c + "/z"));
        EXPECT_FALSE(Exists(b + "/x-too"));
    }
}

// A folder's targets are looked at a few ahead of their renames: a name
// that took another file after its look (the watch hears no rename onto a
// name) is still found out after the rename, before anything is deleted,
// and given its name back untouched. The others go.
TEST_F(RemovalOfAJob, ANameReplacedAfterItsLookAheadIsGivenBack) {
    std::vector<std::string> chosen;
    for (int i = 0; i < 100; ++i) chosen.push_back(MakeFile("f" + std::to_string(i), 16));
    const TempFolder outside;
    const std::string other = outside / "other";
    WriteFile(other, "someone else's");
    // The looks by name after the read back began are the removal's. While
    // the first rename waits, the look ahead goes on: once it looked at
    // forty names, f30 (looked at by then) is replaced.
    std::atomic<int> looks{0};
    std::atomic<bool> readBack{false};
    std::atomic<bool> renaming{false};
    fs.onCall = [&](FsCall call) {
        if (call == FsCall::Read) readBack = true;
        if (call == FsCall::StatAt && readBack) ++looks;
        if (call != FsCall::Rename || renaming.exchange(true)) return;
        for (int i = 0; i < 2000 && looks < 40; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(looks, 40);
        EXPECT_EQ(::rename(other.c_str(), chosen[30].c_str()), 0);
    };
    const JobReport report = RunFolder();
    fs.onCall = nullptr;
    EXPECT_EQ(report.filesDestroyed, 99u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, chosen[30]);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::Changed);
    EXPECT_EQ(ReadFile(chosen[30]), "someone else's");
    EXPECT_FALSE(Exists(dir / kScratchName));
}

}  // namespace
}  // namespace purgix::test
