#include <gtest/gtest.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>
#include <linux/magic.h>
#include <sys/vfs.h>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "res/resource_ids.h"
#include "ui/shred_app.h"
#include "ui/shred_dlg.h"
#include "engine/beyond/leftovers.h"
#include "support/modal_windows.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "support/window_script.h"

namespace purgix {
namespace {

TEST(ShredApp, RunsTheMainWindowModallyAsTheApplicationsMainWindow) {
    auto env = test::French();
    QWidget* recorded = nullptr;
    bool modal = false;
    QString caption;
    // Set up before InitInstance, which blocks while the window is open. The main window is
    // recorded inside the callback because the pointer is null again afterwards, and the click on
    // Cancel is what lets InitInstance return.
    test::WhenModalShows([&](QWidget* window) {
        recorded = ApplicationMainWindow();
        modal = window && window == recorded && window->isModal();
        caption = window ? window->windowTitle() : QString();
        if (auto* dlg = qobject_cast<CShredDlg*>(window)) dlg->findChild<QPushButton*>(ControlName(IDCANCEL))->click();
    });
    // False is the result of a normal run too; success or failure of a job is told by
    // m_nExitStatus instead.
    EXPECT_FALSE(CShredApp().InitInstance());
    EXPECT_NE(recorded, nullptr);
    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, QString::fromUtf8("Purgix par les développeurs de Purgix"));
    EXPECT_EQ(ApplicationMainWindow(), nullptr) << "the window is gone";
}

// Paths given on the command line, run by the real application: the job
// starts once the main window is shown, and the window stays open after it.
class GivenPathsApp : public testing::Test {
protected:
    // Runs the application over `paths`, answering the message boxes with
    // `answers` in turn (their texts go to `shown`), then quits. Returns
    // the exit status the program would end with.
    int Run(std::vector<std::string> paths, std::vector<QMessageBox::StandardButton> answers, bool trash = false,
            bool freeSpace = false) {
        shown.assign(answers.size(), QString());
        std::vector<test::WindowScript::Step> steps;
        for (std::size_t i = 0; i < answers.size(); ++i) steps.push_back(test::AnswerBox(shown[i], answers[i]));
        steps.push_back([](QWidget* modal) {
            auto* dlg = qobject_cast<CShredDlg*>(modal);
            if (!dlg || !dlg->isEnabled()) return false;
            dlg->findChild<QPushButton*>(ControlName(IDCANCEL))->click();
            return true;
        });
        test::WindowScript script(std::move(steps));
        CShredApp app;
        app.m_givenPaths = std::move(paths);
        app.m_bTrash = trash;
        app.m_bFreeSpace = freeSpace;
        app.m_bBeyondTheFiles = false;  // the tree lies on whatever disk the machine has
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(script.Finished());
        return app.m_nExitStatus;
    }

