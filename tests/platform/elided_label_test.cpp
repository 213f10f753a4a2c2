// The line that keeps a file's name: at any width the folders of the path
// lose their middle first, then the name its own, never the words before.
#include "platform/elided_label.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <string>

#include "platform/dialog_builder.h"
#include "res/catalogue.h"
#include "res/dialog_template.h"
#include "support/scoped_environment.h"

namespace purgix {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// Three folders of 60 letters and a name: 218 characters.
std::string LongPath() {
    return "/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(60, 'c') +
           "/final_file_name_of_the_reports.bin";
}

TEST(PathLine, KeepsTheWordsAndTheFileNameAtAnyWidthInBothLanguages) {
    const std::string path = LongPath();
    ASSERT_EQ(path.size(), 218u);
    const QString name = QStringLiteral("/final_file_name_of_the_reports.bin");
    for (const Language language : {Language::English, Language::French}) {
        test::ScopedLocale locale(language);
        const QString line = ToQt(Format(IDS_STATUS_FILE, {path}));
        const QString words = line.left(line.indexOf(QLatin1Char('/')));  // "File : ", "Fichier : "
        ElidedLabel label;
        label.SetKeepsFileName(true);
        label.setFont(DialogFont(ProgressDialogTemplate(language)));
        label.setText(line);
        const QFontMetrics metrics(label.font());
        const int nameFits = metrics.horizontalAdvance(words + kEllipsis + name);
        for (const int width : {30, 90, 160, 250, nameFits, 420, 700, 1000, 2000}) {
            label.resize(width, 20);
            const QString shown = label.ShownText();
            const std::string at = std::to_string(width) + " px: " + shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), label.contentsRect().width()) << at;
            if (metrics.horizontalAdvance(line) <= width) {
                EXPECT_EQ(shown, line) << at;
            } else if (width >= nameFits) {
                EXPECT_TRUE(shown.startsWith(words)) << at;
                EXPECT_TRUE(shown.endsWith(name)) << at << ": the file name is whole";
                EXPECT_TRUE(shown.contains(kEllipsis)) << at;
            } else if (width >= 90) {
                // Narrower than the name: its middle goes too, after the words.
                EXPECT_TRUE(shown.startsWith(words + kEllipsis + "/")) << at;
                EXPECT_TRUE(shown.endsWith(name.right(1))) << at << ": the end of the name stays";
                EXPECT_FALSE(shown.endsWith(name)) << at;
            }
        }
        // The whole path, whatever the width, for the pointer and screen readers.
        EXPECT_EQ(label.toolTip(), ToQt(path));
        EXPECT_EQ(label.accessibleName(), ToQt(path));
        EXPECT_EQ(label.text(), line);
    }
}

// A short path is shown whole; a line without a path shortens in its middle.
TEST(PathLine, ShortPathsWholeAndPlainTextInTheMiddle) {
    const QFontMetrics metrics(DialogFont(ProgressDialogTemplate(Language::English)));
    EXPECT_EQ(ElidePathLine(QStringLiteral("File : /srv/a.bin"), metrics, 400), QStringLiteral("File : /srv/a.bin"));
    const QString plain(200, QLatin1Char('x'));
    const QString shown = ElidePathLine(plain, metrics, 100);
    EXPECT_TRUE(shown.contains(kEllipsis));
    EXPECT_TRUE(shown.startsWith(QLatin1Char('x')) && shown.endsWith(QLatin1Char('x')));
}

}  // namespace
}  // namespace purgix
