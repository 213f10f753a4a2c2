#include "ui/job_progress_window.h"

#include "platform/dialog_builder.h"

namespace purgix {

JobProgressWindow::JobProgressWindow(std::unique_ptr<CShredProgressDlg> window) : m_window(std::move(window)) {}

void JobProgressWindow::SetBarRange(std::int64_t low, std::int64_t high) { m_window->SetBarRange(low, high); }

void JobProgressWindow::SetBarStep(std::int64_t step) { m_window->SetBarStep(step); }

void JobProgressWindow::ShowLines(const std::string& passLine, const std::string& fileLine) {
    m_window->m_strPassLine = ToQt(passLine);
    m_window->m_strFileLine = ToQt(fileLine);
    m_window->UpdateData(false);
}

void JobProgressWindow::StepBar() { m_window->StepBar(); }

bool JobProgressWindow::TakeStopRequest() { return m_window->TakeStopRequest(); }

void JobProgressWindow::DrainMessages() { m_window->DrainMessages(); }

std::unique_ptr<JobProgress> CreateJobProgressWindow(QWidget* owner) {
    auto window = std::make_unique<CShredProgressDlg>(0);
    if (!window->Create(owner)) return nullptr;
    return std::make_unique<JobProgressWindow>(std::move(window));
}

}  // namespace purgix
