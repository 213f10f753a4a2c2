// The progress window in the free-space job's stages, on a clock the test
// sets: the disk and each phase on the window's lines, under them the
// phase's bytes, the speed and the time left once a few seconds were
// measured, the bar from 0 to 100 % in each phase.
#include <gtest/gtest.h>

#include <QLabel>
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

}  // namespace
}  // namespace purgix
