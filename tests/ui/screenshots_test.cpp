// Pictures of the program as a user sees it, in every language of
// po/LINGUAS and US English: the main
// window, the About box, and a whole file job (the confirmation, the progress
// window part-way, the summary). Runs only with PURGIX_SCREENSHOT_DIR set,
// under a real X server and window manager (scripts/screenshots).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "platform/app_window.h"
#include "res/catalogue.h"
#include "res/resource_ids.h"
#include "ui/folder_picker.h"
#include "ui/job_words.h"
#include "ui/shred_app.h"
#include "ui/shred_dlg.h"
#include "ui/shred_progress_dlg.h"
#include "engine/beyond/leftover_names.h"
#include "support/folder_fixture.h"
#include "support/modal_windows.h"
#include "support/mounted_folder.h"
#include "support/fake_clock.h"
#include "support/scoped_environment.h"
#include "support/scripted_free_space_job.h"
#include "support/window_script.h"
#include "ui/job_progress_window.h"

namespace purgix {
namespace {

// Waits until the window manager has mapped every window shown and they are
// drawn: under a window manager a window shows only once it has framed it.
void SettleWindows() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && w->windowHandle() != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->windowHandle())) << w->metaObject()->className();
        }
    }
    QCoreApplication::processEvents();
    QApplication::sync();
}

// Saves the part of the screen that the program's windows cover.
void SaveScreen(const QString& file) {
    SettleWindows();
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) area |= w->frameGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen->grabWindow(0, area.x() - 8, area.y() - 8, area.width() + 16, area.height() + 16);
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
}

// Whether a window manager manages the screen: only there are the windows
// drawn as a desktop shows them (without one, Qt draws some texts in another
// face than the one the window asks for).
bool UnderAWindowManager() {
    return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
}

// The folder pictures go to, or empty when pictures are not wanted here.
QString PictureFolder() {
    const char* dir = std::getenv("PURGIX_SCREENSHOT_DIR");
    if (!dir || QGuiApplication::platformName() != "xcb") return {};
    EXPECT_TRUE(UnderAWindowManager()) << "pictures are taken under a window manager (scripts/screenshots)";
    return QString::fromLocal8Bit(dir);
}

// Saves one window alone, as the window system draws it.
void SaveWindow(QWidget& window, const QString& file) {
    SettleWindows();
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
}

// Qt's own texts (standard buttons, "Show Details...") in the picture's
// language, as the program installs them when it starts.
class QtTexts {
public:
    explicit QtTexts(const QString& lang) {
        if (lang != "en" && translator_.load("qtbase_" + lang, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&translator_);
    }
    ~QtTexts() { QApplication::removeTranslator(&translator_); }
    QtTexts(const QtTexts&) = delete;
    QtTexts& operator=(const QtTexts&) = delete;

private:
    QTranslator translator_;
};

class WindowScreenshots : public testing::TestWithParam<std::string> {};

TEST_P(WindowScreenshots, MainWindowAndAboutBox) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);

    CShredDlg dlg;
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    SaveWindow(dlg, dir + "/main-window-" + lang + ".png");
    bool aboutShown = false;
    test::WhenModalShows([&](QWidget* about) {
        if (!about) return;
        aboutShown = QTest::qWaitForWindowExposed(about);
        SaveWindow(*about, dir + "/about-" + lang + ".png");
        about->close();
    });
    dlg.OnAbout();
    EXPECT_TRUE(aboutShown);
    SetApplicationMainWindow(nullptr);
}

// The window's own line of a job of 1,250 files at pass `pass` of 10, as
// measured a while into it.
QString SampleJobLine(std::uint64_t pass) {
    constexpr std::uint64_t MiB = 1 << 20;
    const JobPosition position{pass, "", JobPosition::Stage::Pass, 10, 318, 1250, 4700 * MiB, 12500 * MiB};
    return ToQt(JobLineText(position, ProgressRate::Estimate{147 * MiB, 53}));
}

