// The progress window as the shred job sees it: JobProgress over a
// CShredProgressDlg. Destroying it destroys the window and enables the
// owner again.
#pragma once

#include <memory>

#include "engine/job_host.h"
#include "ui/shred_progress_dlg.h"

class QWidget;

namespace purgix {

class JobProgressWindow final : public JobProgress {
public:
    // Takes a window whose Create succeeded.
    explicit JobProgressWindow(std::unique_ptr<CShredProgressDlg> window);

    void SetBarRange(std::int64_t low, std::int64_t high) override;
    void SetBarStep(std::int64_t step) override;
    void ShowLines(const std::string& passLine, const std::string& fileLine) override;
    void StepBar() override;
    bool TakeStopRequest() override;
    void DrainMessages() override;

    CShredProgressDlg& Window() { return *m_window; }

private:
    std::unique_ptr<CShredProgressDlg> m_window;
};

// Makes and shows the progress window with the default caption, owned by
// SafeOwner(owner) (null: the application's main window), which stays
// disabled while the window exists. Null when no window could be made.
std::unique_ptr<JobProgress> CreateJobProgressWindow(QWidget* owner);

}  // namespace purgix
