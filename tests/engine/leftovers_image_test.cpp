// A home folder on a real ext4 image: after a job over photos, nothing of
// their thumbnails and no path of theirs is left on the raw image, and the
// recent-file lists keep their other entries.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/beyond/leftover_names.h"
#include "engine/beyond/leftovers.h"
#include "support/job_fixture.h"
#include "support/home_on_image.h"
#include "support/mounted_folder.h"

namespace purgix::test {
namespace {

// Runs one job over four photos in a home folder laid out on an ext4 image, then searches the
// image's raw bytes for what the desktop had stored about them. The test first writes thumbnails,
// a GTK bookmark list and KDE link files for the photos, with one entry in each list for a
// document outside the job. It syncs and counts a marker, which shows that the search does find
// such data on the image. After the job and a remount the same kind of search must find nothing of
// the photos and each kept entry exactly once.
std::size_t Occurrences(const std::string& data, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = data.find(needle); at != std::string::npos; at = data.find(needle, at + 1)) ++count;
    return count;
}

using LeftoversOnTheDisk = JobTest;

TEST_F(LeftoversOnTheDisk, NoThumbnailByteAndNoDestroyedPathStayOnTheImage) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
    LeftoverPlaces places = HomeOnImage(disk.path());
    options.leftovers = &places;
    for (const char* folder : {"/home", "/home/.cache", "/home/.cache/thumbnails", "/home/.cache/thumbnails/normal",
                               "/home/.cache/thumbnails/large", "/home/.local", "/home/.local/share",
                               "/home/.local/share/RecentDocuments", "/home/Photos"})
        ASSERT_EQ(::mkdir((disk.path() + folder).c_str(), 0700), 0) << folder;

