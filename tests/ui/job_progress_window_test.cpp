#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "ui/job_words.h"
#include "res/resource_ids.h"
#include "support/fake_clock.h"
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

class JobProgressWindowShows : public testing::Test {
protected:
    void SetUp() override {
        mainWindow.show();
        SetApplicationMainWindow(&mainWindow);
    }
    void TearDown() override { SetApplicationMainWindow(nullptr); }

    test::ScopedLocale french{Language::French};
    QWidget mainWindow;
};

using std::chrono::milliseconds;

// Every call reaches the window at once with a paint interval of 0.
TEST_F(JobProgressWindowShows, RunsAJobsProgressAndGivesTheMainWindowBack) {
    std::unique_ptr<JobProgress> progress = CreateJobProgressWindow(nullptr, milliseconds(0));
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
    progress->ShowPosition({1, ""});
    EXPECT_EQ(LabelText(*dlg, IDC_PASS_LINE), "Passe No 1");
    EXPECT_EQ(LabelText(*dlg, IDC_FILE_LINE), "");
    EXPECT_FALSE(progress->TakeStopRequest());
    progress->ShowPosition({1, "/home/user/écrit à la main.odt"});
    progress->StepBar();
    EXPECT_EQ(LabelText(*dlg, IDC_FILE_LINE), QString::fromUtf8("Fichier : /home/user/écrit à la main.odt"));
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

TEST_F(JobProgressWindowShows, OwnerGivenIsTheOneDisabled) {
    QWidget other;
    other.show();
    std::unique_ptr<JobProgress> progress = CreateJobProgressWindow(&other);
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(mainWindow.isEnabled());
    progress.reset();
    EXPECT_TRUE(other.isEnabled());
}

// Counts the paints of the window's two lines and its percentage.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QWidget& dlg) {
        for (int id : {IDC_PASS_LINE, IDC_FILE_LINE, IDC_PERCENT})
            dlg.findChild<QLabel*>(ControlName(id))->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A window made for the test, paced by a clock the test sets.
struct PacedWindow {
    explicit PacedWindow(milliseconds interval) {
        auto dlg = std::make_unique<CShredProgressDlg>(0);
        EXPECT_TRUE(dlg->Create(nullptr));
        window = std::make_unique<JobProgressWindow>(std::move(dlg), interval, clock);
    }
    CShredProgressDlg& dlg() { return window->Window(); }
    void Advance(milliseconds by) { clock.steady += by; }

    test::FakeClock clock;
    std::unique_ptr<JobProgressWindow> window;
};

// A job's calls for 1,000 files, one pass: with a long interval the window
// is served once at the start and then left alone, yet a flush shows the
// last file and the full bar; with none, it paints all along.
TEST_F(JobProgressWindowShows, PaintsAtThePaceOfItsIntervalAndFlushesTheLastState) {
    constexpr int kFiles = 1000;
    struct Case {
        milliseconds interval;
        int fewestPaints;
        int mostPaints;
    };
    for (const Case& c : {Case{milliseconds(0), kFiles, 1 << 30}, Case{std::chrono::hours(1), 1, 12}}) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval.count() << " ms");
        PacedWindow paced(c.interval);
        JobProgress& progress = *paced.window;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&paced.dlg()));
        PaintCounter counter(paced.dlg());
        progress.SetBarRange(0, kFiles);
        progress.SetBarStep(1);
        progress.ShowPosition({7, ""});
        std::string file;
        for (int i = 1; i <= kFiles; ++i) {
            EXPECT_FALSE(progress.TakeStopRequest());
            file = "/data/file " + std::to_string(i);
            progress.ShowPosition({7, file});
            progress.StepBar();
            paced.Advance(milliseconds(1));
            QCoreApplication::sendPostedEvents();  // paints are posted: let each round's reach the window
        }
        paced.window->Flush();
        EXPECT_GE(counter.paints, c.fewestPaints);
        EXPECT_LE(counter.paints, c.mostPaints);
        EXPECT_EQ(LabelText(paced.dlg(), IDC_PASS_LINE), ToQt(PassLineText({7, file})));
        EXPECT_EQ(LabelText(paced.dlg(), IDC_FILE_LINE), ToQt(FileLineText({7, file})));
        EXPECT_EQ(LabelText(paced.dlg(), IDC_PERCENT), "100%");
        EXPECT_EQ(paced.dlg().BarPosition(), kFiles);
        EXPECT_EQ(paced.dlg().findChild<QProgressBar*>(ControlName(IDC_BAR))->value(), kFiles);
    }
}

// Steps held back land where single steps would have: past the upper bound
// the bar starts over from the lower one, and the label counts the last step.
TEST_F(JobProgressWindowShows, HeldStepsEndWhereSingleStepsWould) {
    struct Case {
        std::int64_t low, high, step;
        int steps;
    };
    for (const Case& c : {Case{0, 10, 1, 7}, Case{0, 10, 3, 5}, Case{-5, 5, 2, 9}, Case{0, 4, 1, 4}}) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " by " << c.step << " x" << c.steps);
        CShredProgressDlg single;
        ASSERT_TRUE(single.Create(nullptr));
        PacedWindow paced(std::chrono::hours(1));
        JobProgress& progress = *paced.window;
        progress.TakeStopRequest();  // the first call is served: the rest are held
        progress.SetBarRange(c.low, c.high);
        progress.SetBarStep(c.step);
        single.SetBarRange(c.low, c.high);
        single.SetBarStep(c.step);
        for (int i = 0; i < c.steps; ++i) {
            progress.StepBar();
            single.StepBar();
        }
        paced.window->Flush();
        EXPECT_EQ(paced.dlg().BarPosition(), single.BarPosition());
        EXPECT_EQ(paced.dlg().StepSize(), c.step);
        EXPECT_EQ(LabelText(paced.dlg(), IDC_PERCENT), LabelText(single, IDC_PERCENT));
    }
}

// A click still queued is seen once the interval has passed, and a stop
// request already raised at the very next call.
TEST_F(JobProgressWindowShows, SeesCancelWithinTheInterval) {
    PacedWindow paced(milliseconds(30));
    JobProgress& progress = *paced.window;
    QPushButton* cancel = paced.dlg().findChild<QPushButton*>(ControlName(IDCANCEL));
    EXPECT_FALSE(progress.TakeStopRequest());  // served at the start

    QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
    paced.Advance(milliseconds(29));
    EXPECT_FALSE(progress.TakeStopRequest()) << "served again before the interval";
    paced.Advance(milliseconds(1));
    EXPECT_TRUE(progress.TakeStopRequest());
    EXPECT_FALSE(progress.TakeStopRequest());

    QTest::mouseClick(cancel, Qt::LeftButton);  // raises the request at once
    EXPECT_TRUE(progress.TakeStopRequest());

    PacedWindow unpaced(milliseconds(0));
    QMetaObject::invokeMethod(unpaced.dlg().findChild<QPushButton*>(ControlName(IDCANCEL)), "click",
                              Qt::QueuedConnection);
    EXPECT_TRUE(unpaced.window->TakeStopRequest());
}

}  // namespace
}  // namespace purgix
