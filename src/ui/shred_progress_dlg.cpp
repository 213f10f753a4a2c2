#include "ui/shred_progress_dlg.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "platform/app_window.h"
#include "platform/desktop_bus.h"
#include "platform/elided_label.h"
#include "res/catalogue.h"
#include "res/language.h"
#include "res/resource_ids.h"
#include "ui/job_line.h"
#include "ui/progress_scale.h"
#include "ui/percent_bar_accessible.h"

namespace purgix {

CShredProgressDlg::CShredProgressDlg(unsigned nTitleId)
    : m_nTitleId(nTitleId != 0 ? nTitleId : static_cast<unsigned>(IDS_PROGRESS_TITLE)) {
    setModal(false);
    ReadProgressBarsInPercent();  // before the bar is made and first looked at
}

CShredProgressDlg::~CShredProgressDlg() {
    if (m_bWindowMade) DestroyWindow();
}

const DialogTemplate* CShredProgressDlg::WindowTemplate() const {
    return FindDialogTemplate(IDD_PROGRESS, InterfaceLanguage());
}

bool CShredProgressDlg::Create(QWidget* pParent) {
    if (m_bWindowMade) return false;  // one window per object

    m_pOwner = SafeOwner(pParent);
    // The owner is disabled before the window exists. One that is disabled
    // already belongs to someone else's modal state: leave it as it is.
    if (m_pOwner && m_pOwner->isEnabled()) {
        m_pOwner->setEnabled(false);
        m_bOwnerDisabled = true;
    }

    const DialogTemplate* tpl = WindowTemplate();
    if (!tpl) {
        RestoreOwner();
        return false;
    }
    m_controls = BuildDialog(*this, *tpl, QIcon());
    m_jobLine = AddJobLine(*this, *tpl);  // the window grows by it before it is centred
    m_heldKeys = std::make_unique<HeldKeyGuard>(*this);
    FitPercentLabel();
    if (QPushButton* cancel = m_controls.Get<QPushButton>(IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &CShredProgressDlg::OnCancel);
    m_bWindowMade = true;
    OnInitDialog();

    // Keep the window above its owner without making it a Qt child (a
    // disabled parent would disable it too).
    winId();
    if (m_pOwner && m_pOwner->window()->windowHandle())
        windowHandle()->setTransientParent(m_pOwner->window()->windowHandle());
    CentreOverOwner();
    show();
    activateWindow();
    if (m_controls.defaultButton) m_controls.defaultButton->setFocus();
    return true;
}

void CShredProgressDlg::OnInitDialog() {
    UpdateData(false);  // binds the bar and shows both lines
    m_nBarPos = m_nRangeLow;
    ShowBarRange();
    setWindowTitle(ToQt(LoadString(m_nTitleId)));  // empty when the id has no text
    if (m_progressBar) m_progressBar->setAccessibleName(ToQt(LoadString(IDS_PROGRESS_BAR_NAME)));
    // The percentage label keeps the template's text until the first step.
}

void CShredProgressDlg::FitPercentLabel() {
    // The label's 18 dialog units are a pixel short of "100%" in the Linux
    // dialog font: widen it to its widest texts, keeping its left edge.
    QLabel* label = m_controls.Get<QLabel>(IDC_PERCENT);
    if (!label) return;
    label->setWordWrap(false);
    const QFontMetrics metrics = label->fontMetrics();
    int widest = 0;
    for (const char* text : {"100%", "-99%", " 0 %"})
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(text)));
    const QMargins margins = label->contentsMargins();
    const int width = widest + margins.left() + margins.right() + 1;
    if (label->width() >= width) return;
    const int grown = width - label->width();
    label->resize(width, std::max(label->height(), metrics.height()));
    if (isRightToLeft()) label->move(label->x() - grown, label->y());  // its right edge kept instead
}

