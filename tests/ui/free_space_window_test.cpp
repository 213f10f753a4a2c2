// The wipe of the free space through the real windows: the menu entry, the
// folder browser, the confirmation, the progress window and the summary,
// with a scripted job in the engine's place (support/scripted_free_space_job.h).
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "res/resource_ids.h"
#include "support/mounted_folder.h"
#include "support/scoped_environment.h"
#include "support/scripted_free_space_job.h"
#include "support/window_script.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

using test::AnswerBox;
using test::ProgressWindow;
using test::WindowScript;

// Drives a real CShredDlg and answers the windows it opens through a WindowScript, whose steps
// must exist before the call that opens them, since that call comes back only when the run is
// over. Some tests replace the dialog's job by a scripted one through Script() and describe the
// run in the fixture's script; the others leave the dialog's own job in place and wipe a small
// mounted ext4 image. Steps copy the texts of the windows into local strings while these are open,
// and the expectations compare them afterwards.
constexpr std::uint64_t kMiB = 1 << 20;
const JournalPlace kLoop{"/dev/loop7", "/mnt/wipe", "ext4"};

// The zero defaults serve the phases that have no bytes to count, such as FillGivingBack.
JobPosition At(JobPosition::Stage stage, std::uint64_t done = 0, std::uint64_t total = 0) {
    JobPosition position;
    position.stage = stage;
    position.bytesDone = done;
    position.bytesTotal = total;
    return position;
}

// The window must hold a QLabel under that control's name: findChild() returns null for a missing
// one, and the result is used at once.
QString LabelText(const QWidget& window, int id) { return window.findChild<QLabel*>(ControlName(id))->text(); }

// The order of the members matters: script is declared before dlg, so dlg, with the job that works
// on script, is destroyed first. That job reads script when it runs, which is why tests may fill
// script in after calling Script(), and it notes there the folders it was given.
class FreeSpaceWindow : public testing::Test {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("Purgix"), QStringLiteral("Purgix")).clear();  // no remembered journal answer
        SetApplicationMainWindow(&dlg);
        dlg.show();
        // A fatal failure in SetUp() keeps the test's body from running, so no script waits for
        // windows of a dialog that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    // GoogleTest calls this before it destroys the fixture, so the main window is withdrawn while
    // dlg still exists.
    void TearDown() override { SetApplicationMainWindow(nullptr); }

    // Finds the entry by the command id kept in its data, not by its text, so it works in each
    // language. trigger() runs the connected code directly, so the whole wipe with its windows
    // takes place inside this call.
    void ChooseMenuEntry() {
        for (QAction* entry : dlg.SystemMenu()->actions())
            if (entry->data().toUInt() == IDM_SYS_FREE_SPACE) return entry->trigger();
        ADD_FAILURE() << "no menu entry";
    }

    // The scripted job in the engine's place.
    void Script() { dlg.m_freeSpaceJob = test::ScriptedFreeSpaceJob(script); }

    QTemporaryDir dir;
    test::FreeSpaceScript script;
    CShredDlg dlg;
};

