#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "res/catalogue.h"
#include "res/resource_ids.h"
#include "support/scoped_environment.h"
#include "ui/job_progress_window.h"

namespace purgix {
namespace {

CShredProgressDlg* OpenProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<CShredProgressDlg*>(w); dlg && dlg->isVisible()) return dlg;
    return nullptr;
}

QString LabelText(const QWidget& dlg, int id) { return dlg.findChild<QLabel*>(ControlName(id))->text(); }

class JobProgressWindowTest : public testing::Test {
protected:
    void SetUp() override {
        mainWindow.show();
        SetApplicationMainWindow(&mainWindow);
    }
    void TearDown() override { SetApplicationMainWindow(nullptr); }

    test::ScopedLocale french{Language::French};
    QWidget mainWindow;
};

TEST_F(JobProgressWindowTest, RunsAJobsProgressAndGivesTheMainWindowBack) {
    std::unique_ptr<JobProgress> progress = CreateJobProgressWindow(nullptr);
    ASSERT_NE(progress, nullptr);
    CShredProgressDlg* dlg = OpenProgressWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg, &static_cast<JobProgressWindow&>(*progress).Window());
    EXPECT_EQ(dlg->TitleId(), 104u);
    EXPECT_EQ(dlg->windowTitle(), "Purgix : traitement en cours...");
    EXPECT_FALSE(mainWindow.isEnabled());

    // Two files, two passes, as the job drives it.
    progress->SetBarRange(0, 4);
    progress->SetBarStep(1);
    progress->ShowLines(Format(IDS_STATUS_PASS, {1}), "");
    EXPECT_EQ(LabelText(*dlg, IDC_PASS_LINE), ToQt(Format(IDS_STATUS_PASS, {1})));
    EXPECT_FALSE(progress->TakeStopRequest());
    const std::string fileLine = Format(IDS_STATUS_FILE, {"/home/user/écrit à la main.odt"});
    progress->ShowLines(Format(IDS_STATUS_PASS, {1}), fileLine);
    progress->StepBar();
    EXPECT_EQ(LabelText(*dlg, IDC_FILE_LINE), ToQt(fileLine));
    EXPECT_EQ(LabelText(*dlg, IDC_PERCENT), "25%");
    EXPECT_EQ(dlg->findChild<QProgressBar*>(ControlName(IDC_BAR))->value(), 1);

    QTest::mouseClick(dlg->findChild<QPushButton*>(ControlName(IDCANCEL)), Qt::LeftButton);
    EXPECT_TRUE(progress->TakeStopRequest());
    EXPECT_FALSE(progress->TakeStopRequest());
    progress->DrainMessages();
    EXPECT_TRUE(dlg->isVisible());

    progress.reset();
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(OpenProgressWindow(), nullptr);
}

TEST_F(JobProgressWindowTest, OwnerGivenIsTheOneDisabled) {
    QWidget other;
    other.show();
    std::unique_ptr<JobProgress> progress = CreateJobProgressWindow(&other);
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(mainWindow.isEnabled());
    progress.reset();
    EXPECT_TRUE(other.isEnabled());
}

}  // namespace
}  // namespace purgix
