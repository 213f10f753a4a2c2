#include "ui/job_progress_window.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dialog_builder.h"
#include "ui/job_words.h"

namespace purgix {
namespace {

// The adapters that exist, for FlushJobProgressWindows; one while a job runs.
std::vector<JobProgressWindow*>& LiveWindows() {
    static std::vector<JobProgressWindow*> live;
    return live;
}

}  // namespace

JobProgressWindow::JobProgressWindow(std::unique_ptr<CShredProgressDlg> window, std::chrono::milliseconds paintInterval,
                                     const Clock& clock)
    : m_window(std::move(window)), m_paintInterval(paintInterval), m_clock(clock) {
    LiveWindows().push_back(this);
}

JobProgressWindow::~JobProgressWindow() {
    std::erase(LiveWindows(), this);
    Push();  // the window ends showing the job's last state
}

void JobProgressWindow::SetBarRange(std::int64_t low, std::int64_t high) {
    Push();  // the steps taken so far count in the old range
    m_window->SetBarRange(low, high);
}

void JobProgressWindow::SetBarStep(std::int64_t step) {
    Push();
    m_window->SetBarStep(step);
}

void JobProgressWindow::ShowPosition(const JobPosition& position) {
    m_pass = position.pass;
    m_file = position.file;
    m_stage = position.stage;
    m_linesPending = true;
    if (Due()) Flush();
}

void JobProgressWindow::StepBar() {
    ++m_pendingSteps;
    if (Due()) Flush();
}

bool JobProgressWindow::TakeStopRequest() {
    if (!m_window->StopRequested() && !Due()) return false;
    Push();
    Served();
    return m_window->TakeStopRequest();  // drains first: a queued click counts
}

void JobProgressWindow::DrainMessages() {
    if (Due()) Flush();
}

void JobProgressWindow::Flush() {
    Push();
    m_window->DrainMessages();
    Served();
}

bool JobProgressWindow::Due() const {
    return !m_everServed || m_paintInterval.count() <= 0 || m_clock.SteadyNow() - m_lastServed >= m_paintInterval;
}

void JobProgressWindow::Served() {
    m_lastServed = m_clock.SteadyNow();
    m_everServed = true;
}

void JobProgressWindow::Push() {
    if (m_linesPending) {
        const JobPosition position{m_pass, m_file, m_stage};
        m_window->m_strPassLine = ToQt(PassLineText(position));
        m_window->m_strFileLine = ToQt(FileLineText(position));
        m_window->UpdateData(false);
        m_linesPending = false;
    }
    const std::int64_t steps = std::exchange(m_pendingSteps, 0);
    if (steps == 0) return;
    // Steps that all stay inside the range are one step of their sum: the
    // bar and the percentage end where the single steps would have left
    // them. Past a bound the bar starts over, so those go one by one.
    const std::int64_t step = m_window->StepSize();
    std::int64_t sum = 0;
    std::int64_t end = 0;
    if (!__builtin_mul_overflow(steps, step, &sum) && !__builtin_add_overflow(m_window->BarPosition(), sum, &end) &&
        end >= m_window->RangeLow() && end <= m_window->RangeHigh()) {
        m_window->SetBarStep(sum);
        m_window->StepBar();
        m_window->SetBarStep(step);
        return;
    }
    for (std::int64_t i = 0; i < steps; ++i) m_window->StepBar();
}

std::unique_ptr<JobProgress> CreateJobProgressWindow(QWidget* owner, std::chrono::milliseconds paintInterval) {
    auto window = std::make_unique<CShredProgressDlg>(0);
    if (!window->Create(owner)) return nullptr;
    return std::make_unique<JobProgressWindow>(std::move(window), paintInterval);
}

void FlushJobProgressWindows() {
    // A copy: flushing serves events, which may end a window.
    const std::vector<JobProgressWindow*> live = LiveWindows();
    for (JobProgressWindow* window : live)
        if (std::find(LiveWindows().begin(), LiveWindows().end(), window) != LiveWindows().end()) window->Flush();
}

QWidget* ShownJobProgressWindow() {
    for (auto it = LiveWindows().rbegin(); it != LiveWindows().rend(); ++it)
        if ((*it)->Window().isVisible()) return &(*it)->Window();
    return nullptr;
}

}  // namespace purgix
