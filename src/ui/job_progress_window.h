// The progress window as the shred job sees it: JobProgress over a
// CShredProgressDlg. Destroying it destroys the window and enables the
// owner again.
//
// The job reports every file (its lines and one bar step) and asks for the
// stop request before every target, thousands of times a second on small
// files. Painting and serving the window that often costs several times the
// job itself, so the adapter keeps the latest position and the steps not shown
// yet, and hands them to the window, which then drains its events, at most
// once per paint interval. Whenever the window is painted it shows the
// latest file, pass and count; a stop request already raised is returned at
// once; a click still queued is seen once the interval has passed, before
// the job's next target. Flush brings the window fully up to date: the main
// window calls it before every message box (the summary finds the last file
// and 100 %), and the adapter does when it is destroyed.
//
// The passes step the bar, one step a file and pass; the read back is a
// phase of its own, whose bar goes from 0 to 100 % with the bytes read. The
// window's own line says how far the job is, with the speed and the time
// left measured on `clock` from the bytes done in the phase. The taskbar
// entry only rises over the whole job, the passes and then the check.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "ui/progress_rate.h"
#include "ui/shred_progress_dlg.h"

class QWidget;

namespace purgix {

// About thirty paints a second: smooth to the eye, rare for the job.
inline constexpr std::chrono::milliseconds kProgressPaintInterval{30};

class JobProgressWindow final : public JobProgress {
public:
    // Takes a window whose Create succeeded. An interval of 0 hands every
    // call to the window at once; `clock` paces the rest.
    explicit JobProgressWindow(std::unique_ptr<CShredProgressDlg> window,
                               std::chrono::milliseconds paintInterval = kProgressPaintInterval,
                               const Clock& clock = SystemClock());
    ~JobProgressWindow() override;
    JobProgressWindow(const JobProgressWindow&) = delete;
    JobProgressWindow& operator=(const JobProgressWindow&) = delete;

    void SetBarRange(std::int64_t low, std::int64_t high) override;
    void SetBarStep(std::int64_t step) override;
    void ShowPosition(const JobPosition& position) override;
    void StepBar() override;
    bool TakeStopRequest() override;
    void DrainMessages() override;

    // Hands the latest lines and every pending step to the window and lets
    // it paint them, whatever the interval.
    void Flush();

    CShredProgressDlg& Window() { return *m_window; }

    // The file system whose free space the free-space job's stages are about:
    // they have no file, and the first line names it.
    void SetFillPlace(JournalPlace place);

private:
    // The interval has passed since the window was last served.
    bool Due() const;
    // Hands what is pending to the window without serving its events
    // (the window's own StepBar drains, as it always has).
    void Push();
    void Served();
    // Whether the bar follows the bytes of the phase shown, rather than the steps.
    bool BytesOnBar() const;
    // The bar of a phase that follows its bytes.
    void ShowBytesOnBar();
    // The steps held back, as single steps would have left the bar.
    void PushSteps();
    // The taskbar's share of the whole job: the passes, then the check of
    // the last pass, which reads what one pass wrote.
    void ShowJobShare();

    std::unique_ptr<CShredProgressDlg> m_window;
    std::chrono::milliseconds m_paintInterval;
    const Clock& m_clock;
    std::chrono::steady_clock::time_point m_lastServed{};
    bool m_everServed = false;
    JobPosition m_position;    // the latest, its file in m_file
    std::string m_file;        // the position's file, kept until it is shown
    JournalPlace m_fillPlace;  // the free-space job's disk, once known
    ProgressRate m_rate;       // of the position's stage
    bool m_rateStarted = false;
    // The range the bar was given for a phase that follows its bytes, if any.
    std::int64_t m_bytesOnBar = -1;
    bool m_linesPending = false;
    std::int64_t m_pendingSteps = 0;
};

// Makes and shows the progress window with the default caption, owned by
// SafeOwner(owner) (null: the application's main window), which stays
// disabled while the window exists. Null when no window could be made.
std::unique_ptr<JobProgress> CreateJobProgressWindow(QWidget* owner,
                                                     std::chrono::milliseconds paintInterval = kProgressPaintInterval);

// Flushes every progress window that exists; the main window calls it before
// it shows a message box.
void FlushJobProgressWindows();

// The progress window of the running job while it shows, or null: the boxes
// of a job belong to it.
QWidget* ShownJobProgressWindow();

}  // namespace purgix