void CShredProgressDlg::CentreOverOwner() {
    // A template at (0, 0) without a centring style opens centred over its
    // owner, or over the screen when there is no visible owner.
    QWidget* owner = m_pOwner ? m_pOwner->window() : nullptr;
    const bool overOwner = owner && owner->isVisible();
    QScreen* screen = overOwner ? owner->screen() : QGuiApplication::primaryScreen();
    QRect frame(QPoint(0, 0), frameGeometry().size());
    if (overOwner) {
        frame.moveCenter(owner->frameGeometry().center());
    } else if (screen) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    if (screen) {
        // Keep the whole window on the screen.
        const QRect area = screen->availableGeometry();
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

bool CShredProgressDlg::DestroyWindow() {
    RestoreOwner();  // the owner is enabled before this window goes away
    if (!m_bWindowMade) return false;
    if (m_bTaskbarProgressShown) HideTaskbarProgress();
    m_bTaskbarProgressShown = false;
    hide();
    for (QWidget* control : m_controls.inOrder) delete control;
    delete m_jobLine.data();
    m_controls = BuiltDialog{};
    m_progressBar = nullptr;
    m_heldKeys.reset();
    m_bWindowMade = false;
    return true;
}

void CShredProgressDlg::RestoreOwner() {
    if (m_bOwnerDisabled && m_pOwner) m_pOwner->setEnabled(true);
    m_bOwnerDisabled = false;
}

bool CShredProgressDlg::UpdateData(bool bSaveAndValidate) {
    if (!m_bWindowMade) return false;
    DoDataExchange(bSaveAndValidate);
    return true;
}

void CShredProgressDlg::DoDataExchange(bool bSaveAndValidate) {
    if (!m_progressBar) m_progressBar = m_controls.Get<QProgressBar>(IDC_BAR);
    auto exchange = [&](int id, QString& member) {
        QLabel* label = m_controls.Get<QLabel>(id);
        if (!label) return;
        if (bSaveAndValidate) member = label->text();
        else if (auto* line = qobject_cast<ElidedLabel*>(label)) line->setText(member);  // its tooltip too
        else label->setText(member);
    };
    exchange(IDC_PASS_LINE, m_strPassLine);
    exchange(IDC_FILE_LINE, m_strFileLine);
}

void CShredProgressDlg::SetBarRange(std::int64_t nLow, std::int64_t nHigh) {
    m_nRangeLow = nLow;
    m_nRangeHigh = nHigh;
    // A new range takes the bar's position with it, as the bar control does.
    m_nBarPos = nHigh < nLow ? nLow : std::clamp(m_nBarPos, nLow, nHigh);
    ShowBarRange();
}

void CShredProgressDlg::SetBarStep(std::int64_t nStep) { m_nStepSize = nStep; }

void CShredProgressDlg::ShowBarRange() {
    if (!m_progressBar) return;
    const BarWidgetRange range = WidgetRangeFor(m_nRangeLow, m_nRangeHigh);
    m_progressBar->setRange(range.minimum, range.maximum);
    ShowBarPosition();
}

void CShredProgressDlg::ShowBarPosition() {
    if (m_progressBar) m_progressBar->setValue(WidgetValueFor(m_nBarPos, m_nRangeLow, m_nRangeHigh));
}

std::int64_t CShredProgressDlg::StepBar() {
    DrainMessages();
    const std::int64_t before = m_nBarPos;
    std::int64_t stepped = 0;
    if (__builtin_add_overflow(before, m_nStepSize, &stepped))
        stepped = m_nStepSize > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    // Past the upper bound the bar starts over from the lower bound.
    m_nBarPos = (stepped > m_nRangeHigh || stepped < m_nRangeLow) ? m_nRangeLow : stepped;
    ShowBarPosition();
    // The label counts the stored step, not where the bar ended up.
    ShowPercent(stepped);
    return before;
}

void CShredProgressDlg::ShowPercent(std::int64_t nPos) {
    QLabel* label = m_controls.Get<QLabel>(IDC_PERCENT);
    if (!label) return;
    const int q = PercentShown(nPos, m_nRangeLow, m_nRangeHigh);
    const QString text = ToQt(FormatText("%d%c", {q, int{'%'}}));
    if (label->text() == text) return;
    WritePercentText(*label, text);
    // A screen reader reads the bar's value as the label shows it.
    if (m_progressBar) m_progressBar->setFormat(text);
    // The taskbar entry follows the label, a hundred times a job at most,
    // unless it shows the whole job.
    if (m_nJobSharePercent >= 0) return;
    ShowTaskbarProgress(q / 100.0);
    m_bTaskbarProgressShown = true;
}

void CShredProgressDlg::SetBarPos(std::int64_t nPos) {
    m_nBarPos = std::clamp(nPos, m_nRangeLow, std::max(m_nRangeLow, m_nRangeHigh));
    ShowBarPosition();
    ShowPercent(m_nBarPos);
}

void CShredProgressDlg::ShowJobShare(double fraction) {
    // Whole percents, down (a hair's breadth up, for what the sum of shares
    // misses of a whole); 100 % only once all is done.
    const int percent = fraction >= 1 ? 100 : fraction > 0 ? std::min(99, static_cast<int>(fraction * 100 + 1e-9)) : 0;
    if (percent <= m_nJobSharePercent) return;
    m_nJobSharePercent = percent;
    ShowTaskbarProgress(percent / 100.0);
    m_bTaskbarProgressShown = true;
}

QLabel* CShredProgressDlg::JobLine() const { return m_jobLine.data(); }

void CShredProgressDlg::SetJobLine(const QString& text) {
    if (m_jobLine && m_jobLine->text() != text) m_jobLine->setText(text);
}

void CShredProgressDlg::WritePercentText(QLabel& label, const QString& text) { label.setText(text); }

bool CShredProgressDlg::TakeStopRequest() {
    DrainMessages();  // a click still waiting in the queue counts now
    const bool requested = m_bStopRequested;
    m_bStopRequested = false;
    return requested;
}

void CShredProgressDlg::DrainMessages() {
    // One pass of the dispatcher leaves events that were posted during it;
    // go on until a pass finds nothing to do. Never waits for new events.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {}
}

void CShredProgressDlg::accept() { OnOK(); }

void CShredProgressDlg::reject() { OnCancel(); }

void CShredProgressDlg::closeEvent(QCloseEvent* event) {
    // The close box asks to stop; only the job ends the window.
    event->ignore();
    OnCancel();
}

void CShredProgressDlg::OnOK() {}

void CShredProgressDlg::OnCancel() { m_bStopRequested = true; }

}  // namespace purgix