// Under -reverse the windows mirror whole: the main window, the progress
// window, the folder browser and the confirmation, every control's place
// with its text; the paths in them still read left to right.
TEST_P(WindowScreenshots, MirroredUnderReverse) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    QApplication::setLayoutDirection(Qt::RightToLeft);
    {
        CShredDlg dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        SaveWindow(dlg, dir + "/main-window-reverse-" + lang + ".png");
        CShredProgressDlg progress;
        ASSERT_TRUE(progress.Create(nullptr));
        progress.m_strPassLine = ToQt(Format(IDS_STATUS_PASS, {2}));
        progress.m_strFileLine = ToQt(Format(IDS_STATUS_FILE, {"/home/ann/letters/letter.odt"}));
        progress.UpdateData(false);
        progress.SetJobLine(SampleJobLine(2));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        SaveWindow(progress, dir + "/job-progress-reverse-" + lang + ".png");
        progress.DestroyWindow();

        test::TempFolder tree;
        const test::ScopedEnvironment home{{{"HOME", tree.Folder("home/ann")}}};
        for (const char* folder : {"Documents/Old letters", "Music", "Pictures"})
            tree.Folder(std::string("home/ann/") + folder);
        CStatusFolderPicker picker(&dlg, IDS_FOLDER_PROMPT);
        picker.SetFlags(BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT);
        test::WhenBrowserOpens([&](FolderBrowser& browser) {
            BrowserSetSelection(&browser, tree / "home/ann/Documents/Old letters");
            SaveWindow(browser, dir + "/folder-browser-reverse-" + lang + ".png");
            browser.reject();
        });
        EXPECT_FALSE(picker.Browse());

        const TargetsToConfirm targets{
            2, {tree / "home/ann/a.txt", tree / "home/ann/b (1).txt"}, 1, tree / "home/ann", true};
        test::WhenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();  // Show Details...
            SaveWindow(*box, dir + "/confirm-reverse-" + lang + ".png");
            box->reject();
        });
        dlg.ShowMessage(ConfirmationText(targets), MessageButtons::OkCancel, ConfirmDetailsText(targets));
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowScreenshots, testing::ValuesIn(test::SpokenLanguageCodes()),
                         [](const auto& info) { return info.param; });

class JobScreenshots : public testing::TestWithParam<std::string> {};

TEST_P(JobScreenshots, ConfirmationProgressAndSummary) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    const QString out = dir + "/job-%1-" + lang + ".png";

    QTemporaryDir files;
    QStringList names;
    for (const char* name : {"budget 2026.ods", "letter.odt", "notes.txt", "passwords.kdbx", "photo.jpg", "scan.pdf"}) {
        std::ofstream(files.filePath(name).toStdString()) << std::string(3 << 20, 'a');
        names << name;
    }
    CShredDlg dlg;
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.findChild<QLineEdit*>(ControlName(IDC_PASSES))->setText("10");

    QString confirmation, summary;
    test::WindowScript script({
        test::ChooseFiles(files.path(), names),
        test::AnswerBox(confirmation, QMessageBox::Ok, [&] { SaveScreen(out.arg("confirm")); }),
        [&](QWidget* modal) {
            CShredProgressDlg* progress = test::ProgressWindow();
            if (modal || !progress) return false;
            const QString percent = progress->findChild<QLabel*>(ControlName(IDC_PERCENT))->text();
            if (percent.chopped(1).toInt() < 40) return false;
            progress->repaint();
            SaveScreen(out.arg("progress"));
            return true;
        },
        test::AnswerBox(summary, QMessageBox::Ok,
                        [&] {
                            SaveScreen(out.arg("summary"));
                            // The progress window behind the box, as the read back left it.
                            if (CShredProgressDlg* progress = test::ProgressWindow()) {
                                EXPECT_TRUE(progress->grab().save(out.arg("checking")));
                            }
                        }),
    });
    QTest::mouseClick(dlg.findChild<QPushButton*>(ControlName(IDC_SELECT_FILES)), Qt::LeftButton);
    EXPECT_TRUE(script.Finished());
    SetApplicationMainWindow(nullptr);
}