    std::vector<std::string> photos;
    std::string bookmarks;
    for (int i = 1; i <= 4; ++i) {
        const std::string photo = places.home + "/Photos/holiday-" + std::to_string(i) + ".jpg";
        photos.push_back(photo);
        WriteFile(photo, std::string(20000, 'p'));
        // A picture names its file's URI, as the thumbnailers write it.
        for (const char* size : {"normal", "large"})
            WriteFile(places.cacheHome + "/thumbnails/" + size + "/" + ThumbnailName(FileUri(photo)),
                      "\x89PNG tEXtThumb::URI " + FileUri(photo) + " " + std::string(6000, static_cast<char>('0' + i)) +
                          " THUMBNAIL-PIXELS");
        bookmarks += "  <bookmark href=\"" + FileUri(photo) + "\"><info/></bookmark>\n";
        WriteFile(places.dataHome + "/RecentDocuments/holiday-" + std::to_string(i) + ".jpg.desktop",
                  "[Desktop Entry]\nType=Link\nURL[$e]=file:$HOME/Photos/holiday-" + std::to_string(i) + ".jpg\n");
    }
    const std::string kept = places.home + "/Documents/kept-report.pdf";
    bookmarks += "  <bookmark href=\"" + FileUri(kept) + "\"><info/></bookmark>\n";
    WriteFile(places.dataHome + "/recently-used.xbel",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n" + bookmarks + "</xbel>\n");
    WriteFile(places.dataHome + "/RecentDocuments/kept-report.pdf.desktop",
              "[Desktop Entry]\nType=Link\nURL[$e]=file:$HOME/Documents/kept-report.pdf\n");
    ::sync();
    ASSERT_EQ(Occurrences(ReadFile(disk.image()), "THUMBNAIL-PIXELS"), 8u) << "the pictures reached the disk";

    const JobReport report = RunFiles(photos);
    EXPECT_EQ(report.filesDestroyed, 4u);
    EXPECT_EQ(report.elsewhere.thumbnails, 8u);
    EXPECT_EQ(report.elsewhere.recentEntries, 8u);
    EXPECT_TRUE(report.leftAlone.empty());
    ASSERT_TRUE(disk.Remount());
    const std::string image = ReadFile(disk.image());
    EXPECT_EQ(Occurrences(image, "THUMBNAIL-PIXELS"), 0u);
    EXPECT_EQ(Occurrences(image, "Thumb::URI"), 0u);
    EXPECT_EQ(Occurrences(image, "Photos/holiday-"), 0u) << "no path of a destroyed photo, written or escaped";
    EXPECT_EQ(Occurrences(image, std::string(6000, '1')), 0u);
    EXPECT_EQ(Occurrences(image, FileUri(kept)), 1u) << "the other entry of GTK's list is kept";
    EXPECT_EQ(Occurrences(image, "URL[$e]=file:$HOME/Documents/kept-report.pdf"), 1u) << "and KDE's";
}

// Killed during its removal, a job leaves the thumbnails of at most the
// batch of targets under way: the others' went as soon as they were gone.
// The thumbnail of a file nobody confirmed stays. The next job over what the
// killed one left finds those files' thumbnails by their names, and still
// touches no other.
TEST_F(LeftoversOnTheDisk, AKillDuringTheRemovalLeavesAtMostTheBatchUnderWay) {
    MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
    LeftoverPlaces places = HomeOnImage(disk.path());
    options.leftovers = &places;
    for (const char* folder : {"/home", "/home/.cache", "/home/.cache/thumbnails", "/home/.cache/thumbnails/normal",
                               "/home/Photos", "/home/Documents"})
        ASSERT_EQ(::mkdir((disk.path() + folder).c_str(), 0700), 0) << folder;
    const auto thumbnail = [&](const std::string& path) {
        return places.cacheHome + "/thumbnails/normal/" + ThumbnailName(FileUri(path));
    };
    std::vector<std::string> photos;
    for (int i = 0; i < 40; ++i) {
        photos.push_back(places.home + "/Photos/photo-" + std::to_string(i) + ".jpg");
        WriteFile(photos.back(), "picture");
        WriteFile(thumbnail(photos.back()), "\x89PNG thumbnail");
    }
    const std::string other = places.home + "/Documents/not-chosen.jpg";
    WriteFile(other, "picture");
    WriteFile(thumbnail(other), "\x89PNG thumbnail");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Renamed to the scratch name: 16 targets, their 16 thumbnails as
        // a batch, then the targets of the next batch, killed at the 8th.
        int renames = 0;
        fs.onCall = [&](FsCall call) {
            if (call == FsCall::Rename && ++renames == 40) ::raise(SIGKILL);
        };
        RunFolder(places.home + "/Photos");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    std::size_t gone = 0, goneWithThumbnail = 0, stayedWithThumbnail = 0;
    for (const std::string& photo : photos) {
        const bool thumbnailLeft = Exists(thumbnail(photo));
        if (Exists(photo)) {
            stayedWithThumbnail += thumbnailLeft;
            continue;
        }
        ++gone;
        goneWithThumbnail += thumbnailLeft;
    }
    EXPECT_EQ(gone, 23u);
    EXPECT_EQ(goneWithThumbnail, 7u) << "the batch under way, and no more";
    EXPECT_EQ(stayedWithThumbnail, 17u) << "the targets not reached keep theirs";
    EXPECT_TRUE(Exists(thumbnail(other))) << "a file nobody confirmed keeps its thumbnail";

    const JobReport again = RunFolder(places.home + "/Photos");
    EXPECT_EQ(again.filesDestroyed, photos.size() - gone);
    EXPECT_EQ(again.elsewhere.thumbnails, stayedWithThumbnail);
    std::size_t left = 0;
    for (const std::string& photo : photos) left += Exists(photo) + Exists(thumbnail(photo));
    EXPECT_EQ(left, goneWithThumbnail) << "only the pictures of the batch the kill cut short";
    EXPECT_TRUE(Exists(thumbnail(other)));
}

}  // namespace
}  // namespace purgix::test
