#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "ui/job_words.h"
#include "res/resource_ids.h"
#include "support/case_names.h"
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

// The window's own line, in every language: which file of how many, the
// pass of how many and the bytes at once; the speed and the time left once
// three seconds were measured on the window's clock.
class JobLineInEveryLanguage : public testing::TestWithParam<std::string> {};

#define NB "\u00a0"
#define DOT " \u00b7 "
// clang-format off
const std::map<std::string, std::vector<std::string>> kJobLines{
    {"en", {"File 3 of 120" DOT "Pass 2 of 10" DOT "0" NB "B of 4.0" NB "GiB",
            "File 3 of 120" DOT "Pass 2 of 10" DOT "100" NB "MiB of 4.0" NB "GiB",
            "File 3 of 120" DOT "Pass 2 of 10" DOT "400" NB "MiB of 4.0" NB "GiB" DOT "100" NB "MiB/s" DOT "37 s left"}},
    {"fr", {"Fichier 3/120" DOT "Passe 2/10" DOT "0" NB "o sur 4,0" NB "Gio",
            "Fichier 3/120" DOT "Passe 2/10" DOT "100" NB "Mio sur 4,0" NB "Gio",
            "Fichier 3/120" DOT "Passe 2/10" DOT "400" NB "Mio sur 4,0" NB "Gio" DOT "100" NB "Mio/s" DOT
            "encore 37 s"}},
    {"de", {"Datei 3/120" DOT "Durchgang 2/10" DOT "0" NB "B von 4,0" NB "GiB",
            "Datei 3/120" DOT "Durchgang 2/10" DOT "100" NB "MiB von 4,0" NB "GiB",
            "Datei 3/120" DOT "Durchgang 2/10" DOT "400" NB "MiB von 4,0" NB "GiB" DOT "100" NB "MiB/s" DOT
            "noch 37 s"}},
    {"es", {"Archivo 3/120" DOT "Pasada 2/10" DOT "0" NB "B de 4,0" NB "GiB",
            "Archivo 3/120" DOT "Pasada 2/10" DOT "100" NB "MiB de 4,0" NB "GiB",
            "Archivo 3/120" DOT "Pasada 2/10" DOT "400" NB "MiB de 4,0" NB "GiB" DOT "100" NB "MiB/s" DOT
            "quedan 37 s"}},
};
// clang-format on

TEST_P(JobLineInEveryLanguage, TellsHowFarTheJobIsAndOnceMeasuredItsSpeedAndTimeLeft) {
    const auto expected = kJobLines.find(GetParam());
    ASSERT_NE(expected, kJobLines.end()) << "no lines for " << GetParam();
    test::ScopedLocale language = test::LocaleOf(GetParam());
    PacedWindow paced(milliseconds(0));
    constexpr std::uint64_t MiB = 1 << 20;
    JobPosition position{2, "/data/a", JobPosition::Stage::Pass, 10, 3, 120, 0, 4096 * MiB};
    std::vector<std::string> lines;
    for (const auto& [at, done] : {std::pair{0, std::uint64_t{0}}, {2, 100 * MiB}, {4, 400 * MiB}}) {
        paced.clock.steady = std::chrono::steady_clock::time_point(std::chrono::seconds(at));
        position.bytesDone = done;
        paced.window->ShowPosition(position);
        lines.push_back(paced.dlg().JobLine()->text().toStdString());
    }
    EXPECT_EQ(lines, expected->second);
    // The window's other lines are as they were.
    EXPECT_EQ(LabelText(paced.dlg(), IDC_FILE_LINE), ToQt(FileLineText(position)));
    EXPECT_EQ(LabelText(paced.dlg(), IDC_PASS_LINE), ToQt(PassLineText(position)));
}

// A long job's line still fits the window: tens of thousands of files, ten
// passes, hundreds of GiB, and hours left.
TEST_P(JobLineInEveryLanguage, FitsTheWindowForALongJob) {
    test::ScopedLocale language = test::LocaleOf(GetParam());
    PacedWindow paced(milliseconds(0));
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    const JobPosition position{10, "/data/a", JobPosition::Stage::Pass, 10, 12345, 67890, 123 * GiB, 987 * GiB};
    const QString line = ToQt(JobLineText(position, ProgressRate::Estimate{123 * GiB / 1000, 12 * 3600 + 34 * 60}));
    paced.dlg().SetJobLine(line);
    const QLabel& label = *paced.dlg().JobLine();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(line), label.contentsRect().width()) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, JobLineInEveryLanguage, testing::ValuesIn(test::SpokenLanguageCodes()),
                         test::CaseName());

