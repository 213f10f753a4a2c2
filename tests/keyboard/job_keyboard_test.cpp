// A whole job with the keyboard only, under a real window manager: keys go
// through the X server (xdotool) to whichever window has the focus, as a
// person's do. Run by under_window_manager.sh.
//
// The person waits on events, never on a clock: each step is looked at again
// when Qt's focus changes, a window shows, moves or is exposed, or the X
// server moves its input focus. Where X sends keys is asked of X itself, on
// Qt's own connection to it.
//
// A key typed by a script can slip and start a job on a folder nobody
// meant: the tests refuse to run with any of root's rights, and make their
// folders in the throwaway folder they are given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app_window.h"
#include "platform/held_keys.h"
#include "res/resource_ids.h"
#include "engine/sys/file_system.h"
#include "support/immutable_file.h"
#include "support/immutable_flag_service.h"
#include "support/scoped_environment.h"
#include "support/window_script.h"
#include "ui/job_words.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

namespace fs = std::filesystem;

// What `status` (the text of /proc/<pid>/status) tells of root's rights: the
// user and group ids that are root's, root's group among the others, and
// capabilities held; empty when none.
std::string RootRightsIn(const std::string& status) {
    std::istringstream lines(status);
    std::string line, rights;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, value;
        fields >> name;
        if (name == "Uid:" || name == "Gid:" || name == "Groups:") {
            bool root = false;
            while (fields >> value) root = root || value == "0";
            if (root) rights += line + "\n";
        } else if (name == "CapPrm:" || name == "CapEff:" || name == "CapAmb:") {
            if (fields >> value && value.find_first_not_of('0') != std::string::npos) rights += line + "\n";
        }
    }
    return rights;
}

// No test runs while the program, which the keys drive, holds any of root's
// rights: under_window_manager.sh starts it as an unprivileged user.
class NoRootRights : public testing::Environment {
public:
    void SetUp() override {
        std::ifstream file("/proc/" + std::to_string(::getpid()) + "/status");
        const std::string status((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_NE(status.find("\nUid:"), std::string::npos) << "no user ids in /proc/<pid>/status";
        ASSERT_EQ(RootRightsIn(status), "") << "keys drive this program: run it unprivileged, as "
                                               "tests/keyboard/under_window_manager.sh does";
    }
};
[[maybe_unused]] const testing::Environment* const kNoRootRights = testing::AddGlobalTestEnvironment(new NoRootRights);

// A template for a test's folder on the disk: in the throwaway folder it was
// given, else in the build folder.
QString OnDisk() {
    const char* given = std::getenv("PURGIX_KEYS_FOLDER");
    return QString::fromLocal8Bit(given != nullptr ? given : PURGIX_BINARY_DIR) + QStringLiteral("/purgix-keys-XXXXXX");
}

// One key, typed into the focused window.
void Type(const char* key) {
    const std::string command = std::string("xdotool key ") + key;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Whether the X server sends keys to `window` now. Qt may take a window for
// active before the window manager has moved the focus there, and a key
// typed in between goes to the window that had it.
bool HasXFocus(const QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return false;
    xcb_connection_t* connection = x11->connection();
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    return reply && reply->focus == static_cast<xcb_window_t>(window->winId());
}

// Calls `heard` at every change of the X server's input focus between the
// program's windows, as X reports it to them.
class XFocusEvents final : public QAbstractNativeEventFilter {
public:
    explicit XFocusEvents(std::function<void()> heard) : heard_(std::move(heard)) {
        qApp->installNativeEventFilter(this);
    }
    ~XFocusEvents() override { qApp->removeNativeEventFilter(this); }
    XFocusEvents(const XFocusEvents&) = delete;
    XFocusEvents& operator=(const XFocusEvents&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto kind = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) heard_();
        return false;  // Qt handles it as ever
    }

private:
    std::function<void()> heard_;
};

// The box on top, once it has the keyboard and is laid out on the screen.
QMessageBox* ActiveBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->isActiveWindow()) return nullptr;
    if (!box->windowHandle() || !box->windowHandle()->isExposed()) return nullptr;
    return HasXFocus(box) ? box : nullptr;
}

