// Every window's words fit their controls, in every language Purgix speaks,
// measured in the dialog font the windows are drawn with: a button's text
// on one line within the button, a static text wrapped within its box.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "platform/dialog_builder.h"
#include "res/dialog_template.h"
#include "res/language.h"
#include "support/scoped_environment.h"

namespace purgix {
namespace {

// What a push button draws around its text: the style's margins, as small
// as any desktop style makes them.
constexpr int kButtonPadding = 6;

class WindowWords : public testing::TestWithParam<std::string> {};

TEST_P(WindowWords, FitTheirControls) {
    const Language language(GetParam());
    for (int id : {IDD_MAIN, IDD_ABOUT, IDD_PROGRESS}) {
        const DialogTemplate* layout = FindDialogTemplate(id, language);
        ASSERT_NE(layout, nullptr);
        QDialog dialog;
        const BuiltDialog built = BuildDialog(dialog, *layout, QIcon());
        for (QWidget* control : built.inOrder) {
            const QFontMetrics metrics(control->font());
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                const QString text = QString(button->text()).remove('&');
                EXPECT_LE(metrics.horizontalAdvance(text) + kButtonPadding, button->width())
                    << language.code() << " " << id << ": \"" << text.toStdString() << "\"";
            } else if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty()) {
                const QRect inside = label->contentsRect();
                const QRect needed = metrics.boundingRect(inside, Qt::TextWordWrap | label->alignment(), label->text());
                EXPECT_LE(needed.width(), inside.width())
                    << language.code() << " " << id << ": \"" << label->text().toStdString() << "\"";
                EXPECT_LE(needed.height(), inside.height())
                    << language.code() << " " << id << ": \"" << label->text().toStdString() << "\"";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowWords, testing::ValuesIn(test::SpokenLanguageCodes()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace purgix
