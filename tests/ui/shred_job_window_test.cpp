// Whole jobs through the real windows: the main window's buttons, the file
// dialog or the folder browser, the confirmation, the progress window and the
// summary, on real files in a temporary folder.
#include <algorithm>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/app_window.h"
#include "platform/message_box.h"
#include "platform/folder_browser_dialog.h"
#include "res/resource_ids.h"
#include "ui/shred_dlg.h"
#include "ui/shred_progress_dlg.h"
#include "support/case_names.h"
#include "support/immutable_file.h"
#include "support/modal_windows.h"
#include "support/window_script.h"

namespace purgix {
namespace {

namespace fs = std::filesystem;
using test::AnswerBox;
using test::ProgressWindow;
using test::WindowScript;

// The temporary stream is closed at the end of the statement, so the file is complete on return.
// An existing file is truncated first, and a size of 0 leaves an empty one.
void WriteFile(const fs::path& path, std::size_t size) { std::ofstream(path) << std::string(size, 'a'); }

class ShredJobWindow : public testing::Test {
protected:
    void Open() {
        dlg = std::make_unique<CShredDlg>();
        dlg->m_bBeyondTheFiles = false;  // the folder lies on whatever disk the machine has
        SetApplicationMainWindow(dlg.get());
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->findChild<QLineEdit*>(ControlName(IDC_PASSES))->setText("3");
    }
    void Click(int id) { QTest::mouseClick(dlg->findChild<QPushButton*>(ControlName(id)), Qt::LeftButton); }
    void TearDown() override { SetApplicationMainWindow(nullptr); }