    // The default for the job tests; one that needs French makes its own locale object, which
    // holds for that scope.
    test::ScopedLocale language = test::English();
    test::TempFolder tree;
    std::vector<QString> shown;
};

TEST_F(GivenPathsApp, FilesGoThroughTheConfirmationAndTheJob) {
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so this name survives only if the path is
    // kept as bytes.
    const std::string a = tree / "a.txt", odd = tree / "bad\xff\xfe name";
    test::WriteFile(a, "letter");
    test::WriteFile(odd, "odd");
    // The first Ok answers the confirmation, the second the summary.
    EXPECT_EQ(Run({a, odd}, {QMessageBox::Ok, QMessageBox::Ok}), 0);
    EXPECT_EQ(shown[0],
              QString::fromStdString(
                  "In the directory : " + tree.path() +
                  "\n\n2 files to delete !\nDo you wish to proceed ?\n\nATTENTION : "
                  "There is no way back !!!"
                  "\n\nTheir thumbnails, their recent-file entries and their trash information go with them."));
    EXPECT_TRUE(shown[1].startsWith("Number of destroyed files : 2\n")) << shown[1].toStdString();
    EXPECT_FALSE(test::Exists(a));
    EXPECT_FALSE(test::Exists(odd)) << "a name that is not UTF-8 arrives whole";
}

// --trash: the files in the user's trash, with their info files, through
// the confirmation; a trashed folder and its info stay.
TEST_F(GivenPathsApp, TrashLosesItsFilesAndTheirInfoThroughTheConfirmation) {
    const test::ScopedEnvironment home({{"HOME", tree.path()}, {"XDG_DATA_HOME", tree.Folder("data")}});
    const std::string files = tree.Folder("data/Trash/files"), info = tree.Folder("data/Trash/info");
    test::WriteFile(files + "/a.txt", "a");
    test::WriteFile(files + "/b.txt", "b");
    tree.Folder("data/Trash/files/album");
    for (const char* name : {"a.txt", "b.txt", "album"})
        test::WriteFile(info + "/" + name + ".trashinfo", std::string("[Trash Info]\nPath=/x/") + name + "\n");
    // Only what this test made: no volume's trash of this machine is touched.
    ASSERT_EQ(TrashedFiles(RealFileSystem(), PlacesOfEnvironment()).files,
              (std::vector<std::string>{files + "/a.txt", files + "/b.txt"}));

    Run({}, {QMessageBox::Cancel}, true);
    EXPECT_TRUE(
        shown[0].startsWith(QString::fromStdString("In the directory : " + files + "\n\n2 files to delete !\n")))
        << shown[0].toStdString();
    EXPECT_TRUE(test::Exists(files + "/a.txt"));
    EXPECT_TRUE(test::Exists(info + "/a.txt.trashinfo"));

    Run({}, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok}, true);
    EXPECT_TRUE(shown[1].startsWith("Number of destroyed files : 2\n")) << shown[1].toStdString();
    EXPECT_EQ(shown[2], "Destroyed beside the files :\n2 trash information files");
    for (const char* gone : {"files/a.txt", "files/b.txt", "info/a.txt.trashinfo", "info/b.txt.trashinfo"})
        EXPECT_FALSE(test::Exists(tree / "data/Trash/" + gone)) << gone;
    EXPECT_TRUE(test::Exists(info + "/album.trashinfo"));

    // Left with its folder alone, the trash says that it holds a folder,
    // which is not shredded; emptied, that it holds no files.
    Run({}, {QMessageBox::Ok}, true);
    EXPECT_EQ(shown[0],
              "The trash holds no files, only 1 folder, and Purgix does not shred folders !\n"
              "Nothing has been deleted.");
    EXPECT_TRUE(test::Exists(files + "/album"));
    ASSERT_EQ(::rmdir((files + "/album").c_str()), 0);
    Run({}, {QMessageBox::Ok}, true);
    EXPECT_EQ(shown[0], "The trash holds no files !\nNothing has been deleted.");
}

TEST_F(GivenPathsApp, OneFolderLosesTheFilesDirectlyInItAndCancelTouchesNothing) {
    auto french = test::French();
    // 0xe9 alone is not valid UTF-8, so the folder is another name that must be carried as bytes.
    // The checks below therefore compare the text before and after the name, not the name itself.
    const std::string folder = tree.Folder("caf\xe9/sub");
    test::WriteFile(tree / "caf\xe9/x", "x");
    test::WriteFile(tree / "caf\xe9/sub/kept", "kept");
    Run({tree / "caf\xe9"}, {QMessageBox::Cancel});
    EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8("Dans le répertoire : "))) << shown[0].toStdString();
    // The count is 1, for x: the file in the subfolder is left out.
    EXPECT_TRUE(shown[0].contains(QString::fromUtf8("\n\n1 fichiers à détruire !"))) << shown[0].toStdString();
    EXPECT_EQ(test::ReadFile(tree / "caf\xe9/x"), "x");

    Run({tree / "caf\xe9"}, {QMessageBox::Ok, QMessageBox::Ok});
    EXPECT_FALSE(test::Exists(tree / "caf\xe9/x"));
    EXPECT_EQ(test::ReadFile(tree / "caf\xe9/sub/kept"), "kept");
}

