#include "engine/protected_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/bind_mount.h"
#include "support/job_fixture.h"

namespace purgix {
namespace {

using test::BindMount;
using test::Exists;
using test::HostCall;
using test::ReadFile;
using test::WriteFile;

// $HOME set to a throwaway folder for one scope.
class FakeHome {
public:
    explicit FakeHome(const std::string& home) {
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~FakeHome() {
        if (old_.empty()) ::unsetenv("HOME");
        else ::setenv("HOME", old_.c_str(), 1);
    }

private:
    std::string old_;
};

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class ProtectedFolderJobs : public test::JobTest {
protected:
    // Refused before anything was looked at: one box, then the end, with
    // nothing counted and nothing asked.
    void ExpectRefused(const std::string& folder) {
        const JobReport report = RunFolder(folder);
        EXPECT_EQ(host.Kinds(), (std::vector<HostCall>{HostCall::Protected, HostCall::End})) << folder;
        EXPECT_EQ(host.PathsOf(HostCall::Protected), std::vector<std::string>{folder});
        ASSERT_FALSE(host.transcript.empty());
        EXPECT_EQ(host.transcript.front(), "protected") << "counted before the refusal: " << folder;
        EXPECT_FALSE(report.started);
        EXPECT_EQ(report.ending, JobReport::Ending::Declined);
        EXPECT_EQ(report.targetCount, 0u);
        host = test::ScriptedHost();
        Decline();
    }
    // The real system's folders are only ever asked about: were the refusal
    // to fail, the storage warning and the count are answered Cancel.
    void Decline() {
        host.storageAnswer = false;
        host.countAnswer = false;
    }
};

// The root, top-level folders, folders under /usr and /etc, however spelt.
TEST_F(ProtectedFolderJobs, SystemFoldersAreRefusedHoweverSpelt) {
    Decline();
    const std::vector<std::string> spellings = {"/",           "//",
                                                "/etc",        "/etc/.",
                                                "/etc/../etc", "/usr",
                                                "/usr/share",  "/usr/share/doc",
                                                "/usr/lib",    "/usr/bin/",
                                                "/bin",        "/var",
                                                "/dev",        "/proc",
                                                "/root",       "/boot",
                                                "/home",       "/tmp/../etc/ssl",
                                                "/lib",        "/sbin"};
    int tried = 0;
    for (const std::string& folder : spellings) {
        if (!IsFolder(folder)) continue;
        ++tried;
        ExpectRefused(folder);
    }
    EXPECT_GE(tried, 12);
    // A link of ours that leads to a system folder is that folder.
    ExpectRefused(dir.Link("/etc", "etc-link"));
    ExpectRefused(dir.Link("/usr/share", "share-link"));
}

// A bind mount shows the same folder under another name: still refused,
// also for a folder under /usr, which lies elsewhere in the mounts.
TEST_F(ProtectedFolderJobs, BindMountsOfSystemFoldersAreRefused) {
    Decline();
    const BindMount etc("/etc", dir.Folder("etc-bound"), true);
    if (!etc.mounted()) GTEST_SKIP() << etc.refusal();
    ExpectRefused(etc.path());
    const BindMount share("/usr/share", dir.Folder("share-bound"), true);
    ASSERT_TRUE(share.mounted()) << share.refusal();
    ExpectRefused(share.path());
    ExpectRefused(share.path() + "/doc");
}

// The home folder of $HOME, here a throwaway one: its own files are the
// account's settings. Its subfolders stay allowed.
TEST_F(ProtectedFolderJobs, TheHomeFolderIsRefusedItsSubfoldersAreNot) {
    const std::string home = dir.Folder("home");
    WriteFile(home + "/.bashrc", "settings");
    const std::string documents = dir.Folder("home/Documents");
    WriteFile(documents + "/letter", "old letter");
    const FakeHome fakeHome(home);
    ExpectRefused(home);
    ExpectRefused(home + "/");
    ExpectRefused(dir.Link(home, "home-link"));
    EXPECT_EQ(ReadFile(home + "/.bashrc"), "settings");

    host.storageAnswer = host.countAnswer = true;
    const JobReport report = RunFolder(documents);
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_FALSE(Exists(documents + "/letter"));
}

// Throwaway folders standing for the system's, so that a real job would
// destroy what it reached: refused with every file as it was, whatever the
// spelling; files chosen one by one and other folders are shredded.
TEST_F(ProtectedFolderJobs, RefusedFoldersAreLeftWholeChosenFilesAreNot) {
    const std::string home = dir.Folder("home");
    const std::string tree = dir.Folder("usr");
    const std::string inside = dir.Folder("usr/share/deep");
    WriteFile(home + "/.profile", "profile");
    WriteFile(tree + "/top", "top");
    WriteFile(inside + "/file", "deep file");
    const ProtectedFolders fake({home}, {tree});
    options.protectedFolders = &fake;

    ExpectRefused(home);
    ExpectRefused(tree);
    ExpectRefused(tree + "/share");
    ExpectRefused(inside + "/.");
    ExpectRefused(dir.Link(inside, "deep-link"));
    const BindMount whole(tree, dir.Folder("usr-bound"), true);
    const BindMount part(inside, dir.Folder("deep-bound"), true);
    if (whole.mounted() && part.mounted()) {
        ExpectRefused(whole.path() + "/share/deep");
        ExpectRefused(part.path());
    }
    EXPECT_EQ(ReadFile(home + "/.profile"), "profile");
    EXPECT_EQ(ReadFile(tree + "/top"), "top");
    EXPECT_EQ(ReadFile(inside + "/file"), "deep file");

    host.storageAnswer = host.countAnswer = true;
    const std::string other = dir.Folder("other");
    WriteFile(other + "/mine", "mine");
    EXPECT_EQ(RunFolder(other).filesDestroyed, 1u);
    EXPECT_EQ(host.CountOf(HostCall::Protected), 0);
    host = test::ScriptedHost();
    EXPECT_EQ(RunFiles({inside + "/file", home + "/.profile"}).filesDestroyed, 2u);
    EXPECT_FALSE(Exists(inside + "/file"));
    EXPECT_FALSE(Exists(home + "/.profile"));
}

// Only the headless driver's tests lift the refusal, on throwaway folders.
TEST_F(ProtectedFolderJobs, LiftedTheFolderIsShredded) {
    const std::string tree = dir.Folder("usr");
    WriteFile(tree + "/file", "old");
    const ProtectedFolders fake({}, {tree});
    options.protectedFolders = &fake;
    options.preserveRoot = false;
    EXPECT_EQ(RunFolder(tree).filesDestroyed, 1u);
    EXPECT_FALSE(Exists(tree + "/file"));
    EXPECT_EQ(host.CountOf(HostCall::Protected), 0);
}

}  // namespace
}  // namespace purgix
