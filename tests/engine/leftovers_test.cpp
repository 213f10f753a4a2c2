// What a destroyed file leaves elsewhere goes with it: thumbnails, recent-file
// entries, trash information; everything else in those places stays.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/util/file_uri.h"
#include "engine/beyond/leftovers.h"
#include "engine/util/md5.h"
#include "support/immutable_file.h"
#include "support/job_fixture.h"

namespace purgix::test {
namespace {

TEST(Md5, KnownDigestsAcrossTheBlockBoundaries) {
    // clang-format off
    const struct { std::string data; const char* digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {"file:///home/ann/Photos/holiday%20in%20%C3%A9t%C3%A9.jpg", "69b2ea9a4ee0eb34f0861ec1902a93c5"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.data), c.digest) << c.data.size();
}

// GLib itself, as the file managers that write the thumbnails link it.
std::string GlibUri(const std::string& path) {
    static void* glib = ::dlopen("libglib-2.0.so.0", RTLD_NOW);
    if (glib == nullptr) return {};
    using ToUri = char* (*)(const char*, const char*, void**);
    using Free = void (*)(void*);
    static auto toUri = reinterpret_cast<ToUri>(::dlsym(glib, "g_filename_to_uri"));
    static auto free = reinterpret_cast<Free>(::dlsym(glib, "g_free"));
    char* uri = toUri(path.c_str(), nullptr, nullptr);
    std::string text = uri != nullptr ? uri : "";
    free(uri);
    return text;
}

TEST(FileUri, EscapesAsGlibDoes) {
    // clang-format off
    const struct { const char* path; const char* uri; } cases[] = {
        {"/home/ann/photo.jpg", "file:///home/ann/photo.jpg"},
        {"/a b/été.png", "file:///a%20b/%C3%A9t%C3%A9.png"},
        {"/x/#%;?[]\"<>\\^`{|}", "file:///x/%23%25%3B%3F%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"/x/!$&'()*+,-.:=@_~", "file:///x/!$&'()*+,-.:=@_~"},
        {"/x/\x01\x7f\xff", "file:///x/%01%7F%FF"},
    };
    // clang-format on
    // Qt's own libraries bring GLib along.
    ASSERT_EQ(GlibUri("/a b"), "file:///a%20b") << "GLib could not be loaded";
    for (const auto& c : cases) {
        EXPECT_EQ(FileUri(c.path), c.uri);
        EXPECT_EQ(GlibUri(c.path), c.uri) << c.path;
        EXPECT_EQ(PathOfFileUri(FileUri(c.path)), std::optional<std::string>(c.path));
    }
    EXPECT_EQ(PathOfFileUri("file:///a%c3%a9%2"), std::optional<std::string>("/a\xc3\xa9%2")) << "lower-case escapes";
    EXPECT_EQ(PathOfFileUri("file:/a"), std::optional<std::string>("/a"));
    EXPECT_EQ(PathOfFileUri("file://host/a"), std::nullopt);
    EXPECT_EQ(PathOfFileUri("https:///a"), std::nullopt);
    EXPECT_EQ(AbsolutePath("/a//b/./c/../d/"), "/a/b/d");
}

TEST(RecentList, KeepsEveryOtherEntryAndElement) {
    const std::string list =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\">\n"
        "  <bookmark href=\"file:///d/gone%20one.jpg\" added=\"x\">\n"
        "    <info><metadata><bookmark:applications><bookmark:application name=\"eog\"/>"
        "</bookmark:applications></metadata></info>\n"
        "  </bookmark>\n"
        "  <bookmark href=\"file:///d/kept.jpg\" added=\"a>b\"/>\n"
        "  <bookmark added='y' href='file:///d/a&amp;b.txt'/>\n"
        "  <bookmark href=\"file:///d/kept%20too.txt\"><info/></bookmark>\n"
        "</xbel>\n";
    int removed = 0;
    const std::string kept = WithoutRecentEntries(list, {"/d/gone one.jpg", "/d/a&b.txt"}, removed);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(kept,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<xbel version=\"1.0\">\n"
              "  <bookmark href=\"file:///d/kept.jpg\" added=\"a>b\"/>\n"
              "  <bookmark href=\"file:///d/kept%20too.txt\"><info/></bookmark>\n"
              "</xbel>\n");
    WithoutRecentEntries(list, {"/d/nothing"}, removed);
    EXPECT_EQ(removed, 0);
}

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
        const std::string picture = dir.Folder("home/.cache/thumbnails/" + size) + "/" + Md5Hex(FileUri(path)) + ".png";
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
    const std::string shared = dir.Folder("Photos/.sh_thumbnails/normal") + "/" + Md5Hex("c.jpg") + ".png";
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
    const std::string now = ReadFile(list);
    EXPECT_EQ(now.find("gone.txt"), std::string::npos) << now;
    EXPECT_NE(now.find(FileUri(dir / "kept.txt")), std::string::npos) << now;
    EXPECT_GE(now.size(), text.size()) << "written over its old bytes, not shortened";
    EXPECT_NE(now.find("</xbel>\n   "), std::string::npos) << now;
    struct stat after {};
    ASSERT_EQ(::stat(list.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten in place";
    EXPECT_FALSE(Exists(recent + "/gone.txt.desktop"));
    EXPECT_TRUE(Exists(recent + "/kept.txt.desktop"));
}

// A list that could not be read when its entries were to go (another
// program put a folder in its place while the thumbnail went) is named as
// one that could not be read, with the system's word, not as a write that
// failed.
TEST_F(LeftoversJob, ARecentListThatCouldNotBeReadIsSaidSo) {
    WriteFile(dir / "gone.txt", "letter");
    Thumbnail("normal", dir / "gone.txt");
    const std::string list = places.dataHome + "/recently-used.xbel";
    WriteFile(list, "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n  <bookmark href=\"" + FileUri(dir / "gone.txt") +
                        "\"/>\n</xbel>\n");
    // The thumbnail's job opens it after the file's deletion.
    bool deleted = false;
    bool replaced = false;
    fs.onCall = [&](FsCall call) {
        if (call == FsCall::Unlink) deleted = true;
        if (call != FsCall::Open || !deleted || std::exchange(replaced, true)) return;
        ASSERT_EQ(::unlink(list.c_str()), 0);
        ASSERT_EQ(::mkdir(list.c_str(), 0700), 0);
    };
    testing::internal::CaptureStderr();
    const JobReport report = RunFiles({dir / "gone.txt"});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_EQ(report.elsewhere.thumbnails, 1u);
    EXPECT_EQ(report.elsewhere.recentEntries, 0u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, list);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::CouldNotRead);
    EXPECT_EQ(report.leftAlone[0].error, EISDIR);
    EXPECT_NE(log.find("cannot read " + list + ": " + std::strerror(EISDIR)), std::string::npos) << log;
    ASSERT_EQ(::rmdir(list.c_str()), 0);
}

TEST_F(LeftoversJob, AFileFromTheTrashTakesItsInfoAndAFoldersInfoStays) {
    const std::string trash = dir.Folder("home/.local/share/Trash/files");
    const std::string info = dir.Folder("home/.local/share/Trash/info");
    WriteFile(trash + "/letter.txt", "dear");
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
    dir.Folder("volume/.Trash/" + uid + "/files");
    WriteFile(volume + "/.Trash/" + uid + "/files/c", "c");
    // Without its sticky bit the shared .Trash is not taken.
    WriteFile(places.mountInfo, "36 35 98:0 / " + volume + " rw - ext4 /dev/x rw\n");
    EXPECT_EQ(TrashedFiles(places), (std::vector<std::string>{home + "/a", volume + "/.Trash-" + uid + "/files/b"}));
    ASSERT_EQ(::chmod((volume + "/.Trash").c_str(), 01777), 0);
    // A mount point with a blank, as mountinfo escapes it.
    const std::string spaced = dir.Folder("a volume");
    WriteFile(dir.Folder("a volume/.Trash-" + uid + "/files") + "/d", "d");
    WriteFile(places.mountInfo, "36 35 98:0 / " + volume + " rw - ext4 /dev/x rw\n37 35 98:1 / " + dir.path() +
                                    "/a\\040volume rw - ext4 /dev/y rw\n");
    EXPECT_EQ(TrashedFiles(places), (std::vector<std::string>{home + "/a", volume + "/.Trash/" + uid + "/files/c",
                                                              volume + "/.Trash-" + uid + "/files/b",
                                                              spaced + "/.Trash-" + uid + "/files/d"}));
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
    options.leftovers = nullptr;
    const JobReport report = RunFiles({dir / "photo.jpg"});
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_TRUE(Exists(picture));
    EXPECT_FALSE(host.confirmation->withLeftovers);
}

}  // namespace
}  // namespace purgix::test
