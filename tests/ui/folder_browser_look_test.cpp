// The folder browser as the folder job shows it, in every language: the
// parts stand in order and in the window. With PURGIX_SCREENSHOT_DIR set,
// the window is also saved there as folder-browser-<code>.png, e.g. under
// Xvfb: DISPLAY=:74 QT_QPA_PLATFORM=xcb TMPDIR=/srv PURGIX_SCREENSHOT_DIR=docs/screenshots
//   build/purgix_ui_tests --gtest_filter='*FolderBrowserLook*'
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTreeView>

#include "platform/folder_browser_dialog.h"
#include "res/catalogue.h"
#include "support/folder_fixture.h"
#include "ui/folder_picker.h"

namespace purgix {
namespace {

using test::OkButton;
using test::ScopedEnvironment;
using test::TempFolder;
using test::WhenBrowserOpens;

// Runs one modal choice of a folder for each spoken language, on a temporary home folder. The work
// happens in a callback handed to WhenBrowserOpens before Browse() is called: it selects a folder,
// compares the rectangles of the browser's parts, and clicks OK last. That click lets Browse()
// return true, and the picked path is then compared with the selected one.
class FolderBrowserLook : public testing::TestWithParam<std::string> {};

TEST_P(FolderBrowserLook, TitleTreeStatusAndButtonsStandInOrder) {
    TempFolder tree;
    ScopedEnvironment home{{{"HOME", tree.Folder("home/alice")}}};
    for (const char* folder : {"Documents/Old letters", "Documents/Taxes 2019", "Music", "Pictures", ".cache"})
        tree.Folder(std::string("home/alice/") + folder);
    const std::string chosen = (tree / "home/alice/Documents/Old letters");
    auto language = test::LocaleOf(GetParam());

    QWidget owner;
    CStatusFolderPicker picker(&owner, IDS_FOLDER_PROMPT);
    picker.SetFlags(BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT);
    WhenBrowserOpens([&](FolderBrowser& browser) {
        BrowserSetSelection(&browser, chosen);  // as if the user had clicked it
        EXPECT_EQ(browser.StatusText().toStdString(), chosen);
        EXPECT_EQ(browser.TitleText().toStdString(), MessageText(IDS_FOLDER_PROMPT, Language(GetParam())));

        const QRect title = browser.findChild<QLabel*>("browser_title")->geometry();
        // Hides the TempFolder of the same name for the rest of the callback; the path in chosen
        // was built before, outside it.
        const QRect tree = browser.Tree()->geometry();
        const QRect status = browser.findChild<QWidget*>("browser_status")->geometry();
        const QRect ok = OkButton(browser)->geometry();
        const QRect cancel = test::CancelButton(browser)->geometry();
        // QRect::bottom() is the last pixel row inside the rectangle, so a title at top 0 with
        // height 20 has bottom 19, and a tree that starts at 20 passes.
        EXPECT_LE(title.bottom(), tree.top());
        EXPECT_LE(tree.bottom(), status.top());
        EXPECT_LE(status.bottom(), ok.top());
        EXPECT_LT(ok.right(), cancel.left());
        EXPECT_TRUE(browser.rect().contains(cancel));
        EXPECT_GT(tree.height(), 8 * browser.Tree()->sizeHintForRow(0));  // room to browse
        // visualRect() answers in the viewport's coordinates, so it is compared with the
        // viewport's rectangle and not with the tree's geometry.
        const QRect current = browser.Tree()->visualRect(browser.Tree()->currentIndex());
        EXPECT_TRUE(browser.Tree()->viewport()->rect().contains(current));  // scrolled to it

        if (const char* dir = std::getenv("PURGIX_SCREENSHOT_DIR")) {
            const QString file =
                QDir(QString::fromLocal8Bit(dir))
                    .filePath(QStringLiteral("folder-browser-%1.png").arg(QString::fromStdString(GetParam())));
            EXPECT_TRUE(browser.grab().save(file)) << file.toStdString();
        }
        OkButton(browser)->click();
    });
    ASSERT_TRUE(picker.Browse());
    EXPECT_EQ(picker.GetFolderPath(), chosen);
}

// The language code becomes the end of the test's name, where GoogleTest accepts only letters,
// digits and underscores: a code with a hyphen would be rejected.
INSTANTIATE_TEST_SUITE_P(Languages, FolderBrowserLook, testing::ValuesIn(test::SpokenLanguageCodes()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace purgix
