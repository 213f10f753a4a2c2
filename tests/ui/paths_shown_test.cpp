// How the windows show paths, looked at in what they draw: a folder name
// too long for a line shows whole in the confirmation, and a path reads left
// to right in a right-to-left window (-reverse), wherever it is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_builder.h"
#include "platform/folder_browser_dialog.h"
#include "platform/message_box.h"
#include "res/resource_ids.h"
#include "support/case_names.h"
#include "support/modal_windows.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "ui/job_words.h"
#include "ui/shred_dlg.h"
#include "ui/shred_progress_dlg.h"

namespace purgix {
namespace {

using test::TempFolder;
using test::WriteFile;

// How much darker than `background` the pixels of `image` are, in all.
qint64 Ink(const QImage& image, const QColor& background) {
    const int paper = qGray(background.rgb());
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += std::max(0, paper - qGray(image.pixel(x, y)));
    return ink;
}

// The lines of text in `image`, one picture each, cut to the ink: rows of
// ink are a line, and each line is cropped to its first and last inked
// column, so that where a line stands does not count, only what it says.
std::vector<QImage> InkLines(const QImage& image, const QColor& background) {
    const int paper = qGray(background.rgb());
    const auto inked = [&](int x, int y) { return qGray(image.pixel(x, y)) < paper - 40; };
    std::vector<QImage> lines;
    for (int y = 0; y < image.height();) {
        const auto rowInked = [&](int row) {
            for (int x = 0; x < image.width(); ++x)
                if (inked(x, row)) return true;
            return false;
        };
        if (!rowInked(y)) {
            ++y;
            continue;
        }
        int bottom = y;
        while (bottom + 1 < image.height() && rowInked(bottom + 1)) ++bottom;
        int left = image.width(), right = -1;
        for (int row = y; row <= bottom; ++row)
            for (int x = 0; x < image.width(); ++x)
                if (inked(x, row)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        lines.push_back(image.copy(left, y, right - left + 1, bottom - y + 1));
        y = bottom + 1;
    }
    return lines;
}

// The shown label that holds the box's text.
QLabel* TextOf(QMessageBox& box) {
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->isVisible() && label->text() == box.text()) return label;
    return nullptr;
}

// A folder name of 217 characters and no break, as a camera or a sync tool
// makes them, with one file in it: `purgix <folder>/z.txt`, in each language.
class LongPaths : public testing::TestWithParam<std::string> {
protected:
    test::ScopedLocale language = test::LocaleOf(GetParam());
    TempFolder tree;
};

TEST_P(LongPaths, ConfirmationShowsAFolderNameWithoutBreaksWhole) {
    const std::string folder = tree.Folder(std::string(217, 'n'));
    WriteFile(folder + "/z.txt", "kept");
    CShredDlg dlg;
    dlg.m_bBeyondTheFiles = false;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    int boxWidth = 0, widest = 0;
    qint64 shown = 0, whole = 0;
    QString text, copied;
    test::WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        boxWidth = box->width();
        widest = std::min(box->screen()->availableGeometry().width() / 2, 500);
        QLabel* label = TextOf(*box);
        ASSERT_NE(label, nullptr);
        const QColor paper = label->palette().color(QPalette::Window);
        shown = Ink(label->grab().toImage(), paper);
        // The same text drawn in one line a paragraph, nothing cut.
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        const QFontMetrics metrics(label->font());
        int width = 0;
        for (const QString& p : paragraphs) width = std::max(width, metrics.horizontalAdvance(p));
        QImage reference(width + 10, metrics.lineSpacing() * static_cast<int>(paragraphs.size()) + 10,
                         QImage::Format_RGB32);
        reference.fill(paper);
        QPainter painter(&reference);
        painter.setFont(label->font());
        painter.setPen(label->palette().color(QPalette::WindowText));
        for (int i = 0; i < paragraphs.size(); ++i)
            painter.drawText(2, metrics.ascent() + i * metrics.lineSpacing(), paragraphs[i]);
        painter.end();
        whole = Ink(reference, paper);
        // Selected with the mouse from its first letter to its last, and copied.
        QGuiApplication::clipboard()->clear();
        QTest::mousePress(label, Qt::LeftButton, {}, label->contentsRect().topLeft() + QPoint(1, 1));
        QTest::mouseMove(label, label->contentsRect().bottomRight());
        QTest::mouseRelease(label, Qt::LeftButton, {}, label->contentsRect().bottomRight());
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
        box->button(QMessageBox::Cancel)->click();
    });
    ASSERT_TRUE(dlg.ShredGivenPaths({folder + "/z.txt"}));