// Each phase shown with the bytes it has done; the summary comes while the
// progress window, at the last phase, still shows.
TEST_F(FreeSpaceWindow, MenuEntryChoosesTheFolderAndLeadsToTheSummary) {
    auto lang = test::English();
    Script();
    script.toConfirm.place = kLoop;
    script.toConfirm.freeBytes = 1024 * kMiB;
    // 1024 MiB at 128 MiB/s gives the "about 8 s" expected in the confirmation.
    script.toConfirm.bytesPerSecond = 128 * kMiB;
    using Stage = JobPosition::Stage;
    // The last position stays on the progress window when the summary opens, so phaseLine is
    // expected to hold the text of FillTelling.
    script.positions = {At(Stage::FillWriting, 256 * kMiB, 1024 * kMiB),
                        At(Stage::FillChecking, 768 * kMiB, 1024 * kMiB), At(Stage::FillGivingBack),
                        At(Stage::FillTelling)};
    // One place in this list brings up the journal question, which the script answers with No.
    script.journals = {kLoop};
    script.report.ending = FreeSpaceReport::Ending::Completed;
    script.report.bytesWritten = script.report.bytesChecked = 1024 * kMiB;
    script.report.trims = {{kLoop, TrimOutcome::Told, {}, 0}};
    script.report.seconds = 9.4;
    QString prompt, confirmation, journal, summary, after, placeLine, phaseLine;
    WindowScript steps({
        [&](QWidget* modal) {
            // This step only reads the prompt and leaves the browser open, so that ChooseFolder,
            // the next step, finds the same window.
            if (auto* browser = qobject_cast<FolderBrowser*>(modal))
                prompt = browser->findChild<QLabel*>("browser_title")->text();
            return !prompt.isEmpty();
        },
        test::ChooseFolder(dir.path().toStdString()),
        AnswerBox(confirmation, QMessageBox::Ok),
        AnswerBox(journal, QMessageBox::No),
        AnswerBox(summary, QMessageBox::Ok,
                  [&] {
                      // The progress window has to be read while the summary is open, because it
                      // is gone once the run ends. Without a window both strings stay empty and
                      // the comparisons below fail.
                      if (CShredProgressDlg* progress = ProgressWindow()) {
                          placeLine = LabelText(*progress, IDC_FILE_LINE);
                          phaseLine = LabelText(*progress, IDC_PASS_LINE);
                      }
                  }),
        AnswerBox(after, QMessageBox::Ok),
    });
    ChooseMenuEntry();
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(prompt, "Please, select a directory on the disk whose free space is to be wiped :");
    EXPECT_EQ(script.folders, std::vector<std::string>{dir.path().toStdString()});
    // Only the beginning is compared here; the whole text for each variant is compared in
    // free_space_words_test.cpp.
    EXPECT_TRUE(
        confirmation.startsWith("The free space of /dev/loop7 (mounted on /mnt/wipe, ext4) will be "
                                "overwritten.\nFree space to overwrite : 1.0\u00a0GiB\nAt this device's speed, it "
                                "takes about 8 s.\n\n"))
        << confirmation.toStdString();
    EXPECT_TRUE(
        journal.startsWith("The journals of these file systems may still hold the names of deleted files :\n"
                           "/dev/loop7 (mounted on /mnt/wipe)\n"))
        << journal.toStdString();
    EXPECT_FALSE(script.journalAnswer);
    EXPECT_EQ(placeLine, "Free space of /dev/loop7 (mounted on /mnt/wipe)");
    EXPECT_EQ(phaseLine, "Telling the device the space is free");
    EXPECT_TRUE(
        summary.startsWith("The free space of /dev/loop7 (mounted on /mnt/wipe) was overwritten, read back "
                           "and given back.\nOverwritten and checked : 1.0\u00a0GiB\nElapsed time : 9.4 s\n\n"))
        << summary.toStdString();
    EXPECT_TRUE(
        after.startsWith("The device of /dev/loop7 (mounted on /mnt/wipe) was told that its free space is free"))
        << after.toStdString();
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(dlg.isEnabled());
}

// A refusal is one box, in the person's language, and no progress window;
// closing the folder browser starts nothing.
TEST_F(FreeSpaceWindow, ARefusalIsOneBoxAndACancelledChoiceNothing) {
    auto lang = test::French();
    Script();
    script.refusal = FreeSpaceRefusal::ReadOnly;
    QString refusal;
    bool progressShown = false;
    WindowScript steps({
        test::ChooseFolder(dir.path().toStdString()),
        AnswerBox(refusal, QMessageBox::Ok, [&] { progressShown = ProgressWindow() != nullptr; }),
    });
    ChooseMenuEntry();
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(refusal, "Le disque qui contient " + dir.path() +
                           " est monté en lecture seule : son espace libre ne peut pas être écrit.\nRien n'a été "
                           "écrit.");
    EXPECT_FALSE(progressShown);

    // A step that returns false has not found its window yet and is tried again; returning true
    // ends it.
    WindowScript closed({[](QWidget* modal) {
        auto* browser = qobject_cast<FolderBrowser*>(modal);
        if (!browser) return false;
        browser->reject();
        return true;
    }});
    ChooseMenuEntry();
    EXPECT_TRUE(closed.Finished());
    // The one folder comes from the refused run above; the cancelled browser must not add a
    // second.
    EXPECT_EQ(script.folders.size(), 1u) << "no job without a folder";
}

