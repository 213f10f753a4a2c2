#include "engine/confirm/protected_folders.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/bind_mount.h"
#include "support/job_fixture.h"
#include "support/privileges.h"

namespace purgix {
namespace {

using test::BindMount;
using test::Exists;
using test::HostCall;
using test::ReadFile;
using test::TempFolder;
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

// Whether the mount `/` of this process lies on is in /proc/self/mountinfo.
bool RootMountShown() {
    struct statx sx {};
    if (::statx(AT_FDCWD, "/", 0, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID)) return true;
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::uint64_t id = 0;
        if (std::istringstream(line) >> id && id == sx.stx_mnt_id) return true;
    }
    return false;
}

// Runs `look` in a child, which writes "ok" or why it could not look, then
// a line per folder: the folder and 1 where it was refused. The child's
// changes (a mount namespace, another user) go with it.
std::map<std::string, bool> RefusalsOfAChild(const std::function<std::string()>& look, std::string& refusal) {
    const std::string said = test::OutputOfAChild(look);
    std::istringstream lines(said);
    std::getline(lines, refusal);
    std::map<std::string, bool> refused;
    if (refusal != "ok") return refused;
    refusal.clear();
    for (std::string folder, flag; lines >> folder >> flag;) refused[folder] = flag == "1";
    return refused;
}

// What a chroot on a folder sees: the kernel shows no mount above its root,
// so the place of its /usr in the file system is unknown, while a bind mount
// made inside shows its source by the path outside. Run in a child, in a
// mount namespace of its own that goes with it; each line it writes back is
// a folder and whether it was refused.
std::map<std::string, bool> RefusalsInAChroot(const std::string& root, std::string& refusal) {
    return RefusalsOfAChild(
        [&]() -> std::string {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("/proc", (root + "/proc").c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
                ::chroot(root.c_str()) != 0 || ::chdir("/") != 0)
                return "refused mounts or chroot (not root)\n";
            if (RootMountShown()) return "the root of the chroot is shown in the mounts\n";
            const ProtectedFolders trees({}, {"/usr", "/etc"});
            for (const auto& [source, target] : {std::pair{"/usr/share", "/bound-share"},
                                                 {"/etc", "/bound-etc"},
                                                 {"/home/me", "/bound-home"},
                                                 {"/home/me/usr", "/bound-own-usr"}})
                if (::mount(source, target, nullptr, MS_BIND, nullptr) != 0)
                    return std::string("bind mount refused: ") + target + "\n";
            std::string said = "ok\n";
            for (const char* folder : {"/usr/share", "/bound-share", "/bound-share/doc", "/bound-etc/ssl",
                                       "/bound-home", "/bound-home/Documents", "/bound-own-usr"}) {
                const UniqueFd held(::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
                said += std::string(folder) + " " + (held.valid() && trees.Protects(held.get()) ? "1" : "0") + "\n";
            }
            return said;
        },
        refusal);
}

// A bind mount of a system folder inside a chroot on a folder is refused as
// outside one; a bind mount of another folder of the same disk is not.
TEST(ProtectedFoldersInAChroot, BindMountsAreToldApartWithoutTheMountsAboveTheRoot) {
    const TempFolder root;
    for (const char* folder : {"proc", "usr/share/doc", "etc/ssl", "home/me/Documents", "home/me/usr", "bound-share",
                               "bound-etc", "bound-home", "bound-own-usr"})
        root.Folder(folder);
    std::string refusal;
    const std::map<std::string, bool> refused = RefusalsInAChroot(root.path(), refusal);
    if (!refusal.empty()) GTEST_SKIP() << refusal;
    // clang-format off
    const std::map<std::string, bool> expected = {
        {"/usr/share", true}, {"/bound-share", true}, {"/bound-share/doc", true}, {"/bound-etc/ssl", true},
        {"/bound-home", false}, {"/bound-home/Documents", false},
        // A folder of the person's own named like the tree: refused, as it
        // cannot be told apart from the tree without the mounts above.
        {"/bound-own-usr", true}};
    // clang-format on
    EXPECT_EQ(refused, expected);
}

// Which of `folders` `protectedFolders` refuses by path, looked at by a
// person who may not search a folder of someone else's: run in a child
// that, when the tests run as root, becomes nobody. Each line it writes back
// is a folder and whether it was refused.
std::map<std::string, bool> RefusalsOutOfReach(const ProtectedFolders& protectedFolders,
                                               const std::vector<std::string>& folders, std::string& refusal) {
    return RefusalsOfAChild(
        [&]() -> std::string {
            if (!test::BecomeNobodyIfRoot()) return "could not become nobody\n";
            std::string said = "ok\n";
            for (const std::string& folder : folders)
                said += folder + " " + (protectedFolders.ProtectsPath(folder) ? "1" : "0") + "\n";
            return said;
        },
        refusal);
}

// A folder under one the person may not search cannot be opened, nor looked
// at: it is refused by its spelling, or by a parent reached through a link,
// and a folder of the person's own is not.
TEST(ProtectedFoldersOutOfReach, AreKnownByTheirPathAndTheirParents) {
    const TempFolder dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string home = dir.Folder("home"), tree = dir.Folder("usr");
    for (const char* folder : {"home/inner", "usr/locked/inner", "other/locked/inner"}) dir.Folder(folder);
    for (const char* folder : {"home", "usr/locked", "other/locked"})
        ASSERT_EQ(::chmod((dir / folder).c_str(), 0700), 0);
    const ProtectedFolders fake({home}, {tree});
    dir.Link(tree + "/locked", "link-into-usr");
    const std::string p = dir.path();
    // clang-format off
    const std::map<std::string, bool> expected = {
        {p + "/home", true}, {p + "//home/./", true}, {p + "/usr/locked", true}, {p + "/usr/locked/inner", true},
        {p + "/other/../usr/locked/inner", true}, {p + "/link-into-usr/inner", true},
        {p + "/home/inner", false}, {p + "/other/locked/inner", false}};
    // clang-format on
    std::vector<std::string> folders;
    for (const auto& [folder, refused] : expected) folders.push_back(folder);
    std::string refusal;
    const std::map<std::string, bool> refused = RefusalsOutOfReach(fake, folders, refusal);
    ASSERT_TRUE(refusal.empty()) << refusal;
    EXPECT_EQ(refused, expected);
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