    EXPECT_TRUE(text.toStdString().find(folder) != std::string::npos) << text.toStdString();
    EXPECT_LE(boxWidth, widest) << "the box is as wide as for a long sentence";
    EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(whole), whole * 0.02)
        << "every letter of the text is drawn";
    EXPECT_EQ(copied, text) << "what is selected is copied as it is";
    EXPECT_EQ(test::ReadFile(folder + "/z.txt"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Languages, LongPaths, testing::ValuesIn(test::SpokenLanguageCodes()),
                         [](const auto& info) { return info.param; });

// What one window shows of a path, drawn: the picture of the control, on
// its background.
struct PathShown {
    const char* label;
    QPalette::ColorRole paper;
    std::function<QImage()> draw;
};

void PrintTo(const PathShown& shown, std::ostream* out) { *out << shown.label; }

QImage StatusLine() {
    BrowseInfo info;
    info.ulFlags = BIF_STATUSTEXT;
    FolderBrowser browser(info, nullptr);
    browser.SetStatusText("/home/user/Documents");
    browser.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&browser));
    return browser.findChild<QWidget*>(QStringLiteral("browser_status"))->grab().toImage();
}

QImage ProgressFileLine() {
    CShredProgressDlg progress;
    EXPECT_TRUE(progress.Create(nullptr));
    progress.m_strPassLine = "Process N 1";
    progress.m_strFileLine = "File : /home/user/Documents/letter (1)";
    progress.UpdateData(false);
    progress.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&progress));
    const QImage image = progress.findChild<QWidget*>(ControlName(IDC_FILE_LINE))->grab().toImage();
    progress.DestroyWindow();
    return image;
}

// The box's text, or with `details` its list under "Show Details...".
QImage BoxPicture(const std::string& text, const std::string& details) {
    QImage image;
    test::WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (details.empty()) {
            image = TextOf(*box)->grab().toImage();
        } else {
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
            auto* list = box->findChild<QTextEdit*>();
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
            image = list->viewport()->grab().toImage();
        }
        box->reject();
    });
    ShowMessageBoxWithDetails(nullptr, ToQt(text), MessageButtons::OkCancel, ToQt(details));
    return image;
}

class PathsRightToLeft : public testing::TestWithParam<PathShown> {
protected:
    void TearDown() override { QApplication::setLayoutDirection(Qt::LeftToRight); }
    test::ScopedLocale language = test::English();
};

// Each line of text reads the same, letter for letter in the same order,
// in a right-to-left window as in a left-to-right one: only where the lines
// stand changes.
TEST_P(PathsRightToLeft, PathsReadLeftToRight) {
    const QColor paper = QApplication::palette().color(GetParam().paper);
    const std::vector<QImage> leftToRight = InkLines(GetParam().draw(), paper);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const std::vector<QImage> rightToLeft = InkLines(GetParam().draw(), paper);
    ASSERT_FALSE(leftToRight.empty());
    ASSERT_EQ(rightToLeft.size(), leftToRight.size());
    for (size_t i = 0; i < leftToRight.size(); ++i) EXPECT_TRUE(rightToLeft[i] == leftToRight[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PathsRightToLeft,
    testing::Values(PathShown{"folder_browser_status", QPalette::Window, StatusLine},
                    PathShown{"progress_file_line", QPalette::Window, ProgressFileLine},
                    PathShown{"message_box", QPalette::Window,
                              [] {
                                  return BoxPicture(
                                      "/home/user/Documents : could not be opened\n"
                                      "Impossible to find : /home/user/letter (1) !",
                                      {});
                              }},
                    PathShown{"confirmation_list", QPalette::Base,
                              [] { return BoxPicture("3 files", "/home/user/a.txt\n/home/user/b.txt\n/srv/c/"); }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace purgix