// The progress window over a path of 218 characters (three folders of 60
// letters): the file line keeps the file's name.
TEST_P(JobScreenshots, ProgressWindowOverALongPath) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    const std::string path = "/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(60, 'c') +
                             "/final_file_name_of_the_reports.bin";
    ASSERT_EQ(path.size(), 218u);
    CShredProgressDlg progress;
    ASSERT_TRUE(progress.Create(nullptr));
    progress.m_strPassLine = ToQt(Format(IDS_STATUS_PASS, {3}));
    progress.m_strFileLine = ToQt(Format(IDS_STATUS_FILE, {path}));
    progress.UpdateData(false);
    progress.SetJobLine(SampleJobLine(3));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    SaveWindow(progress, dir + "/job-long-path-" + lang + ".png");
}

INSTANTIATE_TEST_SUITE_P(Languages, JobScreenshots, testing::ValuesIn(test::SpokenLanguageCodes()),
                         [](const auto& info) { return info.param; });

// `purgix FILE FILE FILE`: the confirmation that comes up over the main
// window as the program starts (answered Cancel: nothing is touched).
TEST_P(JobScreenshots, ConfirmationOfFilesGivenOnTheCommandLine) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    QTemporaryDir files;
    CShredApp app;
    for (const char* name : {"letter.odt", "notes.txt", "scan.pdf"}) {
        std::ofstream(files.filePath(name).toStdString()) << "a";
        app.m_givenPaths.push_back(files.filePath(name).toStdString());
    }
    QString confirmation;
    test::WindowScript script({
        test::AnswerBox(confirmation, QMessageBox::Cancel,
                        [&] { SaveScreen(dir + "/command-line-confirm-" + lang + ".png"); }),
        [](QWidget* modal) {
            auto* main = qobject_cast<CShredDlg*>(modal);
            if (main) main->reject();
            return main != nullptr;
        },
    });
    app.InitInstance();
    EXPECT_TRUE(script.Finished());
    // Where the files are, a blank line, then the count.
    EXPECT_TRUE(confirmation.contains(files.path() + "\n\n" + ToQt(Format(IDS_CONFIRM_COUNT, {3}))))
        << confirmation.toStdString();
}

// `purgix FOLDER/z.txt`, the folder's name 217 characters long without a
// break: the confirmation shows it whole, broken where the lines end.
TEST_P(JobScreenshots, ConfirmationOfALongFolderName) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    test::TempFolder tree;
    const std::string file = tree.Folder(std::string(217, 'n')) + "/z.txt";
    std::ofstream(file) << "a";
    CShredApp app;
    app.m_givenPaths.push_back(file);
    QString confirmation;
    test::WindowScript script({
        test::AnswerBox(confirmation, QMessageBox::Cancel,
                        [&] { SaveScreen(dir + "/confirm-long-folder-" + lang + ".png"); }),
        [](QWidget* modal) {
            auto* main = qobject_cast<CShredDlg*>(modal);
            if (main) main->reject();
            return main != nullptr;
        },
    });
    app.InitInstance();
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(std::ifstream(file).good());
}

