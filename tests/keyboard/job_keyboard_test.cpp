// A whole job with the keyboard only, under a real window manager: keys go
// through the X server (xdotool) to whichever window has the focus, as a
// person's do. Run by under_window_manager.sh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app_window.h"
#include "res/resource_ids.h"
#include "support/scoped_environment.h"
#include "support/window_script.h"
#include "ui/job_words.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

namespace fs = std::filesystem;

// One key, typed into the focused window.
void Type(const char* key) {
    const std::string command = std::string("xdotool key ") + key;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

QMessageBox* ActiveBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->isActiveWindow() ? box : nullptr;
}

// The steps of a person at the keyboard, each taken once the windows are
// ready for it. A step that waits too long ends the job with the mouse, so
// that a lost key fails the test instead of hanging it.
class KeyboardPerson : public QObject {
public:
    // `stopKey` is what the person types in the progress window after the No.
    explicit KeyboardPerson(const char* stopKey) : stopKey_(stopKey) {
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        waited_.start();
        timer_.start(5);
    }

    int keysToStop = 0;            // keys typed in the progress window
    bool lostTheKeyboard = false;  // a step waited in vain
    bool boxesOverTheProgressWindow = true;
    QString stopQuestion;
    QString summary;
    bool done = false;

private:
    enum class Stage { Confirm, FirstEscape, AnswerNo, SecondEscape, AnswerYes, Summary, Done };

    void Next(Stage stage) {
        stage_ = stage;
        waited_.restart();
    }

    // The progress window, when it has the keyboard and no box is up.
    CShredProgressDlg* FocusedProgress() const {
        CShredProgressDlg* progress = test::ProgressWindow();
        if (!progress || QApplication::activeModalWidget() || !progress->isActiveWindow()) return nullptr;
        return progress;
    }

    void CheckOwner(QMessageBox* box) {
        CShredProgressDlg* progress = test::ProgressWindow();
        if (!progress || box->parentWidget() != progress) {
            boxesOverTheProgressWindow = false;
            return;
        }
        const QPoint offset = box->frameGeometry().center() - progress->frameGeometry().center();
        if (offset.manhattanLength() > 40) boxesOverTheProgressWindow = false;
    }

    void Tick() {
        if (stage_ == Stage::Done) return;
        if (waited_.hasExpired(20'000)) {
            GiveUp();
            return;
        }
        QMessageBox* box = ActiveBox();
        if (box == last_) box = nullptr;  // the box a key was typed into, still closing
        switch (stage_) {
            case Stage::Confirm:  // the storage warning, if any, and the count
                if (box) {
                    last_ = box;
                    Type("Return");
                } else if (FocusedProgress()) {
                    Next(Stage::FirstEscape);
                }
                return;
            case Stage::FirstEscape:
                Type("Escape");
                ++keysToStop;
                Next(Stage::AnswerNo);
                return;
            case Stage::AnswerNo:
                if (!box) return;
                stopQuestion = box->text();
                CheckOwner(box);
                last_ = box;
                Type("Escape");  // No
                Next(Stage::SecondEscape);
                return;
            case Stage::SecondEscape:
                // The box is gone and the keyboard is back where it was.
                if (!FocusedProgress()) return;
                Type(stopKey_);
                ++keysToStop;
                Next(Stage::AnswerYes);
                return;
            case Stage::AnswerYes:
                if (!box) return;
                CheckOwner(box);
                last_ = box;
                Type("y");  // the underlined letter of Yes
                Next(Stage::Summary);
                return;
            case Stage::Summary:
                if (!box) return;
                summary = box->text();
                CheckOwner(box);
                last_ = box;
                Type("Return");
                Next(Stage::Done);
                done = true;
                return;
            case Stage::Done: return;
        }
    }

    // Ends the job with the mouse: stop, yes, and OK to whatever follows.
    void GiveUp() {
        lostTheKeyboard = true;
        stage_ = Stage::Done;
        QTimer* rescue = new QTimer(this);
        connect(rescue, &QTimer::timeout, this, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                QAbstractButton* button = box->button(QMessageBox::Yes);
                if (!button) button = box->button(QMessageBox::Ok);
                if (button) button->click();
            } else if (CShredProgressDlg* progress = test::ProgressWindow()) {
                if (auto* cancel = progress->findChild<QPushButton*>(ControlName(IDCANCEL))) cancel->click();
            }
        });
        rescue->start(20);
    }

    const char* stopKey_;
    Stage stage_ = Stage::Confirm;
    QPointer<QMessageBox> last_;
    QTimer timer_;
    QElapsedTimer waited_;
};

// Escape in the progress window asks whether to stop; No goes on, and the
// next Escape, or Enter, reaches the progress window again and stops the job.
class KeyboardOnly : public testing::TestWithParam<const char*> {};

TEST_P(KeyboardOnly, JobStopsAtTheSecondKeyAfterANo) {
    auto lang = test::English();
    // A job that only a stop ends: one small file, almost endless passes.
    QTemporaryDir dir(fs::exists("/dev/shm") ? "/dev/shm/purgix-keys-XXXXXX" : QString());
    ASSERT_TRUE(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "letter.txt";
    std::ofstream(file) << "Dear Ann,";

    CShredDlg dlg;
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.m_nPasses = 4'000'000'000u;
    KeyboardPerson person(GetParam());
    JobReport report;
    dlg.RunHandler([&] { report = dlg.ShredFolder(dir.path().toStdString()); });
    SetApplicationMainWindow(nullptr);

    EXPECT_FALSE(person.lostTheKeyboard) << "a key did not reach the window the person was in";
    EXPECT_TRUE(person.done);
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_EQ(person.keysToStop, 2);
    EXPECT_EQ(person.stopQuestion, ToQt(StopQuestionText()));
    EXPECT_TRUE(person.summary.startsWith("Number of destroyed files : 0\n")) << person.summary.toStdString();
    EXPECT_TRUE(person.boxesOverTheProgressWindow);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(dlg.isEnabled());
    // With the progress window gone, the keyboard is back in the main window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isActiveWindow(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardOnly, testing::Values("Escape", "Return"));

}  // namespace
}  // namespace purgix