// A person at the keyboard, taking one step after another, each once the
// windows are ready for it. A step that waits too long ends the job with the
// mouse, so that a lost key fails the test instead of hanging it.
class KeyboardPerson : public QObject {
public:
    // True once the step is taken; false to be asked again at the next event.
    using Step = std::function<bool(KeyboardPerson&)>;

    explicit KeyboardPerson(std::vector<Step> steps) : steps_(std::move(steps)), xFocus_([this] { Look(); }) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] { Look(); });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { Look(); });
        patience_.setSingleShot(true);
        connect(&patience_, &QTimer::timeout, this, [this] { GiveUp(); });
        patience_.start(kPatience);
        Look();
    }
    ~KeyboardPerson() override { qApp->removeEventFilter(this); }

    bool Done() const { return next_ == steps_.size(); }
    bool lostTheKeyboard = false;  // a step waited in vain
    std::size_t waitedAt = 0;      // which step (from 0) it was
    bool boxesOverTheProgressWindow = true;
    QString misplaced;  // the boxes that were not, and where they were

    // A box that has the keyboard and was not answered yet.
    QMessageBox* NewBox() const {
        QMessageBox* box = ActiveBox();
        return box == answered_ ? nullptr : box;
    }
    // The progress window, when it has the keyboard and no box is up.
    CShredProgressDlg* FocusedProgress() const {
        CShredProgressDlg* progress = test::ProgressWindow();
        if (!progress || QApplication::activeModalWidget() || !progress->isActiveWindow()) return nullptr;
        return HasXFocus(progress) ? progress : nullptr;
    }
    // Types `key` into the box, once it is settled; false while it is not.
    bool Answer(QMessageBox* box, const char* key) {
        if (CShredProgressDlg* progress = test::ProgressWindow()) {
            // Under load the window manager may place the box a little after
            // it has the keyboard: its place is looked at once it is settled,
            // as its moves tell, or after two seconds without.
            if (box != settling_) {
                settling_ = box;
                settlingSince_.start();
            }
            const bool settled = box->frameGeometry().width() > 1 && Centred(box, progress);
            if (const qint64 waited = settlingSince_.elapsed(); !settled && waited < kSettling) {
                // Looked at again at its next move, or once the time is up.
                QTimer::singleShot(static_cast<int>(kSettling - waited) + 1, Qt::PreciseTimer, this,
                                   [this] { Look(); });
                return false;
            }
            CheckOwner(box);  // an unsettled box fails here
        }
        // A person reads a box before answering it: the stop question and
        // the summary take no key in their first moment.
        if (box != reading_) {
            reading_ = box;
            readingSince_.start();
        }
        if (const qint64 read = readingSince_.elapsed(); read < kReading) {
            LookAgainIn(static_cast<int>(kReading - read) + 1);
            return false;
        }
        answered_ = box;
        if (*key != '\0') Type(key);  // none: the step presses it its own way
        return true;
    }
    // Looks at the step again after `ms`, for a step that waits on time.
    void LookAgainIn(int ms) {
        QTimer::singleShot(ms, Qt::PreciseTimer, this, [this] { Look(); });
    }

