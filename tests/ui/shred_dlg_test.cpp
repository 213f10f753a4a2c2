#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>

#include "support/pass_count_cases.h"
#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "platform/message_box.h"
#include "res/catalogue.h"
#include "res/resource_ids.h"
#include "ui/shred_dlg.h"
#include "ui/system_menu.h"
#include "support/modal_windows.h"

namespace purgix {
namespace {

using test::WhenModalShows;

// A main window shown and active, recorded as the application's main window.
class MainWindowButtons : public testing::Test {
protected:
    // Shown: the window as it stands open; not shown: for DoModal.
    void Open(bool show = true) {
        dlg = std::make_unique<CShredDlg>();
        SetApplicationMainWindow(dlg.get());
        if (!show) return;
        dlg->show();
        dlg->activateWindow();
        // The ASSERT_ macros leave a function with a bare return, so this helper has to stay void.
        // QApplication reports a focus widget for the active window, hence the wait before a test
        // looks at it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    void TearDown() override {
        SetApplicationMainWindow(nullptr);
        ClearMessageBoxScript();
    }

    template <class T>
    T* Control(int id) const {
        return dlg->findChild<T*>(ControlName(id));
    }
    QLineEdit* Passes() const { return Control<QLineEdit>(IDC_PASSES); }

    // Declared ahead of dlg, so it is set up before a window can be built and destroyed after the
    // window has gone. Tests that need another language nest their own locale inside it.
    test::ScopedLocale language = test::English();
    std::unique_ptr<CShredDlg> dlg;
};

TEST_F(MainWindowButtons, StartsWithTenPassesAndTheFocusOnQuit) {
    Open();
    EXPECT_EQ(dlg->m_nPasses, 10u);
    EXPECT_EQ(Passes()->text(), "10");
    EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>(IDCANCEL));
    EXPECT_TRUE(Control<QPushButton>(IDCANCEL)->isDefault());
}

TEST_F(MainWindowButtons, EnterAndEscapeEndTheWindow) {
    struct Case {
        int focusId;
        Qt::Key key;
    };
    for (const Case c :
         {Case{IDCANCEL, Qt::Key_Return}, Case{IDCANCEL, Qt::Key_Escape}, Case{IDC_PASSES, Qt::Key_Return},
          Case{IDC_PASSES, Qt::Key_Enter}, Case{IDC_PASSES, Qt::Key_Escape}}) {
        Open(false);
        QWidget* focus = dlg->findChild<QWidget*>(ControlName(c.focusId));
        focus->setFocus();
        WhenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal, dlg.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
            EXPECT_EQ(QApplication::focusWidget(), focus);
            QTest::keyClick(focus, c.key);
            if (dlg->isVisible()) dlg->done(-1);  // the key did not end it
        });
        EXPECT_EQ(dlg->DoModal(), QDialog::Rejected) << c.focusId << " " << c.key;
        EXPECT_FALSE(dlg->isVisible());
    }
}