TEST_F(GivenPathsApp, AMixOrAMissingPathIsRefusedWithAMessageOnStandardErrorAndStatusOne) {
    const std::string a = tree / "a", folder = tree.Folder("folder"), other = tree.Folder("other");
    test::WriteFile(a, "keep me");
    test::WriteFile(folder + "/inside", "me too");
    struct Case {
        std::vector<std::string> paths;
        const char* english;
        const char* french;
    };
    const std::string missing = tree / "gone\xff";
    // The path as a box can show it: decoding turns the stray 0xff into the replacement character,
    // so this differs from the bytes in `missing`.
    const std::string missingShown =
        (QString::fromStdString(tree.path()) + QString::fromUtf8("/gone\xff")).toStdString();
    // An @ stands for the missing path. The third case also mixes files with a folder, yet expects
    // the message about the missing path, which therefore takes precedence.
    const Case cases[] = {
        {{folder, a},
         "Please, give either some files or one directory !\nNothing has been deleted.",
         "Donnez soit des fichiers, soit un seul répertoire !\nRien n'a été effacé."},
        {{folder, other},
         "Please, give either some files or one directory !\nNothing has been deleted.",
         "Donnez soit des fichiers, soit un seul répertoire !\nRien n'a été effacé."},
        {{a, missing, folder},
         "Impossible to find : @ !\nNothing has been deleted.",
         "Impossible de trouver : @ !\nRien n'a été effacé."},
    };
    for (const Case& c : cases)
        for (const bool french : {false, true}) {
            auto lang = french ? test::French() : test::English();
            testing::internal::CaptureStderr();
            // The single Ok closes the refusal; the main window still opens and is closed by Run's
            // last step.
            const int status = Run(c.paths, {QMessageBox::Ok});
            const std::string stderrText = testing::internal::GetCapturedStderr();
            QString expected = QString::fromUtf8(french ? c.french : c.english);
            expected.replace("@", QString::fromStdString(missingShown));
            EXPECT_EQ(shown[0], expected);
            // told on standard error too (where the offscreen platform adds
            // its own lines), and the program ends with 1
            std::string bytes = french ? c.french : c.english;
            // Standard error must carry the original bytes, 0xff included, while the box above
            // shows the decoded form. Messages without an @ pass through unchanged.
            if (const auto at = bytes.find('@'); at != std::string::npos) bytes.replace(at, 1, missing);
            EXPECT_NE(stderrText.find("purgix: " + bytes + "\n"), std::string::npos) << stderrText;
            EXPECT_EQ(status, 1);
        }
    // Checked once after all six runs, three cases in two languages, since none of them may delete
    // anything.
    EXPECT_EQ(test::ReadFile(a), "keep me");
    EXPECT_EQ(test::ReadFile(folder + "/inside"), "me too");
}

// `purgix --free-space PATH` runs the engine's wipe: a path it refuses is
// said in a box and on standard error, nothing is written, and the program
// ends with 1.
TEST_F(GivenPathsApp, AFreeSpaceRefusalIsABoxALineOnStandardErrorAndStatusOne) {
    const std::string file = tree / "letter.txt";
    test::WriteFile(file, "keep me");
    struct Case {
        std::string path;
        std::string said;
    };
    std::vector<Case> cases = {
        {file, file + " is not a directory !\nNothing has been written."},
        {tree / "gone", tree / "gone" + " is not a directory !\nNothing has been written."},
    };
    struct statfs shm {};
    if (::statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC)
        cases.push_back({"/dev/shm",
                         "/dev/shm is in memory (tmpfs or ramfs) : its free space holds nothing to wipe, as the pages "
                         "that deleted files freed go back to the memory, where no file can reach them.\nNothing has "
                         "been written."});
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const int status = Run({c.path}, {QMessageBox::Ok}, false, true);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown[0].toStdString(), c.said);
        EXPECT_NE(stderrText.find("purgix: " + c.said + "\n"), std::string::npos) << stderrText;
        EXPECT_EQ(status, 1) << c.path;
    }
    EXPECT_EQ(test::ReadFile(file), "keep me");
}

}  // namespace
}  // namespace purgix
