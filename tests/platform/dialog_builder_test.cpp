/*
 * Checks that a dialog built from a template takes its pixel geometry, control order and default
 * button from that template, and that a right-to-left build is the mirror image. The tests share
 * no state: each makes its own dialogs or rectangles. Expected rectangles are worked out with the
 * same font and unit conversion as the code under test.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "platform/dialog_builder.h"
#include "res/resource_ids.h"

namespace purgix {
namespace {

TEST(DialogBuilder, BuildsTemplateGeometryOrderAndDefault) {
    QDialog dialog;
    const DialogTemplate& tpl = MainDialogTemplate(Language::French);
    const BuiltDialog built = BuildDialog(dialog, tpl, QIcon());
    ASSERT_EQ(built.inOrder.size(), tpl.controls.size());
    const QFont font = DialogFont(tpl);
    EXPECT_EQ(dialog.size(), DialogUnitsToPixels(font, 0, 0, 327, 207).size());
    EXPECT_EQ(built.Get<QWidget>(IDC_PASSES)->geometry(), DialogUnitsToPixels(font, 165, 160, 60, 15));
    EXPECT_EQ(built.defaultButton, built.Get<QPushButton>(IDCANCEL));
    EXPECT_TRUE(built.defaultButton->isDefault());
    // Tab order follows the template: Quitter, folder, files, A propos, passes.
    QWidget* w = built.Get<QWidget>(IDCANCEL);
    // The focus chain is a ring that can also link widgets Tab does not stop at, so the walk
    // passes over those without StrongFocus before it compares.
    for (int id : {IDC_SELECT_FOLDER, IDC_SELECT_FILES, IDC_ABOUT, IDC_PASSES}) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() != Qt::StrongFocus) w = w->nextInFocusChain();
        EXPECT_EQ(w, built.Get<QWidget>(id)) << id;
    }
    EXPECT_EQ(built.Get<QWidget>(IDC_SELECT_FILES)->objectName(), "control_1001");
}

TEST(DialogBuilder, DialogUnitsScaleWithTheFont) {
    QFont font = DialogFont(MainDialogTemplate(Language::English));
    const QRect r = DialogUnitsToPixels(font, 4, 8, 40, 80);
    EXPECT_GT(r.x(), 2);
    EXPECT_EQ(r.width(), 10 * r.x());
    // The slack is for rounding: y off by half a pixel is off by 5 after the multiplication, as
    // when 14.5 becomes 15 and 145 is compared with 150.
    EXPECT_NEAR(r.height(), 10 * r.y(), 5);
}

// Right to left (-reverse) every control's place mirrors in its window, in
// every template and both languages: the same size and height, the distance
// from the right edge what it was from the left.
TEST(DialogBuilder, RightToLeftMirrorsEveryControlsPlace) {
    for (const Language language : {Language::English, Language::French})
        for (const DialogTemplate* tpl :
             {&MainDialogTemplate(language), &AboutDialogTemplate(language), &ProgressDialogTemplate(language)}) {
            QDialog leftToRight, rightToLeft;
            rightToLeft.setLayoutDirection(Qt::RightToLeft);
            const BuiltDialog ltr = BuildDialog(leftToRight, *tpl, QIcon());
            const BuiltDialog rtl = BuildDialog(rightToLeft, *tpl, QIcon());
            ASSERT_EQ(ltr.inOrder.size(), rtl.inOrder.size());
            const int width = leftToRight.width();
            ASSERT_EQ(rightToLeft.width(), width);
            for (std::size_t i = 0; i < ltr.inOrder.size(); ++i) {
                const QRect a = ltr.inOrder[i]->geometry(), b = rtl.inOrder[i]->geometry();
                EXPECT_EQ(b.size(), a.size()) << tpl->id << " control " << i;
                EXPECT_EQ(b.y(), a.y()) << tpl->id << " control " << i;
                // In a window 300 wide, a control 50 wide at x 20 must move to x 230, since 300 -
                // 230 - 50 = 20.
                EXPECT_EQ(width - b.x() - b.width(), a.x()) << tpl->id << " control " << i;
            }
        }
}

}  // namespace
}  // namespace purgix