TEST_F(MainWindowButtons, EnterOnAnotherButtonPressesThatButton) {
    Open();
    Control<QPushButton>(IDC_ABOUT)->setFocus();
    QString shown;
    WhenModalShows([&](QWidget* modal) {
        shown = modal ? modal->objectName() : QString();
        if (modal) modal->close();
    });
    QTest::keyClick(Control<QPushButton>(IDC_ABOUT), Qt::Key_Return);
    EXPECT_EQ(shown, "about_dialog");
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(MainWindowButtons, ReadsTheBoxByTheRuleAndRefusesInFrench) {
    Open();
    const QString refusal = QString::fromUtf8("Veuillez entrer un entier positif.");
    for (const test::PassCountCase& c : test::PassCountCases()) {
        ClearMessageBoxScript();
        QueueMessageBoxAnswers({MessageAnswer::Ok});
        dlg->m_nPasses = 4242;
        Control<QPushButton>(IDCANCEL)->setFocus();
        Passes()->setText(ToQt(c.text));
        const bool read = dlg->UpdateData(true);
        const std::string shown = '"' + c.text + '"';
        EXPECT_EQ(read, c.value.has_value()) << shown;
        if (c.value) {
            EXPECT_EQ(dlg->m_nPasses, *c.value) << shown;
            EXPECT_TRUE(ShownMessages().empty()) << shown;
        } else {
            EXPECT_EQ(dlg->m_nPasses, 4242u) << shown;
            ASSERT_EQ(ShownMessages().size(), 1u) << shown;
            EXPECT_EQ(ShownMessages()[0].text, refusal.toStdString());
            EXPECT_EQ(ShownMessages()[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(QApplication::focusWidget(), Passes()) << shown;
            EXPECT_EQ(Passes()->selectedText(), Passes()->text()) << shown;
        }
        EXPECT_EQ(Passes()->text(), ToQt(c.text)) << "the box keeps what was typed";
    }
}

TEST_F(MainWindowButtons, RefusalIsFrenchUnderEitherLanguageAndShownOverTheWindow) {
    for (auto env : {test::English, test::French}) {
        auto scoped = env();
        Open();
        Passes()->setText("douze");
        QString text, caption;
        QWidget* owner = nullptr;
        WhenModalShows([&](QWidget* modal) {
            ASSERT_NE(modal, nullptr);
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            caption = box->windowTitle();
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_FALSE(dlg->UpdateData(true));
        EXPECT_EQ(text, QString::fromUtf8("Veuillez entrer un entier positif."));
        EXPECT_EQ(caption, MessageBoxCaption());
        EXPECT_EQ(owner, dlg.get());
        // The box has the window's focus, which it gets back as the window
        // becomes active again.
        EXPECT_EQ(dlg->focusWidget(), Passes());
        EXPECT_EQ(Passes()->selectedText(), "douze");
    }
}

TEST_F(MainWindowButtons, PassCountIsNeverWrittenBackIntoTheBox) {
    Open();
    Passes()->setText("3");
    QSignalSpy edits(Passes(), &QLineEdit::textChanged);
    // Each handler reads the box first; the choosers are then cancelled,
    // which ends the handler without a message.
    test::WhenModalShows([](QWidget* chooser) {
        ASSERT_TRUE(chooser);
        QMetaObject::invokeMethod(chooser, "reject");
    });
    dlg->OnSelectFiles();
    EXPECT_EQ(dlg->m_nPasses, 3u);
    dlg->m_nPasses = 10;  // as a job raises it
    test::WhenModalShows([](QWidget* chooser) {
        ASSERT_TRUE(chooser);
        QMetaObject::invokeMethod(chooser, "reject");
    });
    dlg->OnSelectFolder();
    EXPECT_EQ(dlg->m_nPasses, 3u) << "each job reads the box afresh";
    dlg->m_nPasses = 10;
    QCoreApplication::processEvents();
    EXPECT_EQ(Passes()->text(), "3");
    EXPECT_EQ(edits.count(), 0);
}

TEST_F(MainWindowButtons, WritingTheMemberReplacesTheTextOnlyWhenItDiffers) {
    Open();
    QSignalSpy edits(Passes(), &QLineEdit::textChanged);
    Passes()->setCursorPosition(1);  // replacing the text would move the caret
    EXPECT_TRUE(dlg->UpdateData(false));
    EXPECT_EQ(edits.count(), 0) << "10 is shown already";
    EXPECT_EQ(Passes()->cursorPosition(), 1);
    dlg->m_nPasses = 4294967295u;
    EXPECT_TRUE(dlg->UpdateData(false));
    EXPECT_EQ(Passes()->text(), "4294967295");
    EXPECT_EQ(edits.count(), 1);
}

TEST_F(MainWindowButtons, ExplanationInItsSerifFontCentredAndReadOnly) {
    Open();
    auto* box = Control<QTextEdit>(IDC_EXPLANATION);
    ASSERT_NE(box, nullptr);
    QString expected = ToQt(LoadString(IDS_EXPLANATION));
    expected.replace("\r\n", "\n");
    EXPECT_EQ(box->toPlainText(), expected);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_NE(box->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << "no tab stop";
    EXPECT_EQ(QFontInfo(box->font()).family(), "Liberation Serif");
    const QFontMetrics metrics(box->font());
    EXPECT_LE(metrics.ascent() + metrics.descent(), 16);
    EXPECT_GE(metrics.ascent() + metrics.descent(), 15);
    int blocks = 0;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next(), ++blocks)
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << blocks;
    EXPECT_EQ(blocks, 7);
}

TEST_F(MainWindowButtons, WindowIconHasBothSizes) {
    Open();
    const QList<QSize> sizes = dlg->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    int icons = 0;
    for (QLabel* label : dlg->findChildren<QLabel*>())
        if (!label->pixmap().isNull()) ++icons;
    EXPECT_EQ(icons, 1);
}

// The tab stops from Quit on, as the ids of their controls.
std::vector<int> TabOrder(CShredDlg& dlg) {
    std::vector<int> ids;
    QWidget* quit = dlg.findChild<QWidget*>(ControlName(IDCANCEL));
    // The focus chain is a ring that also holds widgets Tab cannot reach, which the policy test
    // filters out. The do-while puts Quit first and stops on coming back to it; the size limit is
    // a second way out.
    QWidget* w = quit;
    do {
        // Object names carry the id after an eight-character prefix, so mid(8) leaves the digits;
        // a name without a number there would come out as 0.
        if (w->focusPolicy() & Qt::TabFocus) ids.push_back(w->objectName().mid(8).toInt());
        w = w->nextInFocusChain();
    } while (w != quit && ids.size() < 20);
    return ids;
}

TEST_F(MainWindowButtons, LanguageFromTheEnvironmentChoosesTextsAndTabOrder) {
    const std::vector<int> english = {IDCANCEL, IDC_ABOUT, IDC_SELECT_FILES, IDC_SELECT_FOLDER, IDC_PASSES};
    const std::vector<int> french = {IDCANCEL, IDC_SELECT_FOLDER, IDC_SELECT_FILES, IDC_ABOUT, IDC_PASSES};
    struct Case {
        std::map<std::string, std::string> env;
        const char* quit;
        const char* about;
        const char* menu;
        std::vector<int> tabs;
    };
    const Case cases[] = {
        {{{"LANG", "en_US.UTF-8"}}, "Quit", "About...", "&About Purgix...", english},
        {{{"LANG", "fr_FR.UTF-8"}}, "Quitter", "A propos de...", "&A propos de Purgix...", french},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:en"}},
         "Quitter",
         "A propos de...",
         "&A propos de Purgix...",
         french},
        {{{"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, "Quit", "About...", "&About Purgix...", english},
        // German takes the English layout, and its own words
        {{{"LANG", "de_DE.UTF-8"}}, "Beenden", "Info...", "Ü&ber Purgix...", english},
        {{{"LANG", "it_IT.UTF-8"}, {"LANGUAGE", "it:de"}}, "Beenden", "Info...", "Ü&ber Purgix...", english},
        {{{"LANG", "it_IT.UTF-8"}}, "Quit", "About...", "&About Purgix...", english},
    };
    for (const Case& c : cases) {
        test::ScopedLocale env(c.env);
        CShredDlg window;
        EXPECT_EQ(window.findChild<QPushButton*>(ControlName(IDCANCEL))->text(), c.quit);
        EXPECT_EQ(window.findChild<QPushButton*>(ControlName(IDC_ABOUT))->text(), c.about);
        ASSERT_EQ(window.SystemMenu()->actions().size(), 6);
        EXPECT_EQ(window.SystemMenu()->actions()[1]->text(), c.menu);
        EXPECT_EQ(window.SystemMenu()->actions()[3]->text(), QString::fromStdString(LoadString(IDS_MENU_TRASH)));
        EXPECT_EQ(window.SystemMenu()->actions()[5]->text(), QString::fromStdString(LoadString(IDS_MENU_FREE_SPACE)));
        EXPECT_EQ(TabOrder(window), c.tabs) << c.quit;
    }
}

// Opens the About box by `open` and reports what was shown, closing it.
struct AboutSeen {
    bool shown = false;
    QWidget* owner = nullptr;
    bool ownerBlocked = false;
};

AboutSeen RunAbout(CShredDlg& dlg, const std::function<void()>& open) {
    AboutSeen seen;
    WhenModalShows([&](QWidget* modal) {
        // The callback is also run when nothing modal is up, then with null; such a call leaves
        // the defaults, which say that no About box was seen.
        if (!modal || modal->objectName() != "about_dialog") return;
        seen.shown = modal->isVisible() && modal->isModal();
        seen.owner = modal->parentWidget();
        seen.ownerBlocked = dlg.testAttribute(Qt::WA_Disabled) || QApplication::activeModalWidget() != &dlg;
        modal->findChild<QPushButton*>(ControlName(IDOK))->click();
    });
    open();
    QCoreApplication::processEvents();  // runs the check when nothing was opened
    return seen;
}

TEST_F(MainWindowButtons, AboutButtonOpensTheModalAboutBox) {
    Open();
    const AboutSeen seen = RunAbout(*dlg, [&] { Control<QPushButton>(IDC_ABOUT)->click(); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, dlg.get());
    EXPECT_TRUE(seen.ownerBlocked);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(MainWindowButtons, SystemCommandsOfTheAboutEntryOpenTheAboutBox) {
    Open();
    for (unsigned code : {0x0010u, 0x0011u, 0x0018u, 0x001Fu})
        EXPECT_TRUE(RunAbout(*dlg, [&] { dlg->OnSysCommand(code); }).shown) << code;
    for (unsigned code : {0x0000u, 0x000Fu, 0x0020u, 0x0110u, 0xF060u})
        EXPECT_FALSE(RunAbout(*dlg, [&] { dlg->OnSysCommand(code); }).shown) << code;
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(MainWindowButtons, ContextMenuHoldsTheAboutEntryWhichOpensTheAboutBox) {
    Open();
    QStringList entries;
    AboutSeen seen;
    WhenModalShows([&](QWidget*) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QAction* about = menu->actions().value(1);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->data().toUInt(), IDM_SYS_ABOUT);
        // The About box comes up inside the key press that picks the entry.
        WhenModalShows([&](QWidget* modal) {
            if (!modal || modal->objectName() != "about_dialog") return;
            seen.shown = true;
            seen.owner = modal->parentWidget();
            modal->close();
        });
        menu->setActiveAction(about);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QWidget* quit = Control<QWidget>(IDCANCEL);
    QContextMenuEvent click(QContextMenuEvent::Mouse, quit->rect().center(), quit->mapToGlobal(quit->rect().center()));
    QApplication::sendEvent(quit, &click);
    EXPECT_EQ(entries,
              QStringList({"-", "&About Purgix...", "-", "Shred the &trash...", "-", "Wipe the &free space..."}));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, dlg.get());
    EXPECT_TRUE(dlg->isVisible());
}

// Runs `ask` and returns the popup it brought up (closed again), if any.
QWidget* PopupFrom(const std::function<void()>& ask) {
    // The result is for comparing addresses; a closed menu may already be deleted, so it must not
    // be dereferenced.
    QWidget* popup = nullptr;
    // A zero interval fires whenever an event loop is idle, including the nested loop of a menu
    // that blocks inside ask(), where the code after ask() could not yet run.
    QTimer closer;  // closes the menu as soon as one is up, wherever it runs
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* up = QApplication::activePopupWidget()) {
            popup = up;
            up->close();
        }
    });
    closer.start();
    ask();
    if (QWidget* up = QApplication::activePopupWidget()) {  // a menu that does not block
        popup = up;
        up->close();
    }
    QCoreApplication::processEvents();
    return popup;
}

TEST_F(MainWindowButtons, KeyboardOpensTheContextMenu) {
    Open();
    // In the pass-count box Shift+F10 brings the box's own edit menu.
    Passes()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Passes());
    QWidget* popup = PopupFrom([&] { QTest::keyClick(dlg->windowHandle(), Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_NE(popup, nullptr);
    EXPECT_NE(popup, dlg->SystemMenu());

    // On a push button it brings the window's menu. (The offscreen platform
    // does not give the window back its activation when a menu closes.)
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    Control<QPushButton>(IDCANCEL)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Control<QPushButton>(IDCANCEL));
    EXPECT_EQ(PopupFrom([&] { QTest::keyClick(dlg->windowHandle(), Qt::Key_F10, Qt::ShiftModifier); }),
              dlg->SystemMenu());
    // The Menu key: the desktop's platform turns it into a keyboard request
    // to the focused control, which a push button leaves to the window.
    EXPECT_EQ(PopupFrom([&] {
                  QWidget* quit = Control<QWidget>(IDCANCEL);
                  QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(4, 4), quit->mapToGlobal(QPoint(4, 4)));
                  QApplication::sendEvent(quit, &request);
              }),
              dlg->SystemMenu());
}

TEST_F(MainWindowButtons, EndRequestTakesEffectWhenTheHandlerReturns) {
    Open(false);
    bool visibleInside = false;
    WhenModalShows([&](QWidget*) {
        dlg->RunHandler([&] {
            dlg->RunHandler([&] { dlg->RequestEnd(); });  // from deep inside a job
            visibleInside = dlg->isVisible();
        });
        if (dlg->isVisible()) dlg->done(-1);  // the request was lost
    });
    EXPECT_EQ(dlg->DoModal(), QDialog::Rejected);
    EXPECT_TRUE(visibleInside);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowButtons, EndRequestOutsideAHandlerEndsAtOnce) {
    Open();
    dlg->RequestEnd();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(MainWindowButtons, WaitCursorNestsAndAnUnmatchedEndLeavesOthersAlone) {
    Open();
    dlg->BeginWaitCursor();
    dlg->BeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    dlg->EndWaitCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    dlg->EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QApplication::setOverrideCursor(Qt::CrossCursor);
    dlg->EndWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();

    dlg->BeginWaitCursor();
    dlg.reset();  // a window that goes away takes its wait cursor with it
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowButtons, HostMessagesAreTheWindowsMessageBoxes) {
    Open();
    QString text;
    QWidget* owner = nullptr;
    WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        owner = box->parentWidget();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dlg->ShowMessage("Arrêter ?", MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_EQ(text, QString::fromUtf8("Arrêter ?"));
    EXPECT_EQ(owner, dlg.get());
}

TEST_F(MainWindowButtons, F1ShowsTheExplanationAndTheAboutText) {
    Open();
    QString text;
    WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    EXPECT_TRUE(text.startsWith("This program will let you erase definitively")) << text.toStdString();
    EXPECT_TRUE(text.contains("Purgix version 2.1"));
    EXPECT_TRUE(text.contains("provided as is"));
}

}  // namespace
}  // namespace purgix

namespace purgix {
namespace {

TEST(SystemMenuEntry, SeparatorAndEntryOnlyWithAText) {
    QMenu menu;
    std::vector<unsigned> issued;
    AppendSystemMenuEntry(menu, QString(), IDM_SYS_ABOUT, [&](unsigned code) { issued.push_back(code); });
    EXPECT_TRUE(menu.actions().isEmpty()) << "not even the separator";
    AppendSystemMenuEntry(menu, "&About Purgix...", IDM_SYS_ABOUT, [&](unsigned code) { issued.push_back(code); });
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions()[0]->isSeparator());
    // Triggering the action calls the callback with the id given at creation. The vector must hold
    // that one code, so a repeated call fails as well as a missing one.
    menu.actions()[1]->trigger();
    EXPECT_EQ(issued, std::vector<unsigned>{IDM_SYS_ABOUT});
}

}  // namespace
}  // namespace purgix
