// What the desktop is told over a real session bus (a dbus-daemon started
// here): the notification of a job that ended out of sight, and the job's
// progress on the taskbar entry, as a listener on the bus received them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/app_window.h"
#include "platform/desktop_bus.h"
#include "platform/dialog_builder.h"
#include "res/resource_ids.h"
#include "ui/job_progress_window.h"
#include "ui/shred_dlg.h"
#include "support/job_out_of_sight.h"
#include "support/scoped_environment.h"
#include "support/scripted_free_space_job.h"
#include "support/session_bus.h"
#include "support/window_script.h"

namespace purgix {
namespace {

namespace fs = std::filesystem;

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new test::SessionBusEnvironment);
using test::bus;

const QString kTaskbarApp = QStringLiteral("application://org.purgix.Purgix.desktop");

class DesktopBus : public testing::Test {
protected:
    void Listen(bool serve) {
        if (!bus || bus->address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started (scripts/install-deps)";
        listener = std::make_unique<test::BusListener>(bus->address(), serve);
        ASSERT_TRUE(listener->ready(serve));
    }
    // Signals and calls from one sender arrive in the order sent: once the
    // taskbar entry is hidden, whatever came before it is in.
    bool WaitForHiddenProgress() {
        return QTest::qWaitFor(
            [&] {
                return !listener->updates.empty() &&
                       listener->updates.back().properties.value("progress-visible") == QVariant(false);
            },
            10'000);
    }
    std::unique_ptr<test::BusListener> listener;
};

TEST_F(DesktopBus, NotificationCarriesTheProgramsNameAndIcon) {
    Listen(true);
    NotifyDesktop(QStringLiteral("Purgix : shredding finished"), QStringLiteral("Files destroyed : 2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener->notifications.empty(); }, 10'000));
    ASSERT_EQ(listener->notifications.size(), 1u);
    const test::Notification& sent = listener->notifications.front();
    EXPECT_EQ(sent.app, "Purgix");
    EXPECT_EQ(sent.icon, "org.purgix.Purgix");
    EXPECT_EQ(sent.summary, "Purgix : shredding finished");
    EXPECT_EQ(sent.body, "Files destroyed : 2");
    EXPECT_TRUE(sent.actions.isEmpty());
    EXPECT_EQ(sent.hints.value("desktop-entry").toString(), "org.purgix.Purgix");
    EXPECT_EQ(sent.timeout, -1);
}

TEST_F(DesktopBus, TaskbarProgressIsShownWithinBoundsThenHidden) {
    Listen(false);
    ShowTaskbarProgress(0.25);
    ShowTaskbarProgress(1.5);
    HideTaskbarProgress();
    ASSERT_TRUE(WaitForHiddenProgress());
    ASSERT_EQ(listener->updates.size(), 3u);
    for (const test::TaskbarUpdate& update : listener->updates) EXPECT_EQ(update.app, kTaskbarApp);
    EXPECT_EQ(listener->updates[0].properties.value("progress").toDouble(), 0.25);
    EXPECT_EQ(listener->updates[0].properties.value("progress-visible"), QVariant(true));
    EXPECT_EQ(listener->updates[1].properties.value("progress").toDouble(), 1.0);
    EXPECT_EQ(listener->updates[2].properties, (QVariantMap{{"progress-visible", false}}));
}

// A whole job through the windows, with the person in the job's window or
// in another program's (which keeps the activation, as a desktop's focus
// rules keep it from a program in the background).
struct JobEndCase {
    const char* name;
    bool away;
    bool french;
};

class JobEnd : public DesktopBus, public testing::WithParamInterface<JobEndCase> {};

TEST_P(JobEnd, IsNotifiedOnlyOutOfSightAndTheTaskbarFollowsTheJob) {
    Listen(true);
    auto lang = GetParam().french ? test::French() : test::English();
    const test::OutOfSightJob job = test::RunJobOfOneFile(GetParam().away);
    EXPECT_TRUE(job.finished);
    EXPECT_TRUE(job.destroyed);

    ASSERT_TRUE(WaitForHiddenProgress());
    if (GetParam().away) {
        ASSERT_EQ(listener->notifications.size(), 1u);
        const test::Notification& sent = listener->notifications.front();
        if (GetParam().french) {
            EXPECT_EQ(sent.summary, "Purgix : destruction terminée");
            EXPECT_EQ(sent.body, "Fichiers détruits : 1\nFichiers laissés sur le disque : 0");
        } else {
            EXPECT_EQ(sent.summary, "Purgix : shredding finished");
            EXPECT_EQ(sent.body, "Files destroyed : 1\nFiles left on the disk : 0");
        }
    } else {
        EXPECT_TRUE(listener->notifications.empty());
    }
    // The taskbar went with the bar: rising to the full job, then hidden.
    const auto& updates = listener->updates;
    ASSERT_GE(updates.size(), 2u);
    double last = 0;
    for (std::size_t i = 0; i + 1 < updates.size(); ++i) {
        EXPECT_EQ(updates[i].app, kTaskbarApp);
        EXPECT_EQ(updates[i].properties.value("progress-visible"), QVariant(true));
        const double progress = updates[i].properties.value("progress").toDouble();
        EXPECT_GE(progress, last);
        last = progress;
    }
    EXPECT_EQ(last, 1.0);
}

// The taskbar entry rises over the whole job: the passes, by the bar's
// steps, then the check of the last pass, by the bytes read, which weighs
// one pass; it never starts over with the check's own bar.
TEST_F(DesktopBus, TheTaskbarRisesOverThePassesThenTheCheck) {
    Listen(false);
    {
        auto window = std::make_unique<CShredProgressDlg>(0);
        ASSERT_TRUE(window->Create(nullptr));
        JobProgressWindow progress(std::move(window), std::chrono::milliseconds(0));
        progress.SetBarRange(0, 8);
        progress.SetBarStep(1);
        for (std::uint64_t pass = 1; pass <= 4; ++pass)
            for (std::uint64_t file = 1; file <= 2; ++file) {
                progress.ShowPosition({pass, "/d/a", JobPosition::Stage::Pass, 4, file, 2, 0, 80, true});
                progress.StepBar();
            }
        for (std::uint64_t read : {0, 10, 20})
            progress.ShowPosition({4, "/d/a", JobPosition::Stage::ReadBack, 4, 2, 2, read, 20, true});
        EXPECT_EQ(progress.Window().findChild<QLabel*>(ControlName(IDC_PERCENT))->text(), "100%");
    }
    ASSERT_TRUE(WaitForHiddenProgress());
    std::vector<double> shown;
    for (std::size_t i = 0; i + 1 < listener->updates.size(); ++i)
        shown.push_back(listener->updates[i].properties.value("progress").toDouble());
    EXPECT_EQ(shown, (std::vector<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}));
}

// A wipe of the free space that ends out of sight is told too, with the
// disk and what was overwritten; its taskbar entry followed the phase's bar.
TEST_F(DesktopBus, AWipeEndedOutOfSightIsNotifiedWithTheDiskAndItsSize) {
    Listen(true);
    auto lang = test::English();
    test::FreeSpaceScript wipe;
    wipe.toConfirm.place = {"/dev/loop7", "/mnt/wipe", "ext4"};
    wipe.toConfirm.freeBytes = 1u << 30;
    for (const std::uint64_t done : {std::uint64_t{1} << 28, std::uint64_t{1} << 29, std::uint64_t{1} << 30}) {
        JobPosition position;
        position.stage = JobPosition::Stage::FillWriting;
        position.bytesDone = done;
        position.bytesTotal = 1u << 30;
        wipe.positions.push_back(position);
    }
    wipe.report.ending = FreeSpaceReport::Ending::Completed;
    wipe.report.bytesWritten = wipe.report.bytesChecked = 1u << 30;
    CShredDlg dlg;
    dlg.m_freeSpaceJob = test::ScriptedFreeSpaceJob(wipe);
    QString confirmation, summary;
    test::RunInSightOrNot(dlg, true, [&] {
        test::WindowScript script(
            {test::AnswerBox(confirmation, QMessageBox::Ok), test::AnswerBox(summary, QMessageBox::Ok)});
        dlg.WipeFreeSpace("/mnt/wipe");
        EXPECT_TRUE(script.Finished());
    });
    ASSERT_TRUE(WaitForHiddenProgress());
    ASSERT_EQ(listener->notifications.size(), 1u);
    EXPECT_EQ(listener->notifications.front().summary, "Purgix : free space wiped");
    EXPECT_EQ(listener->notifications.front().body, "/dev/loop7 (mounted on /mnt/wipe) : 1.0\u00a0GiB overwritten");
    ASSERT_GE(listener->updates.size(), 2u);
    EXPECT_EQ(listener->updates[listener->updates.size() - 2].properties.value("progress").toDouble(), 1.0);
}

// Where no one owns the service's name, on a bus that starts nothing on
// demand, the bus answers at once that no one has it: the job ends as it
// would in sight, with its two boxes and nothing else, and nothing comes
// later.
TEST_F(DesktopBus, NoNotificationServiceShowsNothingAndHoldsNothingUp) {
    Listen(false);
    const test::OutOfSightJob job = test::RunJobOfOneFile(true);
    EXPECT_TRUE(job.finished);
    EXPECT_TRUE(job.destroyed);
    ASSERT_TRUE(WaitForHiddenProgress());
    QTest::qWait(500);
    EXPECT_FALSE(test::AnyBoxShown());
    EXPECT_TRUE(listener->notifications.empty());
}

// A service that takes the call and never answers, as a hung one does: the
// call was sent, the summary came without waiting for an answer (a call
// that waited would hold it up for the whole timeout), and once the timeout
// has passed nothing more comes: no box, no second call.
TEST_F(DesktopBus, ASilentNotificationServiceDelaysNothing) {
    if (!bus || bus->address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started (scripts/install-deps)";
    test::SilentNotificationService silent(bus->address());
    ASSERT_TRUE(silent.ready());
    const test::OutOfSightJob job = test::RunJobOfOneFile(true);
    EXPECT_TRUE(job.finished);
    EXPECT_TRUE(job.destroyed);
    // The call goes out without waiting, so it may reach the service (on a
    // thread of its own, through the bus daemon) after the summary.
    (void)QTest::qWaitFor([&] { return !silent.Calls().empty(); }, 2000);
    const std::vector<std::chrono::steady_clock::time_point> calls = silent.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_LT(job.summaryShown - calls.front(), kNotificationTimeout);
    QTest::qWait(static_cast<int>(kNotificationTimeout.count()) + 500);
    EXPECT_FALSE(test::AnyBoxShown());
    EXPECT_EQ(silent.Calls().size(), 1u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(People, JobEnd, testing::Values(
    JobEndCase{"InTheJobsWindow", false, false},
    JobEndCase{"ElsewhereInEnglish", true, false},
    JobEndCase{"ElsewhereInFrench", true, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace purgix