protected:
    // The events after which a step may have become possible.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Expose:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate: Look(); break;
            default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kPatience = 20'000;                                        // ms a step may wait
    static constexpr int kSettling = 2'000;                                         // ms a box may take to be placed
    static constexpr int kReading = static_cast<int>(kKeySettleTime.count()) + 50;  // ms a box is read

    // Looks at the step once the events of the moment are handled: many
    // come together, and a step acts on the state they leave.
    void Look() {
        if (lookPending_) return;
        lookPending_ = true;
        QTimer::singleShot(0, this, [this] {
            lookPending_ = false;
            Tick();
        });
    }

    // Centred over the progress window: within 40 px of its centre, or, where
    // the window manager moved the progress window after the box was placed
    // on it (seen under load), still over it.
    static bool Centred(const QMessageBox* box, const QWidget* progress) {
        const QPoint centre = box->frameGeometry().center();
        return (centre - progress->frameGeometry().center()).manhattanLength() <= 40 ||
               progress->frameGeometry().contains(centre);
    }

    void CheckOwner(QMessageBox* box) {
        CShredProgressDlg* progress = test::ProgressWindow();
        if (box->parentWidget() != progress || !Centred(box, progress)) {
            boxesOverTheProgressWindow = false;
            const QRect at = box->frameGeometry();
            const QRect over = progress->frameGeometry();
            misplaced += QStringLiteral("\"%1\" at %2,%3 %4x%5 (over the progress window at %6,%7 %8x%9: %10)\n")
                             .arg(box->text().left(20))
                             .arg(at.x())
                             .arg(at.y())
                             .arg(at.width())
                             .arg(at.height())
                             .arg(over.x())
                             .arg(over.y())
                             .arg(over.width())
                             .arg(over.height())
                             .arg(box->parentWidget() == progress ? "its child" : "not its child");
        }
    }

    void Tick() {
        if (Done() || lostTheKeyboard) return;
        if (!steps_[next_](*this)) return;
        ++next_;
        if (Done()) {
            patience_.stop();
            return;
        }
        patience_.start(kPatience);
        Look();  // the next step may be possible already
    }

    // Ends the job with the mouse: stop, yes, and OK to whatever follows.
    void GiveUp() {
        if (Done()) return;
        lostTheKeyboard = true;
        waitedAt = next_;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        std::fprintf(stderr,
                     "gave up: box %s, answered %d, exposed %d, width %d, qt-active %d, xfocus %d; progress qt-active "
                     "%d xfocus %d\n",
                     box ? qPrintable(box->text().left(20)) : "none", box && box == answered_.data(),
                     box && box->windowHandle() ? box->windowHandle()->isExposed() : -1,
                     box ? box->frameGeometry().width() : -1, box ? box->isActiveWindow() : -1,
                     box ? HasXFocus(box) : -1, test::ProgressWindow() ? test::ProgressWindow()->isActiveWindow() : -1,
                     test::ProgressWindow() ? HasXFocus(test::ProgressWindow()) : -1);
        auto* rescue = new QTimer(this);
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

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QMessageBox> answered_;  // may still be closing
    QPointer<QMessageBox> settling_;  // the box waited for to be placed
    QElapsedTimer settlingSince_;
    QPointer<QMessageBox> reading_;  // the box being read before its answer
    QElapsedTimer readingSince_;
    XFocusEvents xFocus_;
    QTimer patience_;
    bool lookPending_ = false;
};

using Step = KeyboardPerson::Step;

// Enter to every box before the progress window (the storage warning, if
// any, and the count), until the progress window shows.
Step ConfirmEverything() {
    return [](KeyboardPerson& p) {
        if (test::ProgressWindow()) return true;
        if (QMessageBox* box = p.NewBox()) (void)p.Answer(box, "Return");
        return false;
    };
}

// `key` typed in the progress window, once it has the keyboard.
Step PressInProgress(const char* key) {
    return [key](KeyboardPerson& p) {
        if (!p.FocusedProgress()) return false;
        Type(key);
        return true;
    };
}

// `key` typed into the next box, whose text is kept.
Step AnswerBox(QString& text, const char* key) {
    return [&text, key](KeyboardPerson& p) {
        QMessageBox* box = p.NewBox();
        if (!box) return false;
        text = box->text();
        return p.Answer(box, key);
    };
}

// A job that only a stop ends: almost endless passes over small files in
// `folder`, run by the main window as its button would.
JobReport RunEndlessJob(CShredDlg& dlg, const std::string& folder) {
    SetApplicationMainWindow(&dlg);
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.m_nPasses = 4'000'000'000u;
    JobReport report;
    dlg.RunHandler([&] { report = dlg.ShredFolder(folder); });
    SetApplicationMainWindow(nullptr);
    return report;
}

// Escape in the progress window asks whether to stop; No goes on, and the
// next Escape, or Enter, reaches the progress window again and stops the job.
class KeyboardOnly : public testing::TestWithParam<const char*> {};

