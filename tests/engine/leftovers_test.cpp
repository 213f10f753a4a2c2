// What a destroyed file leaves elsewhere goes with it: thumbnails, recent-file
// entries, trash information; everything else in those places stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/beyond/leftover_names.h"
#include "engine/beyond/leftovers.h"
#include "support/immutable_file.h"
#include "support/job_fixture.h"

namespace purgix::test {
namespace {

// $HOME stands for the home folder passed in, with or without "file:" before it, and a carriage
// return at the line's end is not part of the path. A key that merely begins with URL, or a URL
// that is no file, gives an empty path.
TEST(KdeRecentEntry, NamesItsPathHoweverWritten) {
    // clang-format off
    const struct { const char* text; const char* path; } cases[] = {
        {"[Desktop Entry]\nType=Link\nURL[$e]=file:$HOME/Photos/a%20b.jpg\n", "/home/ann/Photos/a b.jpg"},
        {"[Desktop Entry]\nURL[$e]=$HOME/x.txt\nName=x\n", "/home/ann/x.txt"},
        {"[Desktop Entry]\nURL=file:///srv/y.txt\r\n", "/srv/y.txt"},
        {"[Desktop Entry]\nURLx=file:///srv/y.txt\n", ""},
        {"[Desktop Entry]\nURL=https://example.org/\n", ""},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(PathOfKdeEntry(c.text, "/home/ann"), c.path) << c.text;
}

// A job whose desktop places lie in its own folder.
class LeftoversJob : public JobTest {
protected:
    LeftoversJob() {
        places.home = dir / "home";
        places.cacheHome = dir.Folder("home/.cache");
        places.dataHome = dir.Folder("home/.local/share");
        places.uid = ::getuid();
        places.mountInfo = dir / "mountinfo";
        WriteFile(places.mountInfo, "");
        options.leftovers = &places;
    }
    // A picture in the cache's `size` folder for the file at `path`.
    std::string Thumbnail(const std::string& size, const std::string& path) {
        const std::string picture = dir.Folder("home/.cache/thumbnails/" + size) + "/" + ThumbnailName(FileUri(path));
        WriteFile(picture, "\x89PNG thumbnail of " + path);
        return picture;
    }
    LeftoverPlaces places;
};

TEST_F(LeftoversJob, ThumbnailsOfEveryPathGoWithTheirFilesThroughThePasses) {
    const std::string photos = dir.Folder("Photos");
    const std::string linked = dir.Link(photos, "Linked");
    WriteFile(photos + "/a b.jpg", "picture a");
    WriteFile(photos + "/c.jpg", "picture c");
    WriteFile(photos + "/kept.jpg", "picture kept");
    const std::vector<std::string> pictures{
        Thumbnail("normal", photos + "/a b.jpg"),
        Thumbnail("x-large", photos + "/a b.jpg"),
        Thumbnail("fail/gnome-thumbnail-factory", photos + "/c.jpg"),
        // Chosen through the link: the cache knows it by both paths.
        Thumbnail("large", linked + "/c.jpg"),
        Thumbnail("xx-large", photos + "/c.jpg"),
    };
    const std::string other = Thumbnail("normal", photos + "/kept.jpg");
    // The shared repository beside the files, keyed by the bare name.
    const std::string shared = dir.Folder("Photos/.sh_thumbnails/normal") + "/" + ThumbnailName("c.jpg");
    WriteFile(shared, "shared picture");
    // A second name of one picture shows what the passes left in it.
    const std::string witness = dir / "witness";
    ASSERT_EQ(::link(pictures[0].c_str(), witness.c_str()), 0);

    const JobReport report = RunFiles({photos + "/a b.jpg", linked + "/c.jpg"});
    EXPECT_EQ(report.ending, JobReport::Ending::Completed);
    EXPECT_EQ(report.filesDestroyed, 2u) << "the pictures are not counted as files";
    EXPECT_EQ(report.targetCount, 2u);
    EXPECT_EQ(report.elsewhere.thumbnails, pictures.size() + 1);
    EXPECT_TRUE(report.leftAlone.empty());
    for (const std::string& picture : pictures) EXPECT_FALSE(Exists(picture)) << picture;
    EXPECT_FALSE(Exists(shared));
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(Exists(photos + "/kept.jpg"));
    const std::string left = ReadFile(witness);
    // Every pass writes one letter more than the file holds, as over the files.
    EXPECT_EQ(left.size(), ("\x89PNG thumbnail of " + photos + "/a b.jpg").size() + passes) << left;
    EXPECT_EQ(left.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos)
        << left;
    EXPECT_TRUE(host.confirmation && host.confirmation->withLeftovers);
}

// Folders removed side by side tell their targets as they go, batches of
// them, from the removal's threads: each thumbnail goes once, and is counted.
TEST_F(LeftoversJob, ThumbnailsOfFoldersRemovedSideBySideGoInBatches) {
    std::vector<std::string> paths;
    std::vector<std::string> pictures;
    for (const char* folder : {"a", "b", "c"})
        for (int i = 0; i < 20; ++i) {
            paths.push_back(dir.Folder(folder) + "/photo-" + std::to_string(i) + ".jpg");
            WriteFile(paths.back(), "picture");
            pictures.push_back(Thumbnail("normal", paths.back()));
        }
    const std::string other = Thumbnail("normal", dir / "a/not-chosen.jpg");
    const JobReport report = RunFiles(paths);
    EXPECT_EQ(report.filesDestroyed, 60u);
    EXPECT_EQ(report.elsewhere.thumbnails, 60u);
    EXPECT_TRUE(report.leftAlone.empty());
    for (const std::string& picture : pictures) EXPECT_FALSE(Exists(picture)) << picture;
    EXPECT_TRUE(Exists(other));
}

// A small job looks its files' thumbnails up by their names; a large one
// lists each folder of pictures once. Either way each file's pictures are
// found, under both its chosen and its held path, and the picture of a file
// nobody chose is never looked at: no call is about it.
TEST_F(LeftoversJob, TheFinderLooksOnlyAtTheTargetsOwnPictures) {
    const std::string photos = dir.Folder("Photos");
    const std::string linked = dir.Link(photos, "Linked");
    const std::vector<std::string> pictures{Thumbnail("normal", linked + "/a.jpg"),
                                            Thumbnail("large", photos + "/a.jpg"),
                                            Thumbnail("fail/gnome-thumbnail-factory", photos + "/a.jpg")};
    const std::string other = Thumbnail("normal", photos + "/other.jpg");
    const std::string normal = places.cacheHome + "/thumbnails/normal";
    // clang-format off
    const struct { const char* name; std::size_t files; bool listed; } cases[] = {
        {"by name", 1, false},
        {"listed", kFilesLookedUpByName + 1, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::vector<std::string> about;
        bool normalListed = false;
        std::mutex lock;
        fs.onCallAbout = [&](FsCall call, const std::string& path) {
            std::lock_guard guard(lock);
            about.push_back(path);
            normalListed = normalListed || (call == FsCall::List && path == normal);
        };
        LeftoverFinder finder(fs, places, RecentListRead{}, c.files);
        std::vector<Leftover> found;
        std::vector<std::string> recentHits;
        finder.Find({linked + "/a.jpg", photos + "/a.jpg", photos, "a.jpg"}, found, recentHits);
        fs.onCallAbout = nullptr;
        std::vector<std::string> paths;
        for (const Leftover& leftover : found) paths.push_back(leftover.path);
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> expected = pictures;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(paths, expected) << c.name;
        EXPECT_EQ(std::count(about.begin(), about.end(), other), 0) << c.name << ": the other file's picture";
        EXPECT_EQ(normalListed, c.listed) << c.name << ": the cost goes with the job's size";
    }
    EXPECT_EQ(ReadFile(other), "\x89PNG thumbnail of " + photos + "/other.jpg");
}

TEST_F(LeftoversJob, ARecentListLosesOnlyTheDestroyedEntriesInItsOwnBlocks) {
    WriteFile(dir / "gone.txt", "letter");
    WriteFile(dir / "kept.txt", "letter");
    const std::string list = places.dataHome + "/recently-used.xbel";
    const std::string text = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n  <bookmark href=\"" +
                             FileUri(dir / "gone.txt") + "\"><info/></bookmark>\n  <bookmark href=\"" +
                             FileUri(dir / "kept.txt") + "\"/>\n</xbel>\n";
    WriteFile(list, text);
    struct stat before {};
    ASSERT_EQ(::stat(list.c_str(), &before), 0);
    // KDE's entries: one names the file through $HOME, one another file.
    const std::string recent = dir.Folder("home/.local/share/RecentDocuments");
    WriteFile(recent + "/gone.txt.desktop", "[Desktop Entry]\nURL[$e]=file:///" + (dir / "gone.txt") + "\n");
    WriteFile(recent + "/kept.txt.desktop", "[Desktop Entry]\nURL[$e]=file:$HOME/../kept.txt\n");

    const JobReport report = RunFiles({dir / "gone.txt"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.recentEntries, 2u);
    EXPECT_TRUE(report.leftAlone.empty());
    const std::string now = ReadFile(list);
    EXPECT_EQ(now.find("gone.txt"), std::string::npos) << now;
    ASSERT_EQ(now.size(), text.size()) << "written over its old bytes";
    const std::size_t kept = text.find("  <bookmark href=\"" + FileUri(dir / "kept.txt"));
    EXPECT_EQ(now.substr(kept), text.substr(kept)) << "the other entry where it was";
    struct stat after {};
    ASSERT_EQ(::stat(list.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten in place";
    EXPECT_FALSE(Exists(recent + "/gone.txt.desktop"));
    EXPECT_TRUE(Exists(recent + "/kept.txt.desktop"));
}

// GTK's list is read while the passes run. One that GTK replaced after that
// read (a new copy renamed over the old) is read again before the removal,
// so that the entry it gained for a target goes too.
TEST_F(LeftoversJob, AListReplacedAfterItWasReadDuringThePassesIsReadAgain) {
    WriteFile(dir / "gone.txt", "letter");
    const std::string list = places.dataHome + "/recently-used.xbel";
    const std::string head = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n";
    WriteFile(list, head + "</xbel>\n");
    std::mutex lock;
    std::condition_variable changed;
    bool listRead = false, replaced = false;
    fs.onCallAbout = [&](FsCall call, const std::string& path) {
        if (call != FsCall::Read) return;
        std::unique_lock guard(lock);
        if (path == list) {
            listRead = true;
            changed.notify_all();
        } else if (path == dir / "gone.txt" && !replaced) {  // the read back, after the passes
            ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return listRead; }));
            replaced = true;
            WriteFile(list + ".new", head + "  <bookmark href=\"" + FileUri(dir / "gone.txt") + "\"/>\n</xbel>\n");
            ASSERT_EQ(::rename((list + ".new").c_str(), list.c_str()), 0);
        }
    };
    const JobReport report = RunFiles({dir / "gone.txt"});
    fs.onCallAbout = nullptr;
    ASSERT_TRUE(replaced);
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.recentEntries, 1u);
    EXPECT_EQ(ReadFile(list).find("gone.txt"), std::string::npos) << ReadFile(list);
}

// A list that could not be read when its entries were to go (the device
// failed the read once the file was deleted) is named as one that could
// not be read, with the system's word, not as a write that failed.
TEST_F(LeftoversJob, ARecentListThatCouldNotBeReadIsSaidSo) {
    WriteFile(dir / "gone.txt", "letter");
    Thumbnail("normal", dir / "gone.txt");
    const std::string list = places.dataHome + "/recently-used.xbel";
    WriteFile(list, "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n  <bookmark href=\"" + FileUri(dir / "gone.txt") +
                        "\"/>\n</xbel>\n");
    fs.onCall = [&](FsCall call) {
        if (call == FsCall::Unlink) fs.FailFor(FsCall::Read, list, EIO);
    };
    testing::internal::CaptureStderr();
    const JobReport report = RunFiles({dir / "gone.txt"});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.recentEntries, 0u);
    const auto named = std::find_if(report.leftAlone.begin(), report.leftAlone.end(),
                                    [&](const LeftAlone& left) { return left.path == list; });
    ASSERT_NE(named, report.leftAlone.end());
    EXPECT_EQ(named->reason, LeftReason::CouldNotRead);
    EXPECT_EQ(named->error, EIO);
    EXPECT_NE(log.find("cannot read " + list + ": " + std::strerror(EIO)), std::string::npos) << log;
}

// Links in the leftover places are never followed, and are named after the
// summary: GTK's list, a thumbnail folder, a picture.
TEST_F(LeftoversJob, LinksInThePlacesAreNamedAndNeverFollowed) {
    WriteFile(dir / "gone.txt", "letter");
    const std::string elsewhere = dir.Folder("elsewhere");
    const std::string listText = "<xbel><bookmark href=\"" + FileUri(dir / "gone.txt") + "\"/></xbel>";
    WriteFile(elsewhere + "/recently-used.xbel", listText);
    dir.Link(elsewhere + "/recently-used.xbel", "home/.local/share/recently-used.xbel");
    const std::string pictures = dir.Folder("elsewhere/normal");
    WriteFile(pictures + "/" + ThumbnailName(FileUri(dir / "gone.txt")), "picture");
    dir.Folder("home/.cache/thumbnails");
    dir.Link(pictures, "home/.cache/thumbnails/normal");
    const std::string large = dir.Folder("home/.cache/thumbnails/large");
    dir.Link(elsewhere + "/recently-used.xbel",
             "home/.cache/thumbnails/large/" + ThumbnailName(FileUri(dir / "gone.txt")));
    WriteFile(large + "/other.png", "another picture");

    const JobReport report = RunFiles({dir / "gone.txt"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere, JobReport::Elsewhere{});
    std::set<std::string> named;
    for (const LeftAlone& left : report.leftAlone) {
        EXPECT_EQ(left.reason, LeftReason::SymbolicLink) << left.path;
        named.insert(left.path);
    }
    EXPECT_EQ(named,
              (std::set<std::string>{places.dataHome + "/recently-used.xbel", places.cacheHome + "/thumbnails/normal",
                                     large + "/" + ThumbnailName(FileUri(dir / "gone.txt"))}));
    EXPECT_EQ(ReadFile(elsewhere + "/recently-used.xbel"), listText);
    EXPECT_EQ(ReadFile(pictures + "/" + ThumbnailName(FileUri(dir / "gone.txt"))), "picture");
}

TEST_F(LeftoversJob, AListThatIsNoListIsNamedAndLeftAsItIs) {
    const std::string list = places.dataHome + "/recently-used.xbel";
    // clang-format off
    const struct { std::string text; LeftReason reason; } cases[] = {
        {"<xbel><bookmark href=\"" + FileUri(dir / "gone.txt") + "\"/></xbel", LeftReason::NotAValidList},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><xbel><bookmark href=\"" + FileUri(dir / "gone.txt") + "\"/></xbel>",
         LeftReason::NotUtf8},
    };
    // clang-format on
    for (const auto& c : cases) {
        WriteFile(dir / "gone.txt", "letter");
        WriteFile(list, c.text);
        const JobReport report = RunFiles({dir / "gone.txt"});
        EXPECT_EQ(report.filesDestroyed, 1u);
        ASSERT_EQ(report.leftAlone.size(), 1u) << c.text;
        EXPECT_EQ(report.leftAlone[0].path, list);
        EXPECT_EQ(report.leftAlone[0].reason, c.reason);
        EXPECT_EQ(ReadFile(list), c.text);
    }
}

// GTK rewrites its list as a new copy renamed over the old one: one made
// while the job edits the list is read again, and only what the live list
// lost is counted.
TEST_F(LeftoversJob, AListReplacedDuringTheEditIsReadAgain) {
    const std::string list = places.dataHome + "/recently-used.xbel";
    const auto entry = [](const std::string& path) { return "<bookmark href=\"" + FileUri(path) + "\"/>"; };
    const std::string replaced = "<xbel>" + entry("/g/one") + entry("/g/new") + "</xbel>";
    // clang-format off
    const struct { FsCall when; int copies; std::uint64_t removed; bool left; } cases[] = {
        {FsCall::Read, 1, 1, false},    // between the read and the write
        {FsCall::SyncData, 1, 1, false}, // between the write and the check after the commit
        {FsCall::Read, 3, 0, true},     // every time: named as changed
    };
    // clang-format on
    for (const auto& c : cases) {
        WriteFile(list, "<xbel>" + entry("/g/one") + entry("/g/two") + entry("/g/kept") + "</xbel>");
        int copies = 0;
        fs.onCall = [&](FsCall call) {
            if (call != c.when || copies >= c.copies) return;
            ++copies;
            WriteFile(list + ".new", replaced);
            ASSERT_EQ(::rename((list + ".new").c_str(), list.c_str()), 0);
        };
        const RecentListEdit edit = RemoveRecentEntries(fs, list, {"/g/one", "/g/two"});
        fs.onCall = nullptr;
        EXPECT_EQ(edit.removed, c.removed);
        EXPECT_EQ(edit.left.has_value(), c.left);
        if (c.left) {
            EXPECT_EQ(edit.left->reason, LeftReason::Changed);
        }
        const std::string now = ReadFile(list);
        EXPECT_EQ(now.find("/g/one"), c.left ? now.find("/g/one") : std::string::npos) << now;
        if (!c.left) {
            EXPECT_NE(now.find(entry("/g/new")), std::string::npos) << now;
        }
    }
}

TEST_F(LeftoversJob, AFileFromTheTrashTakesItsInfoAndAFoldersInfoStays) {
    const std::string trash = dir.Folder("home/.local/share/Trash/files");
    const std::string info = dir.Folder("home/.local/share/Trash/info");
    WriteFile(trash + "/letter.txt", "dear");
    // The job destroys files, not this folder, so the information that says where the album came
    // from must stay.
    dir.Folder("home/.local/share/Trash/files/album");
    WriteFile(info + "/letter.txt.trashinfo", "[Trash Info]\nPath=/home/ann/letter.txt\n");
    WriteFile(info + "/album.trashinfo", "[Trash Info]\nPath=/home/ann/album\n");
    // Outside a trash, a folder called files/ beside an info/ is no trash.
    const std::string notTrash = dir.Folder("work/files");
    WriteFile(notTrash + "/letter.txt", "dear");
    WriteFile(dir.Folder("work/info") + "/letter.txt.trashinfo", "mine");

    const JobReport report = RunFolder(trash);
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.trashInfos, 1u);
    EXPECT_FALSE(Exists(info + "/letter.txt.trashinfo"));
    EXPECT_TRUE(Exists(info + "/album.trashinfo"));
    // The same layout under work/ yields nothing at all: what counts is where the folder lies, not
    // that it is called files.
    EXPECT_EQ(RunFolder(notTrash).elsewhere, JobReport::Elsewhere{});
    EXPECT_TRUE(Exists(dir / "work/info/letter.txt.trashinfo"));
}

TEST_F(LeftoversJob, TheTrashesOfHomeAndOfMountedVolumesListTheirFilesOnly) {
    const std::string home = dir.Folder("home/.local/share/Trash/files");
    WriteFile(home + "/a", "a");
    dir.Folder("home/.local/share/Trash/files/folder");
    dir.Link("a", "home/.local/share/Trash/files/link");
    const std::string uid = std::to_string(::getuid());
    const std::string volume = dir.Folder("volume");
    WriteFile(dir.Folder("volume/.Trash-" + uid + "/files") + "/b", "b");
    dir.Folder("volume/.Trash-" + uid + "/files/album");
    dir.Folder("volume/.Trash/" + uid + "/files");
    WriteFile(volume + "/.Trash/" + uid + "/files/c", "c");
    // Without its sticky bit the shared .Trash is not taken.
    WriteFile(places.mountInfo, "36 35 98:0 / " + volume + " rw - ext4 /dev/x rw\n");
    const TrashContents first = TrashedFiles(fs, places);
    EXPECT_EQ(first.files, (std::vector<std::string>{home + "/a", volume + "/.Trash-" + uid + "/files/b"}));
    EXPECT_EQ(first.folders, 2u) << "the folders of both trashes are counted; a link is no folder";
    ASSERT_EQ(::chmod((volume + "/.Trash").c_str(), 01777), 0);
    // A mount point with a blank, as mountinfo escapes it.
    const std::string spaced = dir.Folder("a volume");
    WriteFile(dir.Folder("a volume/.Trash-" + uid + "/files") + "/d", "d");
    WriteFile(places.mountInfo, "36 35 98:0 / " + volume + " rw - ext4 /dev/x rw\n37 35 98:1 / " + dir.path() +
                                    "/a\\040volume rw - ext4 /dev/y rw\n");
    EXPECT_EQ(
        TrashedFiles(fs, places).files,
        (std::vector<std::string>{home + "/a", volume + "/.Trash/" + uid + "/files/c",
                                  volume + "/.Trash-" + uid + "/files/b", spaced + "/.Trash-" + uid + "/files/d"}));
}

// A trash whose listing a signal interrupts is read again; one that cannot
// be opened or read is passed over, the others listed all the same.
TEST_F(LeftoversJob, TheTrashesAreListedThroughSignalsAndPastOneThatFails) {
    const std::string home = dir.Folder("home/.local/share/Trash/files");
    WriteFile(home + "/a", "a");
    const std::string volume = dir.Folder("volume/.Trash-" + std::to_string(::getuid()) + "/files");
    WriteFile(volume + "/b", "b");
    WriteFile(places.mountInfo, "36 35 98:0 / " + dir.path() + "/volume rw - ext4 /dev/x rw\n");
    struct Case {
        const char* label;
        std::function<void(FaultyFileSystem&)> fault;
        std::vector<std::string> listed;
    };
    const auto interrupt = [](SystemCall call) {
        return [call](FaultyFileSystem& fs) { fs.Interrupt(call, 1, Interruption::BeforeTheCall); };
    };
    const auto fail = [home](FsCall call) {
        return [call, home](FaultyFileSystem& fs) { fs.FailFor(call, home, EIO); };
    };
    const Case cases[] = {
        {"a listing's read", interrupt(SystemCall::ListRead), {home + "/a", volume + "/b"}},
        {"the looks at files/", interrupt(SystemCall::Look), {home + "/a", volume + "/b"}},
        {"the opens", interrupt(SystemCall::Open), {home + "/a", volume + "/b"}},
        {"the home trash's listing fails", fail(FsCall::List), {volume + "/b"}},
        {"the home trash cannot be opened", fail(FsCall::OpenFolder), {volume + "/b"}},
    };
    for (const Case& c : cases) {
        FaultyFileSystem faulty;
        c.fault(faulty);
        EXPECT_EQ(TrashedFiles(faulty, places).files, c.listed) << c.label;
        EXPECT_EQ(faulty.InterruptionsMade() > 0, c.listed.size() == 2) << c.label;
    }
}

// Where the path of a held folder cannot be read, its files are known by the
// paths they were chosen by alone: what the cache keeps under the folder's
// real path stays, and is not counted.
TEST_F(LeftoversJob, AHeldFolderWithoutItsPathIsKnownByTheChosenPaths) {
    const std::string photos = dir.Folder("Photos");
    const std::string linked = dir.Link(photos, "Linked");
    WriteFile(photos + "/c.jpg", "picture c");
    const std::string chosen = Thumbnail("normal", linked + "/c.jpg");
    const std::string real = Thumbnail("large", photos + "/c.jpg");
    fs.FailFor(FsCall::ShownPath, photos, EIO);
    const JobReport report = RunFiles({linked + "/c.jpg"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.thumbnails, 1u);
    EXPECT_FALSE(Exists(chosen));
    EXPECT_TRUE(Exists(real));
}

TEST_F(LeftoversJob, AThumbnailThatCannotGoIsNamedAndTheSummaryIsTheFilesAlone) {
    WriteFile(dir / "photo.jpg", "picture");
    const std::string picture = Thumbnail("normal", dir / "photo.jpg");
    const ImmutableFile stuck(picture);
    if (!stuck.made()) GTEST_SKIP() << stuck.refusal();
    const JobReport report = RunFiles({dir / "photo.jpg"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.thumbnails, 0u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, picture);
    EXPECT_TRUE(Exists(picture));
}

TEST_F(LeftoversJob, WithoutPlacesNothingButTheTargetsIsTouched) {
    WriteFile(dir / "photo.jpg", "picture");
    const std::string picture = Thumbnail("normal", dir / "photo.jpg");
    // Undoes what the fixture's constructor set. The picture would match the photo, but without
    // places the job does not look for it.
    options.leftovers = nullptr;
    const JobReport report = RunFiles({dir / "photo.jpg"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_TRUE(Exists(picture));
    EXPECT_FALSE(host.confirmation->withLeftovers);
}

// The empty files of an interrupted FAT refill, as the next job tells them.
using RefillLeftovers = JobTest;

// A job killed during the FAT refill leaves empty files of its own: the next
// job in that folder tells them apart in its confirmation.
TEST_F(RefillLeftovers, TheRefillsEmptyFilesAreToldApartInTheConfirmation) {
    WriteFile(dir / "QZAAAAAB.ZZZ", "");
    WriteFile(dir / "QZAAAAAC.ZZZ", "not empty: someone's");
    WriteFile(dir / "QZAAAAA1.ZZZ", "");
    WriteFile(dir / "letter.txt", "dear");
    host.countAnswer = false;
    RunFolder();
    ASSERT_TRUE(host.confirmation);
    EXPECT_EQ(host.confirmation->count, 4u);
    EXPECT_EQ(host.confirmation->refillLeftovers, std::vector<std::string>{dir / "QZAAAAAB.ZZZ"});
}

}  // namespace
}  // namespace purgix::test
