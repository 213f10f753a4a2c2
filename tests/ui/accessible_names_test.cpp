// What a screen reader finds in the main window and the About box: every
// control has a name (but for decoration) and a role that fits it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/dialog_builder.h"
#include "res/resource_ids.h"
#include "support/scoped_environment.h"
#include "ui/about_dlg.h"
#include "ui/shred_dlg.h"

namespace purgix {
namespace {

// Every control of `window` (its shown direct child widgets) has a role other
// than the catch-all ones and, but for a picture or an untitled frame drawn
// round others, a non-empty name.
void ExpectEveryControlNamed(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int controls = 0;
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible()) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(a, nullptr) << control->objectName().toStdString();
        const QAccessible::Role role = a->role();
        const QString name = a->text(QAccessible::Name);
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* frame = qobject_cast<QGroupBox*>(control);
        if (label && !label->pixmap().isNull()) {
            EXPECT_EQ(role, QAccessible::Graphic) << control->objectName().toStdString();
        } else if (frame && frame->title().isEmpty()) {
            EXPECT_EQ(role, QAccessible::Grouping) << control->objectName().toStdString();
        } else {
            EXPECT_FALSE(name.trimmed().isEmpty()) << control->objectName().toStdString();
        }
        EXPECT_NE(role, QAccessible::NoRole) << control->objectName().toStdString();
        EXPECT_NE(role, QAccessible::Client) << control->objectName().toStdString();
        ++controls;
    }
    EXPECT_GT(controls, 2);
}

class AccessibleNames : public testing::TestWithParam<bool> {
protected:
    test::ScopedLocale language = GetParam() ? test::French() : test::English();
};

TEST_P(AccessibleNames, MainWindowAndAboutBox) {
    CShredDlg main;
    ExpectEveryControlNamed(main);
    auto* passes = main.findChild<QLineEdit*>(ControlName(IDC_PASSES));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(passes);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_EQ(box->text(QAccessible::Name), GetParam() ? QString::fromUtf8("Nombres de passes (minimum 10) :")
                                                       : QStringLiteral("Number of writings (minimum 10) :"));
    QLabel* label = nullptr;
    for (QLabel* l : main.findChildren<QLabel*>())
        if (l->buddy() == passes) label = l;
    ASSERT_NE(label, nullptr) << "the pass-count box is its label's buddy";
    QAccessibleInterface* explanation =
        QAccessible::queryAccessibleInterface(main.findChild<QWidget*>(ControlName(IDC_EXPLANATION)));
    EXPECT_EQ(explanation->text(QAccessible::Name), GetParam() ? "Explication" : "Explanation");

    CAboutDlg about;
    ExpectEveryControlNamed(about);
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNames, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "French" : "English"; });

}  // namespace
}  // namespace purgix
