// What a screen reader finds in the main window and the About box: every
// control has a name (but for decoration) and a role that fits it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "platform/dialog_builder.h"
#include "platform/folder_browser_dialog.h"
#include "platform/message_box.h"
#include "res/language.h"
#include "res/resource_ids.h"
#include "support/scoped_environment.h"
#include "ui/about_dlg.h"
#include "ui/shred_dlg.h"
#include "ui/shred_progress_dlg.h"

namespace purgix {
namespace {

bool French() { return InterfaceLanguage() == Language::French; }

// Every control of `window` (its shown direct child widgets) has a role other
// than the catch-all ones and, but for an untitled frame drawn round others,
// a non-empty name; a picture is a graphic with a name.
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
            EXPECT_EQ(name, French() ? "Icône de Purgix" : "Purgix icon") << control->objectName().toStdString();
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

// A screen reader reads the texts of the About box in the order they stand
// on the screen, top to bottom, whatever the order of its template.
TEST_P(AccessibleNames, AboutBoxReadsAsItStands) {
    CAboutDlg about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&about);
    std::vector<int> tops;
    QStringList read;
    for (int i = 0; i < a->childCount(); ++i) {
        QAccessibleInterface* child = a->child(i);
        EXPECT_EQ(a->indexOfChild(child), i);
        if (child->role() != QAccessible::StaticText) continue;
        tops.push_back(child->rect().top());
        read << child->text(QAccessible::Name).left(24);
    }
    EXPECT_EQ(tops.size(), 8u);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << read.join(" | ").toStdString();
}

// Every message box's warning icon is named.
TEST_P(AccessibleNames, MessageBoxIcon) {
    QString iconName;
    QAccessible::Role iconRole = QAccessible::NoRole;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        ASSERT_NE(icon, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(icon);
        iconName = a->text(QAccessible::Name);
        iconRole = a->role();
        QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    });
    ShowMessageBox(nullptr, QStringLiteral("Impossible to find : /tmp/a !"), MessageButtons::Ok);
    EXPECT_EQ(iconRole, QAccessible::Graphic);
    EXPECT_EQ(iconName, French() ? "Avertissement" : "Warning");
}

// The progress window: the bar is named, and its value is the percentage
// the label shows.
TEST_P(AccessibleNames, ProgressWindow) {
    CShredProgressDlg progress;
    ASSERT_TRUE(progress.Create(nullptr));
    progress.m_strPassLine = "Process N 1";
    progress.m_strFileLine = "File : /d/a";
    progress.UpdateData(false);
    ExpectEveryControlNamed(progress);
    auto* bar = progress.findChild<QProgressBar*>(ControlName(IDC_BAR));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
    EXPECT_EQ(a->role(), QAccessible::ProgressBar);
    EXPECT_EQ(a->text(QAccessible::Name), GetParam() ? "Progression" : "Progress");
    progress.SetBarRange(0, 3);
    progress.SetBarStep(1);
    progress.StepBar();
    EXPECT_EQ(a->text(QAccessible::Value), "33%");
    ASSERT_NE(a->valueInterface(), nullptr);
    EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 33);
    EXPECT_EQ(a->valueInterface()->maximumValue().toInt(), 100);
    progress.StepBar();
    progress.StepBar();
    EXPECT_EQ(a->text(QAccessible::Value), "100%");
    progress.DestroyWindow();
}

// The folder browser: the tree is named, and the status line reads as a
// label whose name is its whole text, however it is shortened on screen.
TEST_P(AccessibleNames, FolderBrowser) {
    BrowseInfo info;
    info.ulFlags = BIF_STATUSTEXT;
    FolderBrowser browser(info, nullptr);
    const std::string status = "/home/ann/" + std::string(300, 'x') + "/end";
    browser.SetStatusText(status);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(browser.Tree());
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    EXPECT_EQ(tree->text(QAccessible::Name), GetParam() ? "Dossiers" : "Folders");
    // Its one column is named, though its header is hidden.
    QStringList headers;
    for (int i = 0; i < tree->childCount(); ++i)
        if (tree->child(i)->role() == QAccessible::ColumnHeader) headers << tree->child(i)->text(QAccessible::Name);
    EXPECT_EQ(headers, QStringList{GetParam() ? "Nom" : "Name"});
    QAccessibleInterface* line =
        QAccessible::queryAccessibleInterface(browser.findChild<QWidget*>(QStringLiteral("browser_status")));
    EXPECT_EQ(line->role(), QAccessible::StaticText);
    EXPECT_EQ(line->text(QAccessible::Name), QString::fromStdString(status));
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNames, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "French" : "English"; });

}  // namespace
}  // namespace purgix
