// Files and folders dropped onto the main window, through Qt's own
// drag-and-drop events, on real files: what is taken, what is refused, and
// the job a drop starts.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "platform/message_box.h"
#include "res/catalogue.h"
#include "res/resource_ids.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

std::unique_ptr<QMimeData> UrlsOf(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> FilesOf(const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    return UrlsOf(urls);
}

class DroppedPaths : public testing::Test {
protected:
    void SetUp() override {
        dlg.m_bBeyondTheFiles = false;  // the tree lies on whatever disk the machine has
        SetApplicationMainWindow(&dlg);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    void TearDown() override {
        SetApplicationMainWindow(nullptr);
        ClearMessageBoxScript();
    }

    // Whether the window takes `data` as it is dragged in; one it takes is
    // then dragged over and dropped, and must be taken again (Qt hands the
    // moves and the drop only to a window that took the drag-enter).
    bool Takes(const QMimeData& data) {
        const QPoint at = dlg.rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QDropEvent* const events[] = {&enter, &move, &drop};
        bool taken[3] = {};
        for (int i = 0; i < 3; ++i) {
            events[i]->setAccepted(false);
            QApplication::sendEvent(&dlg, events[i]);
            taken[i] = events[i]->isAccepted();
            if (!taken[0]) return false;
        }
        EXPECT_TRUE(taken[1]) << "drag-move";
        EXPECT_TRUE(taken[2]) << "drop";
        return true;
    }

    test::ScopedLocale language = test::English();
    TempFolder tree;
    CShredDlg dlg;
};

TEST_F(DroppedPaths, RefusesAnythingButLocalFiles) {
    const std::string a = tree.File("a");
    QMimeData text;
    text.setText("/etc/passwd");
    EXPECT_FALSE(Takes(text)) << "no URLs";
    EXPECT_FALSE(Takes(*UrlsOf({QUrl("https://example.org/a")}))) << "not local";
    EXPECT_FALSE(Takes(*UrlsOf({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl("sftp://host/b")})));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownMessages().empty()) << "nothing the window could take says nothing";
    EXPECT_TRUE(Exists(a));
}

// Whatever the source proposes (a plain drag of a file manager proposes a
// move), a drop is answered as a copy where one is offered, else as a link,
// and refused when neither is: the source never takes the files for moved.
TEST_F(DroppedPaths, TakenAsACopyElseALinkNeverAMove) {
    const std::string a = tree / "a.txt";
    WriteFile(a, "kept");
    const auto data = FilesOf({a});
    struct Case {
        const char* label;
        Qt::DropActions offered;
        Qt::KeyboardModifiers keys;  // how the person steers the proposed action
        Qt::DropAction proposed;
        Qt::DropAction taken;  // IgnoreAction: refused
    };
    const Case cases[] = {
        {"copy or move, move proposed", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, Qt::MoveAction,
         Qt::CopyAction},
        {"copy or move, copy proposed", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, Qt::CopyAction,
         Qt::CopyAction},
        {"all three, link proposed", Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
         Qt::ControlModifier | Qt::ShiftModifier, Qt::LinkAction, Qt::CopyAction},
        {"move or link, move proposed", Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier, Qt::MoveAction,
         Qt::LinkAction},
        {"link alone", Qt::LinkAction, Qt::NoModifier, Qt::LinkAction, Qt::LinkAction},
        {"move alone", Qt::MoveAction, Qt::ShiftModifier, Qt::MoveAction, Qt::IgnoreAction},
    };
    const QPoint at = dlg.rect().center();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearMessageBoxScript();
        QueueMessageBoxAnswers({MessageAnswer::Cancel});
        QDragEnterEvent enter(at, c.offered, data.get(), Qt::LeftButton, c.keys);
        QDragMoveEvent move(at, c.offered, data.get(), Qt::LeftButton, c.keys);
        QDropEvent drop(QPointF(at), c.offered, data.get(), Qt::LeftButton, c.keys);
        QDropEvent* const events[] = {&enter, &move, &drop};
        for (QDropEvent* event : events) {
            ASSERT_EQ(event->proposedAction(), c.proposed) << "the case's own premise";
            QApplication::sendEvent(&dlg, event);
            EXPECT_EQ(event->isAccepted(), c.taken != Qt::IgnoreAction) << event->type();
            if (c.taken != Qt::IgnoreAction) {
                EXPECT_EQ(event->dropAction(), c.taken) << event->type();
            }
            if (!enter.isAccepted()) break;  // Qt sends no more to a window that refused the drag
        }
        QCoreApplication::processEvents();  // a taken drop's job: its confirmation, answered Cancel
        EXPECT_EQ(ShownMessages().size(), c.taken != Qt::IgnoreAction ? 1u : 0u);
    }
    EXPECT_EQ(ReadFile(a), "kept");
}