// The boxes that tell what overwriting cannot reach and what is left alone:
// a folder in memory warns before the confirmation; a file list with a pipe
// among the files names it before the confirmation too.
TEST_P(JobScreenshots, StorageWarningAndWhatWasLeft) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    QTemporaryDir memory(QStringLiteral("/dev/shm/purgix-pictures-XXXXXX"));
    QTemporaryDir disk;
    ASSERT_TRUE(memory.isValid() && disk.isValid());
    for (const char* name : {"diary.txt", "taxes 2026.ods"}) std::ofstream(memory.filePath(name).toStdString()) << "a";
    std::ofstream(disk.filePath("notes.txt").toStdString()) << "a";
    ASSERT_EQ(::mkfifo(disk.filePath("pipe").toLocal8Bit().constData(), 0600), 0);

    CShredDlg dlg;
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QString warning, confirmation, summary, left;
    test::WindowScript script({
        test::ChooseFolder(memory.path().toStdString()),
        test::AnswerBox(warning, QMessageBox::Cancel, [&] { SaveScreen(dir + "/storage-warning-" + lang + ".png"); }),
    });
    QTest::mouseClick(dlg.findChild<QPushButton*>(ControlName(IDC_SELECT_FOLDER)), Qt::LeftButton);
    EXPECT_TRUE(script.Finished());

    test::WindowScript files({
        test::AnswerBox(left, QMessageBox::Ok, [&] { SaveScreen(dir + "/left-alone-" + lang + ".png"); }),
        test::AnswerBox(confirmation, QMessageBox::Ok),
        test::AnswerBox(summary, QMessageBox::Ok),
    });
    dlg.RunHandler([&] {
        dlg.ShredFileList({disk.filePath("notes.txt").toStdString(), disk.filePath("pipe").toStdString()});
    });
    EXPECT_TRUE(files.Finished());
    SetApplicationMainWindow(nullptr);
}

// What the desktop's file chooser gave that is no file of this computer:
// the box that refuses the choice, over the main window.
TEST_P(JobScreenshots, FilesOfAnotherComputerAreRefused) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    CShredDlg dlg;
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QString refusal;
    test::WindowScript script({
        test::AnswerBox(refusal, QMessageBox::Ok, [&] { SaveScreen(dir + "/not-local-" + lang + ".png"); }),
    });
    dlg.ShowMessage(
        NotLocalChoiceText({"sftp://files.example.org/home/ann/taxes%202026.ods", "smb://nas/photos/beach.jpg"}),
        MessageButtons::Ok);
    EXPECT_TRUE(script.Finished());
    SetApplicationMainWindow(nullptr);
}

// A photo with its thumbnail on an ext4 disk with a journal: the question
// about the journal, and what went beside the files after the summary.
TEST_P(JobScreenshots, TheJournalQuestionAndWhatWentBesideTheFiles) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    test::MountedFolder disk;
    if (!disk.MountImage("mkfs.ext4 -q", "ext4")) GTEST_SKIP() << disk.refusal();
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    const std::string home = disk.path();
    const test::ScopedEnvironment places({{"HOME", home},
                                          {"XDG_CACHE_HOME", home + "/cache"},
                                          {"XDG_DATA_HOME", home + "/data"},
                                          {"XDG_CONFIG_HOME", home + "/config"}});
    const std::string photo = home + "/holiday.jpg";
    std::ofstream(photo) << "a photo";
    for (const char* folder : {"/cache", "/cache/thumbnails", "/cache/thumbnails/normal", "/cache/thumbnails/large"})
        ::mkdir((home + folder).c_str(), 0700);
    for (const char* size : {"normal", "large"})
        std::ofstream(home + "/cache/thumbnails/" + size + "/" + ThumbnailName(FileUri(photo))) << "a picture";

    CShredDlg dlg;
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QString confirmation, question, summary, beside;
    test::WindowScript script({
        test::AnswerBox(confirmation, QMessageBox::Ok,
                        [&] { SaveScreen(dir + "/leftovers-confirmation-" + lang + ".png"); }),
        test::AnswerBox(question, QMessageBox::No, [&] { SaveScreen(dir + "/journal-question-" + lang + ".png"); }),
        test::AnswerBox(summary, QMessageBox::Ok),
        test::AnswerBox(beside, QMessageBox::Ok, [&] { SaveScreen(dir + "/beside-the-files-" + lang + ".png"); }),
    });
    dlg.RunHandler([&] { dlg.ShredFileList({photo}); });
    EXPECT_TRUE(script.Finished());
    const std::string thumbnails =
        FormatText(MessageText(IDS_ELSEWHERE_THUMBNAILS, Language(GetParam()), 2), {2});  // "2 thumbnails"
    EXPECT_NE(beside.indexOf(ToQt(thumbnails)), -1) << beside.toStdString();
    SetApplicationMainWindow(nullptr);
}

