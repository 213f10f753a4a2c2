// The progress window in the free-space job's stages, on a clock the test
// sets: the disk and each phase on the window's lines, under them the
// phase's bytes, the speed and the time left once a few seconds were
// measured, the bar from 0 to 100 % in each phase.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <chrono>

#include "platform/app_window.h"
#include "platform/dialog_builder.h"
#include "res/resource_ids.h"
#include "support/fake_clock.h"
#include "support/scoped_environment.h"
#include "ui/job_progress_window.h"

namespace purgix {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;

TEST(FillProgressWindow, EachPhaseShowsItsBytesThenItsSpeedAndTimeLeft) {
    auto lang = test::English();
    test::FakeClock clock;
    auto dlg = std::make_unique<CShredProgressDlg>(0);
    ASSERT_TRUE(dlg->Create(nullptr));
    JobProgressWindow progress(std::move(dlg), std::chrono::milliseconds(0), clock);
    progress.SetFillPlace({"/dev/loop7", "/mnt/wipe", "ext4"});
    const auto label = [&](int id) {
        return progress.Window().findChild<QLabel*>(ControlName(id))->text().toStdString();
    };

    using Stage = JobPosition::Stage;
    const std::string disk = "Free space of /dev/loop7 (mounted on /mnt/wipe)";
    struct Step {
        int second;
        Stage stage;
        std::uint64_t done, total;
        const char* phase;
        const char* line;  // the window's own line
        const char* percent;
    };
    const Step steps[] = {
        {0, Stage::FillWriting, 0, 1024 * kMiB, "Writing over the free space", "0\u00a0B of 1.0\u00a0GiB", "0%"},
        {4, Stage::FillWriting, 512 * kMiB, 1024 * kMiB, "Writing over the free space",
         "512\u00a0MiB of 1.0\u00a0GiB \u00b7 128\u00a0MiB/s \u00b7 4 s left", "50%"},
        // The check is a phase of its own: its bar and its speed start again.
        {5, Stage::FillChecking, 0, 1024 * kMiB, "Checking the free space", "0\u00a0B of 1.0\u00a0GiB", "0%"},
        {9, Stage::FillChecking, 1024 * kMiB, 1024 * kMiB, "Checking the free space",
         "1.0\u00a0GiB of 1.0\u00a0GiB \u00b7 256\u00a0MiB/s \u00b7 0 s left", "100%"},
        // Phases without bytes leave the bar where it was.
        {9, Stage::FillGivingBack, 0, 0, "Giving the space back", "", "100%"},
        {10, Stage::FillTelling, 0, 0, "Telling the device the space is free", "", "100%"},
    };
    for (const Step& step : steps) {
        clock.steady = std::chrono::steady_clock::time_point(std::chrono::seconds(step.second));
        JobPosition position;
        position.stage = step.stage;
        position.bytesDone = step.done;
        position.bytesTotal = step.total;
        progress.ShowPosition(position);
        EXPECT_EQ(label(IDC_FILE_LINE), disk) << step.second;
        EXPECT_EQ(label(IDC_PASS_LINE), step.phase) << step.second;
        EXPECT_EQ(progress.Window().JobLine()->text().toStdString(), step.line) << step.second;
        EXPECT_EQ(label(IDC_PERCENT), step.percent) << step.phase;
    }
}

// The job also steps a bar of its own, which it starts again at each phase
// (a range, then steps); where the bar follows the phase's bytes that range
// must not move it: the bar and its percentage show the same bytes.
TEST(FillProgressWindow, TheJobsOwnStepsNeverMoveABarThatFollowsTheBytes) {
    auto lang = test::English();
    test::FakeClock clock;
    auto dlg = std::make_unique<CShredProgressDlg>(0);
    ASSERT_TRUE(dlg->Create(nullptr));
    JobProgressWindow progress(std::move(dlg), kProgressPaintInterval, clock);
    const QProgressBar* bar = progress.Window().findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    constexpr std::int64_t kJobSteps = 1000;
    progress.SetBarRange(0, kJobSteps);
    progress.SetBarStep(1);

    using Stage = JobPosition::Stage;
    struct Moment {
        Stage stage;
        std::uint64_t done, total;
        const char* percent;
    };
    // The wipe's phases in their order: the fill, its check, the last
    // stretch going on from where the fill stopped, and its own check.
    const Moment moments[] = {
        {Stage::FillWriting, 0, 335 * kMiB, "0%"},           {Stage::FillWriting, 271 * kMiB, 335 * kMiB, "80%"},
        {Stage::FillChecking, 0, 271 * kMiB, "0%"},          {Stage::FillChecking, 271 * kMiB, 271 * kMiB, "100%"},
        {Stage::FillWriting, 271 * kMiB, 335 * kMiB, "80%"}, {Stage::FillWriting, 334 * kMiB, 335 * kMiB, "99%"},
        {Stage::FillChecking, 0, 64 * kMiB, "0%"},           {Stage::FillChecking, 32 * kMiB, 64 * kMiB, "50%"},
    };
    std::int64_t jobBar = 0;  // where the job's own bar stands
    int second = 0;
    for (const Moment& moment : moments) {
        // The position is painted at once, the job's calls after it wait for the next paint.
        clock.steady = std::chrono::steady_clock::time_point(std::chrono::seconds(++second));
        JobPosition position;
        position.stage = moment.stage;
        position.bytesDone = moment.done;
        position.bytesTotal = moment.total;
        progress.ShowPosition(position);
        const auto due = static_cast<std::int64_t>(static_cast<double>(moment.done) / moment.total * kJobSteps);
        if (due < jobBar) {
            progress.SetBarRange(0, kJobSteps);
            jobBar = 0;
        }
        for (; jobBar < due; ++jobBar) progress.StepBar();
        const std::string at = std::string(moment.percent) + " of " + std::to_string(moment.total / kMiB) + " MiB";
        EXPECT_EQ(progress.Window().findChild<QLabel*>(ControlName(IDC_PERCENT))->text().toStdString(), moment.percent)
            << at;
        const double shown = static_cast<double>(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
        EXPECT_NEAR(shown, static_cast<double>(moment.done) / moment.total, 0.01) << at;
    }
}

}  // namespace
}  // namespace purgix
