#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/dialog_builder.h"
#include "platform/message_box.h"
#include "res/dialog_template.h"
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
            const QLabel* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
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

}  // namespace
}  // namespace purgix