    QTemporaryDir dir;
    // Its initialiser reads dir, so dir must stay declared above it. dlg comes later still and is
    // thus destroyed before the temporary folder is removed.
    fs::path root{dir.path().toStdString()};
    std::unique_ptr<CShredDlg> dlg;
    QString confirmation, details, summary, progressAtSummary;
    // Starts as true, the failing value, so a summary step that never ran cannot pass for a
    // disabled window.
    bool mainEnabledAtSummary = true;
};

TEST_F(ShredJobWindow, FileJobFromTheButtonToTheSummary) {
    auto lang = test::English();
    WriteFile(root / "letter.txt", 100);
    WriteFile(root / "empty", 0);
    Open();
    WindowScript script({
        test::ChooseFiles(dir.path(), {"letter.txt", "empty"}),
        AnswerBox(confirmation, QMessageBox::Ok,
                  [&] { details = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->detailedText(); }),
        AnswerBox(summary, QMessageBox::Ok,
                  [&] {
                      mainEnabledAtSummary = dlg->isEnabled();
                      if (CShredProgressDlg* p = ProgressWindow())
                          progressAtSummary = p->findChild<QLabel*>(ControlName(IDC_PERCENT))->text();
                  }),
    });
    Click(IDC_SELECT_FILES);
    EXPECT_TRUE(script.Finished());
    // Where they are, a blank line, then the count.
    EXPECT_EQ(confirmation,
              "In the directory : " + dir.path() +
                  "\n\n2 files to delete !\nDo you wish to proceed ?\n\nATTENTION : There is no way back !!!"
                  "\n\nTheir thumbnails, their recent-file entries and their trash information go with them.");
    // What will be destroyed is listed under "Show Details...", each with
    // its size, and their total (the box reads its no-break spaces back as
    // spaces). The files come in the order the file dialog gives them,
    // which depends on whether it had listed the folder when they were typed.
    QStringList lines = details.split('\n');
    ASSERT_EQ(lines.size(), 4) << details.toStdString();
    std::sort(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, (QStringList{dir.path() + QString::fromUtf8("/empty \u2014 0 B"),
                                  dir.path() + QString::fromUtf8("/letter.txt \u2014 100 B"), "", "In all : 100 B"}));
    EXPECT_TRUE(std::regex_match(summary.toStdString(),
                                 std::regex("Number of destroyed files : 2\nNumber of bytes written : 1055\n"
                                            "Elapsed time : [0-9]+\\.[0-9]{2} s")))
        << summary.toStdString();
    EXPECT_FALSE(mainEnabledAtSummary) << "the progress window holds the main window disabled";
    EXPECT_EQ(progressAtSummary, "100%");
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(dlg->isEnabled());
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_EQ(dlg->m_nPasses, 10u);
    EXPECT_EQ(dlg->findChild<QLineEdit*>(ControlName(IDC_PASSES))->text(), "3");
}

TEST_F(ShredJobWindow, FolderJobInFrenchLeavesSubfoldersAlone) {
    auto lang = test::French();
    const fs::path folder = root / "à effacer";
    fs::create_directories(folder / "sub");
    WriteFile(folder / "a.odt", 10);
    WriteFile(folder / ".hidden", 5);
    WriteFile(folder / "sub" / "kept.txt", 7);
    Open();
    WindowScript script({
        test::ChooseFolder(folder.string()),
        AnswerBox(confirmation, QMessageBox::Ok),
        AnswerBox(summary, QMessageBox::Ok),
    });
    Click(IDC_SELECT_FOLDER);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(confirmation, QString::fromStdString(
                                "Dans le répertoire : " + folder.string() +
                                "\n\n2 fichiers à détruire !\nVoulez-vous lancer le traitement "
                                "?\n\nATTENTION : Pas de retour en arrière !!!\n\nLeurs vignettes, leurs entrées de "
                                "fichiers récents et leurs informations de corbeille partent "
                                "avec eux."));
    // 10 passes over 10 and 5 characters: 10×10 + 55 and 10×5 + 55.
    EXPECT_TRUE(summary.startsWith("Nombre de fichiers détruis : 2\nNombre d'octets ecrits : 260\nTemps écoulé : "))
        << summary.toStdString();
    EXPECT_FALSE(fs::exists(folder / "a.odt"));
    EXPECT_FALSE(fs::exists(folder / ".hidden"));
    EXPECT_TRUE(fs::exists(folder / "sub" / "kept.txt"));
    EXPECT_EQ(fs::file_size(folder / "sub" / "kept.txt"), 7u);
}

// A file the system refuses to open is asked about once; the summary counts
// what was destroyed, and one more box names what was left, in the
// interface's language.
class LeftAloneWindow : public ShredJobWindow, public testing::WithParamInterface<const char*> {};

TEST_P(LeftAloneWindow, FolderJobNamesTheFileItCouldNotOpen) {
    const bool french = std::string(GetParam()) == "fr";
    auto lang = french ? test::French() : test::English();
    const fs::path folder = root / "chosen";
    fs::create_directories(folder);
    WriteFile(folder / "a.txt", 10);
    WriteFile(folder / "frozen.txt", 10);
    test::ImmutableFile frozen((folder / "frozen.txt").string());
    if (!frozen.made()) GTEST_SKIP() << frozen.refusal();
    Open();
    QString prompt, left;
    WindowScript script({
        test::ChooseFolder(folder.string()),
        AnswerBox(confirmation, QMessageBox::Ok),
        AnswerBox(prompt, QMessageBox::Ok),
        AnswerBox(summary, QMessageBox::Ok),
        AnswerBox(left, QMessageBox::Ok),
    });
    Click(IDC_SELECT_FOLDER);
    EXPECT_TRUE(script.Finished());
    const QString path = QString::fromStdString((folder / "frozen.txt").string());
    const QString refused = QString::fromLocal8Bit(std::strerror(EPERM));  // the system's word, in its language
    if (french) {
        EXPECT_EQ(prompt, "Impossible d'ouvrir : " + path + " !\nVoulez-vous continuer ?");
        EXPECT_TRUE(summary.startsWith("Nombre de fichiers détruis : 1\n")) << summary.toStdString();
        EXPECT_EQ(left, "Ces fichiers n'ont pas été détruits et sont toujours sur le disque :\n\n" + path +
                            " : ouverture impossible : " + refused);
    } else {
        EXPECT_EQ(prompt, "Impossible to open : " + path + " !\nDo you want to go on ?");
        EXPECT_TRUE(summary.startsWith("Number of destroyed files : 1\n")) << summary.toStdString();
        EXPECT_EQ(left, "These files were not destroyed and are still on the disk :\n\n" + path +
                            " : could not be opened: " + refused);
    }
    EXPECT_FALSE(fs::exists(folder / "a.txt"));
    EXPECT_EQ(fs::file_size(folder / "frozen.txt"), 10u);
}

INSTANTIATE_TEST_SUITE_P(Languages, LeftAloneWindow, testing::Values("en", "fr"), purgix::test::CaseName{});

// The window is painted at a human pace, yet the summary finds it showing
// the last file of the last pass and the full bar.
// The read back shows in the pass line, with the file it reads, and leaves
// the bar full; without it, the last pass stays in the pass line.
TEST_F(ShredJobWindow, SummaryFindsTheLastFileAndTheFullBar) {
    auto lang = test::English();
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) {
        paths.push_back((root / ("f" + std::to_string(i))).string());
        WriteFile(paths.back(), 10);
    }
    for (const bool readBack : {true, false}) {
        for (const std::string& path : paths) WriteFile(path, 10);
        Open();
        dlg->m_bReadBack = readBack;
        QString passLine, fileLine;
        int barValue = -1, barMaximum = 0;
        WindowScript script({
            AnswerBox(confirmation, QMessageBox::Ok),
            AnswerBox(summary, QMessageBox::Ok,
                      [&] {
                          CShredProgressDlg* p = ProgressWindow();
                          if (!p) return;
                          passLine = p->findChild<QLabel*>(ControlName(IDC_PASS_LINE))->text();
                          fileLine = p->findChild<QLabel*>(ControlName(IDC_FILE_LINE))->text();
                          progressAtSummary = p->findChild<QLabel*>(ControlName(IDC_PERCENT))->text();
                          auto* bar = p->findChild<QProgressBar*>(ControlName(IDC_BAR));
                          barValue = bar->value();
                          barMaximum = bar->maximum();
                      }),
        });
        dlg->RunHandler([&] { dlg->ShredFileList(paths); });
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(summary.startsWith("Number of destroyed files : 300\n")) << summary.toStdString();
        EXPECT_EQ(passLine, readBack ? "Checking the last pass" : "Process N 10");
        EXPECT_EQ(fileLine, QString::fromStdString("File : " + paths.back()));
        EXPECT_EQ(progressAtSummary, "100%");
        // A file a step for the passes; the check counts the bytes it read,
        // 20 letters of each file's last pass.
        EXPECT_EQ(barMaximum, readBack ? 6000 : 3000);
        EXPECT_EQ(barValue, barMaximum);
        SetApplicationMainWindow(nullptr);
    }
}

// A folder in memory: the warning comes before the confirmation, names the
// file system and the count, in the interface's language; Cancel there
// touches nothing.
class StorageWarningWindow : public ShredJobWindow, public testing::WithParamInterface<const char*> {};

TEST_P(StorageWarningWindow, ComesBeforeTheConfirmationAndCancelTouchesNothing) {
    struct statfs shm {};
    if (::statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const bool french = std::string(GetParam()) == "fr";
    auto lang = french ? test::French() : test::English();
    QTemporaryDir memory(QStringLiteral("/dev/shm/purgix-window-XXXXXX"));
    ASSERT_TRUE(memory.isValid());
    const fs::path folder = memory.path().toStdString();
    WriteFile(folder / "a.txt", 10);
    WriteFile(folder / "b.txt", 10);
    Open();
    QString warning;
    // Two steps and no confirmation: Cancel has to end the job before that box, as nothing in the
    // script would answer it.
    WindowScript script({
        test::ChooseFolder(folder.string()),
        AnswerBox(warning, QMessageBox::Cancel),
    });
    Click(IDC_SELECT_FOLDER);
    EXPECT_TRUE(script.Finished());
    const QString line = french ? "Système de fichiers en mémoire (tmpfs), 2 fichier(s) : "
                                : "File system in memory (tmpfs), 2 file(s) : ";
    EXPECT_TRUE(warning.startsWith(french ? "ATTENTION : La réécriture" : "ATTENTION : Overwriting"))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(line)) << warning.toStdString();
    // The wording follows the kind of storage that was found; for a folder in memory the flash
    // text must stay out.
    EXPECT_FALSE(warning.contains("flash")) << warning.toStdString();
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(fs::file_size(folder / "a.txt"), 10u);
    EXPECT_EQ(fs::file_size(folder / "b.txt"), 10u);
    EXPECT_EQ(dlg->m_nPasses, 10u);
}

INSTANTIATE_TEST_SUITE_P(Languages, StorageWarningWindow, testing::Values("en", "fr"), purgix::test::CaseName{});

// A click on the progress window's Cancel during the job reaches the job at
// its next check; Yes stops it and nothing is deleted.
TEST_F(ShredJobWindow, CancelInTheProgressWindowStopsTheJob) {
    auto lang = test::English();
    for (int i = 0; i < 3; ++i) WriteFile(root / ("f" + std::to_string(i)), 2 << 20);
    Open();
    QString stopPrompt, stopped;
    QWidget* stopOwner = nullptr;
    QWidget* summaryOwner = nullptr;
    QWidget* progressWindow = nullptr;
    WindowScript script({
        test::ChooseFiles(dir.path(), {"f0", "f1", "f2"}),
        AnswerBox(confirmation, QMessageBox::Ok),
        [&](QWidget* modal) {
            CShredProgressDlg* progress = ProgressWindow();
            if (modal || !progress) return false;
            QTest::mouseClick(progress->findChild<QPushButton*>(ControlName(IDCANCEL)), Qt::LeftButton);
            return true;
        },
        [&](QWidget* modal) {
            // The boxes of the job belong to the progress window while it shows.
            if (!qobject_cast<QMessageBox*>(modal)) return false;
            stopOwner = modal->parentWidget();
            progressWindow = ProgressWindow();
            return true;
        },
        AnswerBox(stopPrompt, QMessageBox::Yes),
        AnswerBox(summary, QMessageBox::Ok, [&] { summaryOwner = QApplication::activeModalWidget()->parentWidget(); }),
        AnswerBox(stopped, QMessageBox::Ok),
    });
    Click(IDC_SELECT_FILES);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(stopPrompt, "Do you realy want to stop ?");
    EXPECT_NE(progressWindow, nullptr);
    EXPECT_EQ(stopOwner, progressWindow);
    EXPECT_EQ(summaryOwner, progressWindow);
    EXPECT_TRUE(summary.startsWith("Number of destroyed files : 0\n")) << summary.toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(root / ("f" + std::to_string(i))));
    // Then every file with what the stop left of it, each state on a line.
    EXPECT_TRUE(stopped.startsWith("The job was stopped : these files are still on the disk :\n\n"))
        << stopped.toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(stopped.contains(dir.path() + "/f" + QString::number(i))) << stopped.toStdString();
}

// Cancel at an open failure ends the window, but only once the running
// handler has returned.
TEST_F(ShredJobWindow, CancelAtAnOpenFailureEndsTheWindowAfterTheHandler) {
    auto lang = test::English();
    Open();
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    bool openDuringHandler = false;
    JobReport report;
    QueueMessageBoxAnswers({MessageAnswer::Cancel});
    dlg->RunHandler([&] {
        report = dlg->ShredFolder((root / "missing").string());
        QCoreApplication::processEvents();
        openDuringHandler = dlg->isVisible();
    });
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].text,
              "Impossible to open : " + (root / "missing").string() + " !\nDo you want to go on ?");
    EXPECT_EQ(ShownMessages()[0].buttons, MessageButtons::OkCancel);
    ClearMessageBoxScript();
    EXPECT_EQ(report.ending, JobReport::Ending::Cancelled);
    EXPECT_TRUE(openDuringHandler);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(fs::exists(root / "missing"));
}

}  // namespace
}  // namespace purgix