// Local paths that make no job are refused as on the command line: the box
// says why, and nothing is touched.
TEST_F(DroppedPaths, LocalPathsThatMakeNoJobAreRefusedWithTheReason) {
    const std::string a = tree.File("a"), one = tree.Folder("one"), two = tree.Folder("two");
    WriteFile(one + "/inside", "keep");
    struct Case {
        const char* label;
        std::vector<std::string> paths;
        std::string why;
    };
    const Case cases[] = {
        {"a folder and a file",
         {one, a},
         "Please, give either some files or one directory !\nNothing has been deleted."},
        {"two folders", {one, two}, "Please, give either some files or one directory !\nNothing has been deleted."},
        {"a missing path",
         {a, tree / "missing"},
         "Impossible to find : " + (tree / "missing") + " !\nNothing has been deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearMessageBoxScript();
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        EXPECT_TRUE(Takes(*FilesOf(c.paths)));
        QCoreApplication::processEvents();  // the job's turn, once the drop is over
        ASSERT_EQ(ShownMessages().size(), 1u);
        EXPECT_EQ(ShownMessages()[0].text, c.why);
        EXPECT_EQ(ShownMessages()[0].buttons, MessageButtons::Ok);
    }
    EXPECT_EQ(ReadFile(a), "");
    EXPECT_EQ(ReadFile(one + "/inside"), "keep");
}

TEST_F(DroppedPaths, DroppedFilesGoThroughTheConfirmationAndAreDestroyedOnOk) {
    const std::string a = tree / "a.txt", b = tree / "b.txt";
    WriteFile(a, "first");
    WriteFile(b, "second");

    dlg.findChild<QLineEdit*>(ControlName(IDC_PASSES))->setText("12");
    QueueMessageBoxAnswers({MessageAnswer::Cancel});
    ASSERT_TRUE(Takes(*FilesOf({a, b})));
    EXPECT_TRUE(ShownMessages().empty()) << "the job waits until the drop is over";
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.m_nPasses, 12u) << "the pass count is read as the buttons read it";
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].text, Format(IDS_CONFIRM_IN_FOLDER, {tree.path()}) + "\n\n" +
                                           Format(IDS_CONFIRM_COUNT, {2}) + "\n\n" + LoadString(IDS_CONFIRM_LEFTOVERS));
    EXPECT_EQ(ReadFile(a), "first");
    EXPECT_EQ(ReadFile(b), "second");

    ClearMessageBoxScript();
    QueueMessageBoxAnswers({MessageAnswer::Ok, MessageAnswer::Ok});
    ASSERT_TRUE(Takes(*FilesOf({a, b})));
    QCoreApplication::processEvents();
    ASSERT_EQ(ShownMessages().size(), 2u);
    EXPECT_EQ(ShownMessages()[0].text, Format(IDS_CONFIRM_IN_FOLDER, {tree.path()}) + "\n\n" +
                                           Format(IDS_CONFIRM_COUNT, {2}) + "\n\n" + LoadString(IDS_CONFIRM_LEFTOVERS));
    EXPECT_TRUE(ShownMessages()[1].text.starts_with("Number of destroyed files : 2\n")) << ShownMessages()[1].text;
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
}

TEST_F(DroppedPaths, ADroppedFolderLosesItsFilesButNotItsSubfolders) {
    const std::string folder = tree.Folder("drop me/sub");
    WriteFile(tree / "drop me/x", "x");
    WriteFile(tree / "drop me/sub/kept", "kept");
    QueueMessageBoxAnswers({MessageAnswer::Ok, MessageAnswer::Ok});
    ASSERT_TRUE(Takes(*FilesOf({tree / "drop me"})));
    QCoreApplication::processEvents();
    ASSERT_EQ(ShownMessages().size(), 2u);
    EXPECT_EQ(ShownMessages()[0].text, Format(IDS_CONFIRM_IN_FOLDER, {tree / "drop me"}) + "\n\n" +
                                           Format(IDS_CONFIRM_COUNT, {1}) + "\n\n" + LoadString(IDS_CONFIRM_LEFTOVERS));
    EXPECT_FALSE(Exists(tree / "drop me/x"));
    EXPECT_EQ(ReadFile(tree / "drop me/sub/kept"), "kept");
}

// A dropped home folder (a throwaway one as $HOME), or a link to the root,
// is refused in one box naming it, before anything is counted: the box is
// the only one, and every file is as it was.
TEST_F(DroppedPaths, ADroppedHomeFolderOrRootIsRefusedNothingTouched) {
    const std::string home = tree.Folder("home");
    WriteFile(home + "/.bashrc", "settings");
    const test::ScopedEnvironment fakeHome(std::map<std::string, std::optional<std::string>>{{"HOME", home}});
    const std::string root = tree.Link("/", "root-link");
    for (const std::string& folder : {home, root}) {
        // A second answer would confirm a count: none must be asked for.
        QueueMessageBoxAnswers({MessageAnswer::Ok, MessageAnswer::Cancel, MessageAnswer::Cancel});
        ASSERT_TRUE(Takes(*FilesOf({folder})));
        QCoreApplication::processEvents();
        ASSERT_EQ(ShownMessages().size(), 1u) << folder;
        EXPECT_EQ(ShownMessages()[0].text, Format(IDS_PROTECTED_FOLDER, {folder}));
        EXPECT_EQ(ShownMessages()[0].buttons, MessageButtons::Ok);
        ClearMessageBoxScript();
    }
    EXPECT_EQ(ReadFile(home + "/.bashrc"), "settings");
}

// While a job runs (here: its confirmation is open) a second drop is refused,
// and so is one dropped before the first job has even started.
TEST_F(DroppedPaths, NoSecondJobWhileOneIsUnderWay) {
    const std::string a = tree / "a", b = tree / "b";
    WriteFile(a, "a");
    WriteFile(b, "b");
    auto first = FilesOf({a});
    ASSERT_TRUE(Takes(*first));
    EXPECT_FALSE(Takes(*FilesOf({b}))) << "the first drop's job is about to start";

    bool takenDuringJob = true;
    QTimer::singleShot(0, &dlg, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        takenDuringJob = Takes(*FilesOf({b}));
        box->button(QMessageBox::Cancel)->click();
    });
    QCoreApplication::processEvents();  // the first job: its confirmation, answered Cancel
    EXPECT_FALSE(takenDuringJob);
    EXPECT_EQ(ReadFile(a), "a");
    EXPECT_EQ(ReadFile(b), "b");
    EXPECT_TRUE(Takes(*FilesOf({b}))) << "free again afterwards";
    QueueMessageBoxAnswers({MessageAnswer::Cancel});
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace purgix
