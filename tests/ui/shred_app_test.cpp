#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "res/resource_ids.h"
#include "ui/shred_app.h"
#include "ui/shred_dlg.h"
#include "support/modal_windows.h"

namespace purgix {
namespace {

TEST(ShredApp, RunsTheMainWindowModallyAsTheApplicationsMainWindow) {
    auto env = test::French();
    QWidget* recorded = nullptr;
    bool modal = false;
    QString caption;
    test::WhenModalShows([&](QWidget* window) {
        recorded = ApplicationMainWindow();
        modal = window && window == recorded && window->isModal();
        caption = window ? window->windowTitle() : QString();
        if (auto* dlg = qobject_cast<CShredDlg*>(window))
            dlg->findChild<QPushButton*>(ControlName(IDCANCEL))->click();
    });
    EXPECT_FALSE(CShredApp().InitInstance());
    EXPECT_NE(recorded, nullptr);
    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, QString::fromUtf8("Purgix par les développeurs de Purgix"));
    EXPECT_EQ(ApplicationMainWindow(), nullptr) << "the window is gone";
}

}  // namespace
}  // namespace purgix