TEST_P(KeyboardOnly, JobStopsAtTheSecondKeyAfterANo) {
    auto lang = test::English();
    QTemporaryDir dir(fs::exists("/dev/shm") ? "/dev/shm/purgix-keys-XXXXXX" : QString());
    ASSERT_TRUE(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "letter.txt";
    std::ofstream(file) << "Dear Ann,";

    QString stopQuestion, again, summary, stopped;
    KeyboardPerson person({ConfirmEverything(), PressInProgress("Escape"), AnswerBox(stopQuestion, "Escape"),
                           PressInProgress(GetParam()), AnswerBox(again, "y"), AnswerBox(summary, "Return"),
                           AnswerBox(stopped, "Return")});
    CShredDlg dlg;
    const JobReport report = RunEndlessJob(dlg, dir.path().toStdString());

    EXPECT_FALSE(person.lostTheKeyboard) << "a key did not reach the window the person was in (step " << person.waitedAt
                                         << ")";
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_EQ(stopQuestion, ToQt(StopQuestionText()));
    EXPECT_EQ(again, ToQt(StopQuestionText()));
    EXPECT_TRUE(summary.startsWith("Number of destroyed files : 0\n")) << summary.toStdString();
    // After the summary, what the stop left: the file, past its first pass.
    JobReport::StopStates left;
    left.Add(JobReport::StopStates::Overwritten, file.string());
    EXPECT_EQ(stopped, ToQt(StopStatesText(left)));
    EXPECT_TRUE(person.boxesOverTheProgressWindow) << person.misplaced.toStdString();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(dlg.isEnabled());
    // With the progress window gone, the keyboard is back in the main window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isActiveWindow(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardOnly, testing::Values("Escape", "Return"));

// OK at "Impossible to open" gives the keyboard back to the progress window
// too: the next Escape stops the job.
TEST(KeyboardOnlyAfterAnOpenFailure, EscapeStillStopsTheJob) {
    auto lang = test::English();
    // An immutable file, which the disk of the build folder can keep.
    QTemporaryDir dir(OnDisk());
    ASSERT_TRUE(dir.isValid());
    const fs::path folder(dir.path().toStdString());
    std::ofstream(folder / "letter.txt") << "Dear Ann,";
    std::ofstream(folder / "frozen.txt") << "Cold";
    test::ImmutableFile frozen((folder / "frozen.txt").string());
    if (!frozen.made()) GTEST_SKIP() << frozen.refusal();

    QString openFailure, stopQuestion, summary, stopped;
    KeyboardPerson person({ConfirmEverything(), AnswerBox(openFailure, "Return"), PressInProgress("Escape"),
                           AnswerBox(stopQuestion, "y"), AnswerBox(summary, "Return"), AnswerBox(stopped, "Return")});
    CShredDlg dlg;
    const JobReport report = RunEndlessJob(dlg, folder.string());

    EXPECT_FALSE(person.lostTheKeyboard) << "a key did not reach the window the person was in (step " << person.waitedAt
                                         << ")";
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_EQ(openFailure, ToQt(OpenFailedText((folder / "frozen.txt").string())));
    EXPECT_EQ(stopQuestion, ToQt(StopQuestionText()));
    // The file that could not be opened was told at once; the other is named.
    EXPECT_TRUE(stopped.contains(ToQt((folder / "letter.txt").string()))) << stopped.toStdString();
    EXPECT_FALSE(stopped.contains(QStringLiteral("frozen.txt"))) << stopped.toStdString();
    EXPECT_TRUE(person.boxesOverTheProgressWindow) << person.misplaced.toStdString();
    EXPECT_TRUE(fs::exists(folder / "letter.txt"));
}

// Return held down on the confirmation, as a person leaning on the key: it
// confirms the job once, and its repeats reach neither the progress window
// (no stop question) nor the summary, which is still on the screen after
// the key is let go. The X server repeats a held key after 150 ms here.
TEST(HeldReturn, ConfirmsOnceAndLeavesTheSummaryOnTheScreen) {
    auto lang = test::English();
    if (std::system("xset r on && xset r rate 150 40") != 0) GTEST_SKIP() << "xset could not set the repeat rate";
    QTemporaryDir dir(OnDisk());
    ASSERT_TRUE(dir.isValid());
    const fs::path folder(dir.path().toStdString());
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::ofstream(folder / name) << "Dear Ann,";
    const QString confirmation = ToQt(ConfirmCountText({3, {}, 1, folder.string()}));

    QElapsedTimer held;
    QString summary, afterRelease;
    const Step holdReturnOnTheConfirmation = [&](KeyboardPerson& p) {
        QMessageBox* box = p.NewBox();
        if (!box) return false;
        if (!box->text().startsWith(confirmation)) {  // a storage warning before it: OK
            (void)p.Answer(box, "Return");
            return false;
        }
        if (!p.Answer(box, "")) return false;  // read, then the key is held instead of typed
        EXPECT_EQ(std::system("xdotool keydown Return"), 0);
        held.start();
        return true;
    };
    const Step letGoAfterASecondAndAHalf = [&](KeyboardPerson& p) {
        if (held.elapsed() < 1500) {
            p.LookAgainIn(static_cast<int>(1500 - held.elapsed()) + 1);
            return false;
        }
        EXPECT_EQ(std::system("xdotool keyup Return"), 0);
        return true;
    };
    const Step lookAtTheScreen = [&](KeyboardPerson& p) {
        if (held.elapsed() < 2000) {
            p.LookAgainIn(static_cast<int>(2000 - held.elapsed()) + 1);
            return false;
        }
        QMessageBox* box = p.NewBox();
        afterRelease = box ? box->text() : QStringLiteral("no box");
        return true;
    };
    KeyboardPerson person(
        {holdReturnOnTheConfirmation, letGoAfterASecondAndAHalf, lookAtTheScreen, AnswerBox(summary, "Return")});
    CShredDlg dlg;
    dlg.m_bBeyondTheFiles = false;  // the folder lies on whatever disk the machine has
    SetApplicationMainWindow(&dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    JobReport report;
    dlg.RunHandler([&] { report = dlg.ShredFolder(folder.string()); });
    SetApplicationMainWindow(nullptr);
    EXPECT_EQ(std::system("xdotool keyup Return"), 0);  // never left held, whatever happened

    EXPECT_FALSE(person.lostTheKeyboard) << "a key did not reach the window the person was in (step " << person.waitedAt
                                         << ")";
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(report.ending, JobReport::Ending::Completed) << "the held key stopped the job";
    EXPECT_EQ(report.filesDestroyed, 3u);
    EXPECT_TRUE(afterRelease.startsWith("Number of destroyed files : 3\n")) << afterRelease.toStdString();
    EXPECT_EQ(summary, afterRelease);
    EXPECT_TRUE(dlg.isVisible()) << "the held key went on to Quit";
}

// The server that stays root for the immutable files sets the flag on a
// regular file of the tests' user alone: on root's file, or on a folder, it
// refuses.
TEST(ImmutableFlagServer, SetsTheFlagOnlyOnAFileOfTheTestsUser) {
    const char* folder = std::getenv("PURGIX_KEYS_FOLDER");
    const char* rootsFile = std::getenv("PURGIX_ROOTS_FILE");
    if (!std::getenv(test::kImmutableFlagSocketVariable) || !folder || !rootsFile)
        GTEST_SKIP() << "no server: the tests were not started as root";
    const auto flagOf = [](int fd) {
        int flags = 0;
        return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0;
    };
    for (const char* refused : {rootsFile, folder}) {
        const UniqueFd fd(::open(refused, O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.valid()) << refused;
        EXPECT_EQ(test::AskImmutableFlag(test::FlagRequest::Set, fd.get()), EPERM) << refused;
        EXPECT_FALSE(flagOf(fd.get())) << refused;
    }
    const std::string own = std::string(folder) + "/own.txt";
    std::ofstream(own) << "Dear Ann,";
    const UniqueFd fd(::open(own.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    EXPECT_EQ(test::AskImmutableFlag(test::FlagRequest::Set, fd.get()), 0);
    EXPECT_TRUE(flagOf(fd.get()));
    EXPECT_EQ(test::AskImmutableFlag(test::FlagRequest::Clear, fd.get()), 0);
    EXPECT_FALSE(flagOf(fd.get()));
    fs::remove(own);
}

}  // namespace
}  // namespace purgix