// Reads the whole image into memory. An image that cannot be opened gives an empty string and so
// false, the same answer as a wiped one; the check before the wipe, which must find the marker,
// shows that the image can be read.
bool ImageHolds(const std::string& image, const std::string& marker) {
    std::ifstream in(image, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(marker) != std::string::npos;
}

// f_bavail counts the blocks open to ordinary users, in units of f_frsize, so root's reserve is
// left out. A failed call gives 0.
std::uint64_t FreeBytes(const std::string& path) {
    struct statvfs st {};
    return ::statvfs(path.c_str(), &st) == 0 ? std::uint64_t{st.f_bavail} * st.f_frsize : 0;
}

// The engine's own wipe under the real windows, on an ext4 image: a file
// deleted plainly leaves its contents on the image, the wipe leaves none,
// and the progress window showed its phases.
TEST_F(FreeSpaceWindow, TheEnginesWipeOfAnImageUnderTheWindows) {
    test::MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q", "ext4", "320M")) GTEST_SKIP() << disk.refusal();
    auto lang = test::English();
    dlg.m_bBeyondTheFiles = false;  // no journal question, no administrator for the trim
    const std::string marker = "deleted-without-purgix-4b1d2c";
    {
        // Each line is 30 bytes, the marker and its newline, so the loop stops at 34953 lines or
        // 1048590 bytes, the first multiple of 30 that reaches 1 MiB.
        std::string contents;
        while (contents.size() < (1u << 20)) contents += marker + '\n';
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the sync below.
        std::ofstream(disk.path() + "/letter.txt") << contents;
    }
    // syncfs() takes a descriptor of anything on the file system; the folder itself will do.
    const int folder = ::open(disk.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    // Forces the contents onto the image before the deletion. Without it the file could vanish
    // while its data was still only in the page cache, and the marker would never have been on the
    // image.
    ASSERT_EQ(::syncfs(folder), 0);
    ASSERT_EQ(::unlink((disk.path() + "/letter.txt").c_str()), 0);
    // Writes out the deletion too, before the image is searched and the free space measured.
    ASSERT_EQ(::syncfs(folder), 0);
    ::close(folder);
    ASSERT_TRUE(ImageHolds(disk.image(), marker)) << "a plain deletion leaves the contents";
    const std::uint64_t freeBefore = FreeBytes(disk.path());

    QString confirmation, summary;
    std::set<QString> phases;
    WindowScript steps({
        AnswerBox(confirmation, QMessageBox::Ok),
        [&](QWidget* modal) {
            // Called again and again until a modal window shows, collecting the phases seen on the
            // way. section() cuts the line at the first " : " and returns all of it when there is
            // none.
            CShredProgressDlg* progress = ProgressWindow();
            if (progress) phases.insert(LabelText(*progress, IDC_PASS_LINE).section(" : ", 0, 0));
            return modal != nullptr;  // the summary: the next step answers it
        },
        AnswerBox(summary, QMessageBox::Ok),
    });
    const FreeSpaceReport report = dlg.WipeFreeSpace(disk.path());
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(report.ending, FreeSpaceReport::Ending::Completed) << summary.toStdString();
    EXPECT_TRUE(confirmation.startsWith("The free space of /dev/loop")) << confirmation.toStdString();
    EXPECT_NE(confirmation.indexOf(" (mounted on " + QString::fromStdString(disk.path()) + ", ext4)"), -1);
    EXPECT_TRUE(summary.startsWith("The free space of /dev/loop")) << summary.toStdString();
    EXPECT_NE(summary.indexOf("was overwritten, read back and given back."), -1) << summary.toStdString();
    // The phases are sampled, so a short one can pass unseen between two looks; only the fill is
    // required.
    EXPECT_TRUE(phases.count("Writing over the free space")) << "the fill was shown";
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(dlg.isEnabled());
    EXPECT_FALSE(ImageHolds(disk.image(), marker)) << "the deleted file's contents are gone from the image";
    // Up to 1 MiB may be missing: with 280 MiB free before, 279 MiB after still passes and 278 MiB
    // does not.
    EXPECT_GE(FreeBytes(disk.path()) + (1u << 20), freeBefore) << "the space is given back";
}

// Cancel in the progress window of the engine's wipe asks the stop
// question; Yes stops it, the summary says so, every byte of the fill is
// given back, and the main window stays for what comes next.
TEST_F(FreeSpaceWindow, CancelStopsTheEnginesWipeAndTheSpaceComesBack) {
    test::MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q", "ext4", "320M")) GTEST_SKIP() << disk.refusal();
    auto lang = test::English();
    dlg.m_bBeyondTheFiles = false;
    const std::uint64_t freeBefore = FreeBytes(disk.path());
    QString confirmation, stop, summary;
    WindowScript steps({
        AnswerBox(confirmation, QMessageBox::Ok),
        [&](QWidget* modal) {
            CShredProgressDlg* progress = ProgressWindow();
            // Waits until the confirmation has closed and the progress window names a phase, so
            // that Cancel reaches a job already at work.
            if (modal || !progress || LabelText(*progress, IDC_PASS_LINE).isEmpty()) return false;
            progress->findChild<QPushButton*>(ControlName(IDCANCEL))->click();
            return true;
        },
        AnswerBox(stop, QMessageBox::Yes),
        AnswerBox(summary, QMessageBox::Ok),
    });
    const FreeSpaceReport report = dlg.WipeFreeSpace(disk.path());
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(report.ending, FreeSpaceReport::Ending::Stopped) << summary.toStdString();
    EXPECT_EQ(stop, "Do you realy want to stop ?");
    EXPECT_TRUE(summary.startsWith("The wipe of the free space of /dev/loop")) << summary.toStdString();
    EXPECT_NE(summary.indexOf("was stopped : all of the fill was given back."), -1) << summary.toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isEnabled());
    EXPECT_GE(FreeBytes(disk.path()) + (1u << 20), freeBefore) << "the space is given back";
}

}  // namespace
}  // namespace purgix