// The wipe of the free space of a home folder's disk: its confirmation and
// its summary over the main window, with a scripted job in the engine's place
// (nothing is written), and its progress window part-way through the fill,
// on a clock set to have measured its speed.
class FreeSpaceScreenshots : public testing::TestWithParam<std::string> {};

const JournalPlace kHomeDisk{"/dev/nvme0n1p3", "/home", "ext4"};

TEST_P(FreeSpaceScreenshots, ConfirmationAndSummary) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    const QtTexts qtTexts(lang);
    const QString out = dir + "/free-space-%1-" + lang + ".png";

    test::FreeSpaceScript wipe;
    wipe.toConfirm.place = kHomeDisk;
    wipe.toConfirm.freeBytes = std::uint64_t{48} << 30;
    wipe.toConfirm.bytesPerSecond = std::uint64_t{410} << 20;
    wipe.toConfirm.reservedForRoot = std::uint64_t{5} << 30;
    wipe.toConfirm.flash = true;
    for (const JobPosition::Stage stage : {JobPosition::Stage::FillWriting, JobPosition::Stage::FillChecking,
                                           JobPosition::Stage::FillGivingBack, JobPosition::Stage::FillTelling}) {
        JobPosition position;
        position.stage = stage;
        wipe.positions.push_back(position);
    }
    wipe.report.ending = FreeSpaceReport::Ending::Completed;
    wipe.report.bytesWritten = wipe.report.bytesChecked = (std::uint64_t{48} << 30) - (std::uint64_t{112} << 20);
    wipe.report.bytesNotReached = std::uint64_t{112} << 20;
    wipe.report.seconds = 251.3;
    wipe.report.trims = {{kHomeDisk, TrimOutcome::Told, {}, 0}};
    CShredDlg dlg;
    dlg.m_freeSpaceJob = test::ScriptedFreeSpaceJob(wipe);
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QString confirmation, summary, after;
    test::WindowScript script({
        test::AnswerBox(confirmation, QMessageBox::Ok, [&] { SaveScreen(out.arg("confirm")); }),
        test::AnswerBox(summary, QMessageBox::Ok, [&] { SaveScreen(out.arg("summary")); }),
        test::AnswerBox(after, QMessageBox::Ok, [&] { SaveScreen(out.arg("after")); }),
    });
    dlg.RunHandler([&] { dlg.WipeFreeSpace("/home/ann"); });
    EXPECT_TRUE(script.Finished());
    SetApplicationMainWindow(nullptr);
}

TEST_P(FreeSpaceScreenshots, ProgressWindowWhileTheFillIsWritten) {
    const QString dir = PictureFolder();
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by bash scripts/screenshots only";
    const QString lang = QString::fromStdString(GetParam());
    auto env = test::LocaleOf(lang.toStdString());
    // As it reads, and mirrored under -reverse.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QApplication::setLayoutDirection(direction);
        test::FakeClock clock;
        auto window = std::make_unique<CShredProgressDlg>(0);
        ASSERT_TRUE(window->Create(nullptr));
        JobProgressWindow progress(std::move(window), std::chrono::milliseconds(0), clock);
        progress.SetFillPlace(kHomeDisk);
        JobPosition position;
        position.stage = JobPosition::Stage::FillWriting;
        position.bytesTotal = std::uint64_t{48} << 30;
        progress.ShowPosition(position);
        clock.steady += std::chrono::seconds(50);
        position.bytesDone = std::uint64_t{20} << 30;
        progress.ShowPosition(position);
        progress.Flush();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress.Window()));
        const QString name = direction == Qt::LeftToRight ? "progress" : "progress-reverse";
        SaveWindow(progress.Window(), dir + "/free-space-" + name + "-" + lang + ".png");
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Languages, FreeSpaceScreenshots, testing::ValuesIn(test::SpokenLanguageCodes()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace purgix
