#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "ui/about_dlg.h"
#include "support/modal_windows.h"

namespace purgix {
namespace {

// The texts of a window's labels, in template order.
QStringList LabelTexts(const QWidget& window) {
    QStringList texts;
    // Labels without text are left out, so index 0 is the first label that says something,
    // whatever pictures stand before it.
    for (QLabel* label : window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->text().isEmpty()) texts << label->text();
    return texts;
}

TEST(AboutBox, TextsInEachLanguage) {
    struct Case {
        test::ScopedLocale (*language)();
        const char* caption;
        const char* credit;
        int height;  // dialog units
    };
    // The cases hold functions, not locale objects, so each locale is set up when its turn comes
    // and ends with that turn.
    for (const Case& c : {Case{test::English, "About Purgix", "by the Purgix developers", 191},
                          Case{test::French, "A propos de Purgix", "par les développeurs de Purgix", 196}}) {
        auto env = c.language();
        CAboutDlg about;
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.caption));
        const QStringList texts = LabelTexts(about);
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[0], QString::fromUtf8(c.credit));
        EXPECT_EQ(texts[1], "Purgix version 2.1");
        auto* ok = about.findChild<QPushButton*>(ControlName(IDOK));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(ok->isDefault());
        const QFont font = DialogFont(AboutDialogTemplate(InterfaceLanguage()));
        // The expected size is worked out in the font of the current language's template, since
        // dialog units scale with the font.
        EXPECT_EQ(about.size(), DialogUnitsToPixels(font, 0, 0, 217, c.height).size());
    }
}

TEST(AboutBox, BothLanguagesHaveTheSameElevenControlsInTheSameOrder) {
    const DialogTemplate& en = AboutDialogTemplate(Language::English);
    const DialogTemplate& fr = AboutDialogTemplate(Language::French);
    ASSERT_EQ(en.controls.size(), 11u);
    ASSERT_EQ(fr.controls.size(), 11u);
    int tabStops = 0;
    for (size_t i = 0; i < en.controls.size(); ++i) {
        const ControlTemplate& e = en.controls[i];
        const ControlTemplate& f = fr.controls[i];
        EXPECT_EQ(e.kind, f.kind) << i;
        EXPECT_EQ(e.id, f.id) << i;
        EXPECT_EQ(e.style, f.style) << i;
        // Height is given as 0 on both sides, so position and width must agree while a text may
        // need a taller control in one language.
        EXPECT_EQ(QRect(e.x, e.y, e.width, 0), QRect(f.x, f.y, f.width, 0)) << i;
        if (e.style & kTabStop) ++tabStops;
        // Credit and contact lines name no person, mail box or web address.
        for (const std::string& text : {e.text, f.text})
            for (const char* banned : {"@", "http", "www."}) EXPECT_EQ(text.find(banned), std::string::npos) << text;
    }
    EXPECT_EQ(tabStops, 1) << "OK is the only tab stop";
}

TEST(AboutBox, OwnedByTheMainWindowAndEndedByOkOrEscape) {
    auto env = test::English();
    QDialog mainWindow;
    SetApplicationMainWindow(&mainWindow);
    // The unary plus turns each lambda into a plain function pointer; two lambdas have different
    // types and could not share one list.
    for (auto end : {+[](QDialog& box) { box.findChild<QPushButton*>(ControlName(IDOK))->click(); },
                     +[](QDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); }}) {
        CAboutDlg about;
        EXPECT_EQ(about.parentWidget(), &mainWindow);
        bool shownModal = false;
        // Set up before DoModal, which does not return until the box has ended.
        test::WhenModalShows([&](QWidget* modal) {
            shownModal = modal == &about;
            end(about);
            // Ending with -1 keeps a failed click or key from hanging the test, and the result
            // check below then reports it.
            if (about.isVisible()) about.done(-1);  // it did not end
        });
        about.DoModal();
        EXPECT_TRUE(shownModal);
        EXPECT_NE(about.result(), -1);
        EXPECT_FALSE(about.isVisible());
    }
    // `mainWindow` lives on this test's stack, so the application must let go of it before it is
    // destroyed.
    SetApplicationMainWindow(nullptr);
}

}  // namespace
}  // namespace purgix
