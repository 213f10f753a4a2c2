#include "ui/job_progress_window.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/dialog_builder.h"
#include "ui/fill_progress.h"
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

namespace {

// The phases whose bar follows the bytes done of their own whole, from 0 to
// 100 %: the checks, and the free-space job's fill as it is written or given
// back. The passes step the bar a file at a time.
bool BarFollowsBytes(JobPosition::Stage stage) {
    switch (stage) {
        case JobPosition::Stage::Pass: return false;
        case JobPosition::Stage::ReadBack:
        case JobPosition::Stage::FillWriting:
        case JobPosition::Stage::FillChecking:
        case JobPosition::Stage::FillGivingBack:
        case JobPosition::Stage::FillTelling: return true;
    }
    return false;
}

}  // namespace

void JobProgressWindow::SetBarRange(std::int64_t low, std::int64_t high) {
    Push();  // the steps taken so far count in the old range
    // The job starts its own steps again at each phase; where the bar
    // follows the phase's bytes, they do not move it.
    if (BytesOnBar()) return;
    m_window->SetBarRange(low, high);
}

void JobProgressWindow::SetBarStep(std::int64_t step) {
    Push();
    m_window->SetBarStep(step);
}

void JobProgressWindow::ShowPosition(const JobPosition& position) {
    // Each phase is measured from its own start.
    const auto now = m_clock.SteadyNow();
    if (!m_rateStarted || position.stage != m_position.stage) m_rate.Start(now, position.bytesDone);
    else m_rate.Note(now, position.bytesDone);
    m_rateStarted = true;
    m_position = position;
    m_file = position.file;
    m_linesPending = true;
    if (Due()) Flush();
}

void JobProgressWindow::SetFillPlace(JournalPlace place) {
    m_fillPlace = std::move(place);
    m_linesPending = true;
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
        JobPosition position = m_position;
        position.file = m_file;
        if (IsFillStage(position.stage)) {
            const FillLines lines = FillLinesOf(position.stage, m_fillPlace);
            m_window->m_strPassLine = ToQt(lines.passLine);
            m_window->m_strFileLine = ToQt(lines.fileLine);
        } else {
            m_window->m_strPassLine = ToQt(PassLineText(position));
            m_window->m_strFileLine = ToQt(FileLineText(position));
        }
        m_window->UpdateData(false);
        m_window->SetJobLine(ToQt(JobLineText(position, m_rate.Read(position.bytesTotal))));
        m_linesPending = false;
    }
    if (BytesOnBar()) {
        m_pendingSteps = 0;  // the steps of the passes are over
        ShowBytesOnBar();
    } else {
        PushSteps();
    }
    ShowJobShare();
}

bool JobProgressWindow::BytesOnBar() const { return BarFollowsBytes(m_position.stage) && m_position.bytesTotal > 0; }

void JobProgressWindow::PushSteps() {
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

void JobProgressWindow::ShowJobShare() {
    if (m_position.passes == 0) return;  // a job that does not say how large it is
    // The check reads what the last pass wrote: one share of passes + 1.
    const double passes = static_cast<double>(m_position.passes);
    const double ofPasses = m_position.checkFollows ? passes / (passes + 1) : 1.0;
    switch (m_position.stage) {
        case JobPosition::Stage::Pass: {
            const double span = static_cast<double>(m_window->RangeHigh()) - static_cast<double>(m_window->RangeLow());
            const double bar =
                span > 0
                    ? (static_cast<double>(m_window->BarPosition()) - static_cast<double>(m_window->RangeLow())) / span
                    : 1.0;
            m_window->ShowJobShare(bar * ofPasses);
            return;
        }
        case JobPosition::Stage::ReadBack: {
            const double read = m_position.bytesTotal > 0 ? static_cast<double>(m_position.bytesDone) /
                                                                static_cast<double>(m_position.bytesTotal)
                                                          : 1.0;
            m_window->ShowJobShare(ofPasses + read * (1 - ofPasses));
            return;
        }
        case JobPosition::Stage::FillWriting:
        case JobPosition::Stage::FillChecking:
        case JobPosition::Stage::FillGivingBack:
        case JobPosition::Stage::FillTelling: return;  // the wipe's taskbar follows each phase's bar
    }
}

void JobProgressWindow::ShowBytesOnBar() {
    const auto clamp = [](std::uint64_t bytes) {
        return static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
    };
    const std::int64_t total = clamp(m_position.bytesTotal);
    if (total != m_bytesOnBar || m_window->RangeLow() != 0 || m_window->RangeHigh() != total) {
        m_window->SetBarRange(0, total);
        m_bytesOnBar = total;
    }
    m_window->SetBarPos(clamp(m_position.bytesDone));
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
