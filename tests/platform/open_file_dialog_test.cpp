/*
 * Drives the open-file dialog from inside its own event loop and checks how chosen URIs are sorted
 * into paths and the rest. Each dialog test queues an answer first and then calls
 * GetOpenFileNames, which blocks while the answer works on the dialog; what the answer stores in
 * the test's variables is compared after the call returns. The last test opens no dialog and
 * converts one URI at a time.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "platform/dialog_builder.h"
#include "platform/open_file_dialog.h"
#include "res/dialog_template.h"

namespace purgix {
namespace {

// Runs `answer` on the open-file dialog once it is shown; a dialog the
// answer left open is cancelled, so a failing check never blocks the test.
void WhenDialogShows(std::function<void(QFileDialog&)> answer) {
    // The timer fires only once an event loop runs, here the dialog's, so this must be called
    // before the dialog opens. `answer` is copied into the lambda because the parameter is gone by
    // then; what it captures by reference must live until the dialog closes.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
        // A failed ASSERT inside `answer` returns only from `answer`, so control still gets here
        // and closes the dialog.
        if (dialog->isVisible()) dialog->reject();
    });
}

class OpenFileDialogChoice : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {"report.txt", "noextension", ".hidden", "two words.odt"})
            std::ofstream(dir_.filePath(name).toStdString()) << "x";
    }
    QTemporaryDir dir_;
};

TEST_F(OpenFileDialogChoice, ReturnsEveryChosenFileAsFullPath) {
    WhenDialogShows([&](QFileDialog& dialog) {
        dialog.setDirectory(dir_.path());
        // QFileDialog takes several files as quoted names in one string; the quotes keep the space
        // in "two words.odt" from splitting it.
        dialog.selectFile(QStringLiteral("\"report.txt\" \"noextension\" \"two words.odt\""));
        // QFileDialog declares accept as protected while QDialog has it public; the call is
        // virtual, so the file dialog's version still runs.
        static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
    const auto files = GetOpenFileNames(nullptr, "All (*.*)|*.*||");
    ASSERT_TRUE(files.has_value());
    const std::string base = dir_.path().toStdString() + "/";
    EXPECT_EQ(files->paths,
              (std::vector<std::string>{base + "report.txt", base + "noextension", base + "two words.odt"}));
    EXPECT_TRUE(files->notLocal.empty());
}

TEST_F(OpenFileDialogChoice, CancelGivesNothing) {
    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    // A cancel is the absence of a choice, not a choice with no files.
    EXPECT_FALSE(GetOpenFileNames(nullptr, "All (*.*)|*.*||").has_value());
}

// The one filter "All (*.*)" lists names without a dot too.
TEST_F(OpenFileDialogChoice, AllFilterListsNamesWithoutDot) {
    // Stays false if the answer returns early. A failed QTRY_VERIFY reports to Qt Test and not to
    // GoogleTest, so this flag is what makes it fail the test.
    bool checked = false;
    WhenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        // These object names belong to Qt's own widget dialog; a native chooser would have no such
        // children to find.
        auto* filterBox = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(filterBox, nullptr);
        EXPECT_EQ(filterBox->count(), 1);
        EXPECT_EQ(filterBox->itemText(0), "Tous (*.*)");
        dialog.setDirectory(dir_.path());
        auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        QStringList shown;
        // Qt reads the directory in the background, so the list is polled for up to five seconds,
        // and the root index is taken anew at each try.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shown.clear();
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < view->model()->rowCount(root); ++r)
                    shown << view->model()->index(r, 0, root).data().toString();
                return shown.contains("noextension") && shown.contains("report.txt");
            }(),
            5000);
        checked = true;
        dialog.reject();
    });
    GetOpenFileNames(nullptr, "Tous (*.*)|*.*||");
    EXPECT_TRUE(checked);
}

// The name field starts with "*.*", and the dialog draws in the dialogs' face.
TEST_F(OpenFileDialogChoice, StartsWithEveryFilesPatternInTheDialogsFont) {
    QString name, family;
    WhenDialogShows([&](QFileDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        name = field->text();
        // QFontInfo gives the font really used, which may differ from the one asked for, so both
        // sides of the comparison go through it.
        family = QFontInfo(field->font()).family();
        dialog.reject();
    });
    GetOpenFileNames(nullptr, "All (*.*)|*.*||");
    EXPECT_EQ(name, "*.*");
    EXPECT_EQ(family, QFontInfo(DialogFont(MainDialogTemplate(InterfaceLanguage()))).family());
}

// What a desktop's chooser gives as URIs: a local file's path comes back
// as its bytes, and what is no file of this computer is kept apart as given.
TEST(ChosenUris, LocalFilesBecomePathsAndTheRestIsKeptApart) {
    // clang-format off
    const struct { const char* uri; const char* path; } cases[] = {
        {"file:///tmp/report.txt", "/tmp/report.txt"},
        {"file:///tmp/two%20words%23.odt", "/tmp/two words#.odt"},
        {"file:///tmp/caf%C3%A9", "/tmp/caf\xc3\xa9"},
        {"file:///tmp/bad%FF%FEname", "/tmp/bad\xff\xfename"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file://server/share/x", nullptr},
        {"file:///tmp/x?query", nullptr},
        {"file:///tmp/x#part", nullptr},
        {"file:///tmp/nul%00byte", nullptr},
        {"sftp://host/home/ann/x", nullptr},
        {"smb://server/share/x", nullptr},
        {"tmp/relative", nullptr},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The URIs are plain ASCII, with other bytes percent-encoded: "%FF%FE" must come back as
        // those two raw bytes, without passing through a text decoding.
        const FileChoice choice = FilesOfUris({QString::fromLatin1(c.uri)});
        // A null path marks a URI to be kept apart. An escaped "%23" is a "#" in the file name,
        // while a bare "#" starts a fragment and rules the URI out.
        if (c.path) {
            EXPECT_EQ(choice.paths, std::vector<std::string>{c.path}) << c.uri;
            EXPECT_TRUE(choice.notLocal.empty()) << c.uri;
        } else {
            EXPECT_TRUE(choice.paths.empty()) << c.uri;
            // Kept exactly as given, with its escapes still in place.
            EXPECT_EQ(choice.notLocal, std::vector<std::string>{c.uri}) << c.uri;
        }
    }
}

}  // namespace
}  // namespace purgix
