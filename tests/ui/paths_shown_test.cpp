// How the windows show paths, looked at in what they draw: a folder name
// too long for a line shows whole in the confirmation.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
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
    QString text;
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
        box->button(QMessageBox::Cancel)->click();
    });
    ASSERT_TRUE(dlg.ShredGivenPaths({folder + "/z.txt"}));

    EXPECT_TRUE(text.toStdString().find(folder) != std::string::npos) << text.toStdString();
    EXPECT_LE(boxWidth, widest) << "the box is as wide as for a long sentence";
    EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(whole), whole * 0.02)
        << "every letter of the text is drawn";
    EXPECT_EQ(test::ReadFile(folder + "/z.txt"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Languages, LongPaths, testing::ValuesIn(test::SpokenLanguageCodes()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace purgix
