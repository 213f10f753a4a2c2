// Message boxes drawn in the dialogs' face, and the box with a check box,
// shown for real and answered from the test queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/dialog_builder.h"
#include "platform/held_keys.h"
#include "platform/message_box.h"
#include "res/dialog_template.h"
#include "support/modal_windows.h"
#include "support/scoped_environment.h"

namespace purgix {
namespace {

// A shown box draws its text and buttons in the dialogs' face and size.
TEST(MessageBox, DrawsInTheDialogsFont) {
    for (const bool french : {false, true}) {
        auto language = french ? test::French() : test::English();
        const QFontInfo wanted(DialogFont(MainDialogTemplate(InterfaceLanguage())));
        QString textFamily, buttonFamily;
        int textPixels = 0;
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            const QLabel* text = box->findChild<QLabel*>(QStringLiteral("message_box_text"));
            ASSERT_NE(text, nullptr);
            textFamily = QFontInfo(text->font()).family();
            textPixels = QFontInfo(text->font()).pixelSize();
            buttonFamily = QFontInfo(box->button(QMessageBox::Ok)->font()).family();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Impossible to open : x !"), MessageButtons::Ok),
                  MessageAnswer::Ok);
        EXPECT_EQ(textFamily, wanted.family());
        EXPECT_EQ(buttonFamily, wanted.family());
        EXPECT_EQ(textPixels, wanted.pixelSize());
    }
}

// A key sent to the box's focused control, as the X server's key would come.
void SendKey(QEvent::Type type, int key, bool autoRepeat) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeModalWidget();
    if (type == QEvent::KeyRelease && !target) return;  // the press closed the box
    ASSERT_NE(target, nullptr);
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

void Press(int key, bool autoRepeat) {
    SendKey(QEvent::KeyPress, key, autoRepeat);
    SendKey(QEvent::KeyRelease, key, autoRepeat);
}

QMessageBox* OpenBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Runs `act` once the box shows and has the keyboard; one that stays stuck
// is answered after a while, so that the suite cannot hang.
void WhenTheBoxShows(std::function<void()> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, act] {
        QMessageBox* box = OpenBox();
        if (!box || !box->isVisible() || !QApplication::focusWidget()) return;
        poll->deleteLater();
        poll->stop();
        act();
    });
    poll->start(5);
    QTimer::singleShot(5000, qApp, [] {
        if (QMessageBox* box = OpenBox()) box->done(QMessageBox::Ok);
    });
}

// A key already held down when a box shows repeats into it: the repeats
// are not its answer, a fresh press is. With the settle time, even a fresh
// press right as it shows is not; one after it is.
TEST(MessageBox, HeldKeysAndEarlyKeysAreNotAnswers) {
    const auto language = test::English();
    for (const int key : {int{Qt::Key_Return}, int{Qt::Key_Enter}, int{Qt::Key_Space}, int{Qt::Key_Escape}}) {
        bool openAfterRepeats = false;
        WhenTheBoxShows([&] {
            for (int i = 0; i < 5; ++i) Press(key, true);
            openAfterRepeats = OpenBox() != nullptr;
            Press(Qt::Key_Escape, false);
        });
        const MessageAnswer answer =
            ShowMessageBox(nullptr, QStringLiteral("3 files to delete !"), MessageButtons::OkCancel);
        EXPECT_TRUE(openAfterRepeats) << key;
        EXPECT_EQ(answer, MessageAnswer::Cancel) << key << ": the fresh Escape answers";
    }

    bool openAfterEarlyKey = false;
    QElapsedTimer shown;
    qint64 answeredAfter = 0;
    WhenTheBoxShows([&] {
        shown.start();
        Press(Qt::Key_Escape, false);
        openAfterEarlyKey = OpenBox() != nullptr;
        QTimer::singleShot(static_cast<int>(kKeySettleTime.count()) + 100, qApp, [&] {
            answeredAfter = shown.elapsed();
            Press(Qt::Key_Escape, false);
        });
    });
    const MessageAnswer answer = ShowMessageBoxWithDetails(nullptr, QStringLiteral("Do you realy want to stop ?"),
                                                           MessageButtons::YesNo, {}, BoxKeys::SettleFirst);
    EXPECT_TRUE(openAfterEarlyKey) << "a key right as the box shows is not its answer";
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_GE(answeredAfter, kKeySettleTime.count());
}

class CheckBoxMessage : public testing::Test {
protected:
    void TearDown() override { ClearMessageBoxScript(); }
};

TEST_F(CheckBoxMessage, ShowsTheCheckBoxAndReturnsItsStateWithTheButton) {
    struct Case {
        bool tick;
        QMessageBox::StandardButton button;
        MessageAnswer answer;
    };
    for (const Case c :
         {Case{true, QMessageBox::Ok, MessageAnswer::Ok}, Case{true, QMessageBox::Cancel, MessageAnswer::Cancel},
          Case{false, QMessageBox::Ok, MessageAnswer::Ok}}) {
        SCOPED_TRACE(c.tick);
        QString text, checkText;
        bool uncheckedAtFirst = false;
        test::WhenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->checkBox(), nullptr);
            text = box->text();
            checkText = box->checkBox()->text();
            uncheckedAtFirst = !box->checkBox()->isChecked();
            if (c.tick) box->checkBox()->click();
            box->button(c.button)->click();
        });
        const CheckedAnswer answer =
            ShowMessageBoxWithCheckBox(nullptr, "Flash ?", MessageButtons::OkCancel, "Never again");
        EXPECT_EQ(answer.answer, c.answer);
        EXPECT_EQ(answer.checked, c.tick);
        EXPECT_EQ(text, "Flash ?");
        EXPECT_EQ(checkText, "Never again");
        EXPECT_TRUE(uncheckedAtFirst);
    }
}

TEST_F(CheckBoxMessage, PlainBoxHasNoCheckBox) {
    bool hadCheckBox = true;
    test::WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        hadCheckBox = box->checkBox() != nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Plain", MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_FALSE(hadCheckBox);
}

// Queued answers record each box; queued states tick the boxes in turn, and
// a box with no state left is unticked.
TEST_F(CheckBoxMessage, QueuedAnswersAndStatesAnswerWithoutShowing) {
    QueueMessageBoxAnswers({MessageAnswer::Cancel, MessageAnswer::Ok, MessageAnswer::Ok});
    QueueCheckBoxStates({true});
    const CheckedAnswer first = ShowMessageBoxWithCheckBox(nullptr, "one", MessageButtons::OkCancel, "x");
    EXPECT_EQ(ShowMessageBox(nullptr, "two", MessageButtons::Ok), MessageAnswer::Ok);
    const CheckedAnswer third = ShowMessageBoxWithCheckBox(nullptr, "three", MessageButtons::OkCancel, "x");
    EXPECT_EQ(first.answer, MessageAnswer::Cancel);
    EXPECT_TRUE(first.checked);
    EXPECT_EQ(third.answer, MessageAnswer::Ok);
    EXPECT_FALSE(third.checked);
    ASSERT_EQ(ShownMessages().size(), 3u);
    EXPECT_EQ(ShownMessages()[0].text, "one");
    EXPECT_EQ(ShownMessages()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ShownMessages()[2].text, "three");
}

}  // namespace
}  // namespace purgix