// The check of the last pass is a phase of its own: its bar goes from 0 to
// 100 % with the bytes read, and its speed is measured from its own start.
// A job of one file says no file number.
TEST_F(JobProgressWindowShows, TheCheckMovesItsBarWithTheBytesRead) {
    auto english = test::English();
    PacedWindow paced(milliseconds(0));
    JobProgress& progress = *paced.window;
    constexpr std::uint64_t MiB = 1 << 20;
    progress.SetBarRange(0, 10);
    progress.SetBarStep(1);
    progress.ShowPosition({10, "/data/a", JobPosition::Stage::Pass, 10, 1, 1, 9 * MiB, 10 * MiB});
    for (int i = 0; i < 10; ++i) progress.StepBar();
    EXPECT_EQ(LabelText(paced.dlg(), IDC_PERCENT), "100%");
    EXPECT_EQ(paced.dlg().JobLine()->text(), QString::fromUtf8("Pass 10 of 10 \u00b7 9.0\u00a0MiB of 10.0\u00a0MiB"));

    paced.Advance(milliseconds(60000));
    progress.ShowPosition({10, "/data/a", JobPosition::Stage::ReadBack, 10, 1, 1, 0, 1024 * MiB});
    EXPECT_EQ(LabelText(paced.dlg(), IDC_PASS_LINE), "Checking the last pass");
    EXPECT_EQ(LabelText(paced.dlg(), IDC_PERCENT), "0%");
    EXPECT_EQ(paced.dlg().findChild<QProgressBar*>(ControlName(IDC_BAR))->value(), 0);
    paced.Advance(milliseconds(4000));
    progress.ShowPosition({10, "/data/a", JobPosition::Stage::ReadBack, 10, 1, 1, 256 * MiB, 1024 * MiB});
    EXPECT_EQ(LabelText(paced.dlg(), IDC_PERCENT), "25%");
    EXPECT_EQ(paced.dlg().JobLine()->text(),
              QString::fromUtf8("256\u00a0MiB of 1.0\u00a0GiB \u00b7 64.0\u00a0MiB/s \u00b7 12 s left"));
    progress.ShowPosition({10, "/data/a", JobPosition::Stage::ReadBack, 10, 1, 1, 1024 * MiB, 1024 * MiB});
    EXPECT_EQ(LabelText(paced.dlg(), IDC_PERCENT), "100%");
    const QProgressBar* bar = paced.dlg().findChild<QProgressBar*>(ControlName(IDC_BAR));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(TimeLeft, IsInHoursAndMinutesMinutesAndSecondsOrSeconds) {
    auto english = test::English();
    EXPECT_EQ(TimeLeftText(0), "0 s left");
    EXPECT_EQ(TimeLeftText(59), "59 s left");
    EXPECT_EQ(TimeLeftText(60), "1 min 00 s left");
    EXPECT_EQ(TimeLeftText(3599), "59 min 59 s left");
    EXPECT_EQ(TimeLeftText(3600), "1 h 00 min left");
    EXPECT_EQ(TimeLeftText(25 * 3600 + 61), "25 h 01 min left");
}

// A screen reader reads the line when asked: its name stays (so that a new
// text raises no name change: the label has a name of its own), and its
// description is the line as it stands.
TEST_F(JobProgressWindowShows, AScreenReaderReadsTheLineOnRequest) {
    PacedWindow paced(milliseconds(0));
    QLabel* line = paced.dlg().JobLine();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::StaticText);
    JobProgress& progress = *paced.window;
    for (std::uint64_t file : {1u, 50u}) {
        progress.ShowPosition({1, "/data/a", JobPosition::Stage::Pass, 10, file, 50, file * 1000, 500000});
        EXPECT_EQ(line->accessibleName(), QString::fromUtf8("Détails de la progression"));
        EXPECT_EQ(read->text(QAccessible::Name), line->accessibleName());
        EXPECT_EQ(read->text(QAccessible::Description), line->text());
    }
    EXPECT_TRUE(line->text().startsWith(QString::fromUtf8("Fichier 50/50 \u00b7 Passe 1/10")))
        << line->text().toStdString();
}

}  // namespace
}  // namespace purgix
